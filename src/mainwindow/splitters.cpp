// The three splitters, the folder lists' spread and the window's resizing.

#include "mainwindow/windowprincipale.h"

#include "controls/classseparateurvertical.h"
#include "framework/gui.h"
#include "mainwindow/layoutmath.h"

using namespace fw;
using mainwindow::Box;

namespace {

Box BoxOf(const Control& c)
{
    return Box{c.Left(), c.Top(), c.Width(), c.Height()};
}

Control& LeftNeighbour(const ClassSeparateurVertical& s)
{
    return *NotNil(s.RectControlGauche.data());
}

Control& RightNeighbour(const ClassSeparateurVertical& s)
{
    return *NotNil(s.RectControlDroit.data());
}

void SetBox(Control& c, const Box& b)
{
    c.SetBounds(b.left, b.top, b.width, b.height);
}

// Lays out a splitter and its two neighbours by `fit` on their boxes, which
// says whether it changed them.
template <class Fit>
void Refit(ClassSeparateurVertical& s, Fit fit)
{
    Control& g = LeftNeighbour(s);
    Control& d = RightNeighbour(s);
    Box gb = BoxOf(g), sb = BoxOf(s), db = BoxOf(d);
    if (!fit(gb, sb, db))
        return;
    SetBox(g, gb);
    SetBox(s, sb);
    SetBox(d, db);
}

// The main splitter stops where the right-hand panel's terminal page would
// lose its path fields, command button and command line, and Execute would
// slide over the colour swatches.
void KeepRightPanelUsable(ClassSeparateurVertical& s)
{
    Refit(s, [](Box& g, Box& sp, Box& d) {
        return mainwindow::KeepRightPanelWidth(g, sp, d, mainwindow::kRightPanelMinimumWidth);
    });
}

// The hexadecimal view keeps its width by its locks while the character view
// beside it shrinks with their panel: once the character view is down to its
// minimum, the hexadecimal view gives way, so neither runs off the panel, and
// it widens again as the panel does.
void FitByteViews(ClassSeparateurVertical& s, mainwindow::ViewSplit& split)
{
    Refit(s, [&split](Box& g, Box& sp, Box& d) {
        return mainwindow::FitViewsBesideSplitter(g, sp, d, mainwindow::kSplitNeighbourMinimumWidth, split);
    });
}

} // namespace

void WindowPrincipale::AccrochageSeparateur(ClassSeparateurVertical& s)
{
    Control& g = LeftNeighbour(s);
    Control& d = RightNeighbour(s);
    Box gb = BoxOf(g), db = BoxOf(d);
    mainwindow::SnapToSplitter(BoxOf(s), gb, db);
    g.SetWidth(gb.width);
    d.SetWidth(db.width);
    d.SetLeft(db.left);
}

void WindowPrincipale::CanvasSeparateur1_Open()
{
    auto& s = Ctl<ClassSeparateurVertical>("CanvasSeparateur1");
    s.RectControlGauche = &Ctl<Control>("TabPanel2");
    s.RectControlDroit = &Ctl<Control>("TabPanel1");
    AccrochageSeparateur(s);
}

void WindowPrincipale::CanvasSeparateur2_Open()
{
    auto& s = Ctl<ClassSeparateurVertical>("CanvasSeparateur2");
    s.RectControlGauche = &Ctl<Control>("EditFieldHexadecimal");
    s.RectControlDroit = &Ctl<Control>("EditFieldTexte");
    AccrochageSeparateur(s);
}

void WindowPrincipale::CanvasSeparateur3_Open()
{
    auto& s = Ctl<ClassSeparateurVertical>("CanvasSeparateur3");
    s.RectControlDroit = &Ctl<Control>("ListBoxListingDossier2");
    s.RectControlGauche = &Ctl<Control>("ListBoxListingDossier");
    Control& g = LeftNeighbour(s);
    Control& d = RightNeighbour(s);
    Box gb = BoxOf(g), db = BoxOf(d);
    mainwindow::FirstListsLayout(Ctl<Control>("TabPanel2").Width(), gb, db);
    g.SetWidth(gb.width);
    d.SetWidth(g.Width());
    d.SetLeft(g.Left() + g.Width() + mainwindow::kFirstListsGap);
    AlignementTitresBoutons();
}

void WindowPrincipale::RepartitionListesDossier()
{
    auto& s3 = Ctl<ClassSeparateurVertical>("CanvasSeparateur3");
    Control& g = LeftNeighbour(s3);
    Control& d = RightNeighbour(s3);
    Box gb = BoxOf(g), db = BoxOf(d), sb = BoxOf(s3);
    mainwindow::SpreadLists(Ctl<Control>("TabPanel2").Width(), gb, db, sb);
    g.SetWidth(gb.width);
    d.SetWidth(g.Width());
    d.SetLeft(g.Left() + g.Width() + s3.Width());
    s3.SetLeft(g.Left() + g.Width());
    AlignementTitresBoutons();
}

void WindowPrincipale::AlignementTitresBoutons()
{
    auto& s3 = Ctl<ClassSeparateurVertical>("CanvasSeparateur3");
    Control& g = LeftNeighbour(s3);
    Control& d = RightNeighbour(s3);
    Control& titleSource = Ctl<Control>("StaticTextSource");
    Control& titleDestination = Ctl<Control>("StaticTextDestination");
    Control& chooseSource = Ctl<Control>("PushButtonChoixDossierSource");
    Control& chooseDestination = Ctl<Control>("PushButtonChoixDossierDestination");
    titleSource.SetLeft(g.Left());
    titleSource.SetWidth(g.Width());
    titleDestination.SetLeft(d.Left());
    titleDestination.SetWidth(d.Width());
    chooseSource.SetLeft(titleSource.Left());
    chooseDestination.SetLeft(titleDestination.Left());
    chooseSource.SetWidth(titleSource.Width());
    chooseDestination.SetWidth(titleDestination.Width());
}

void WindowPrincipale::CanvasSeparateur1_MouseDragPersonnel()
{
    KeepRightPanelUsable(Ctl<ClassSeparateurVertical>("CanvasSeparateur1"));
    RepartitionListesDossier();
    FitByteViews(Ctl<ClassSeparateurVertical>("CanvasSeparateur2"), byteViewsSplit_);
}

void WindowPrincipale::CanvasSeparateur3_MouseDragPersonnel()
{
    AlignementTitresBoutons();
}

void WindowPrincipale::CentrageSeparateur(const QString& splitterName)
{
    auto& s = Ctl<ClassSeparateurVertical>(splitterName);
    s.SetTop(mainwindow::CentredSplitterTop(BoxOf(LeftNeighbour(s)), s.Height()));
}

void WindowPrincipale::Event_Resizing()
{
    CentrageSeparateur(QStringLiteral("CanvasSeparateur1"));
    CentrageSeparateur(QStringLiteral("CanvasSeparateur2"));
    CentrageSeparateur(QStringLiteral("CanvasSeparateur3"));
    RepartitionListesDossier();
    FitByteViews(Ctl<ClassSeparateurVertical>("CanvasSeparateur2"), byteViewsSplit_);
}

void WindowPrincipale::Event_Resized()
{
    CentrageSeparateur(QStringLiteral("CanvasSeparateur1"));
    // The sheet is rebuilt for the new width only while its page shows.
    if (Ctl<TabPanel>("TabPanel1").Value() == 2
        && !Ctl<EditField>("EditFieldElementChoisiSource").Text().isEmpty())
        InitialisationlistBoxPlancheContact();
    CentrageSeparateur(QStringLiteral("CanvasSeparateur2"));
    CentrageSeparateur(QStringLiteral("CanvasSeparateur3"));
    RepartitionListesDossier();
    FitByteViews(Ctl<ClassSeparateurVertical>("CanvasSeparateur2"), byteViewsSplit_);
}
