// The contact sheet: its canvas, scroll bar and thumbnail-size buttons.

#include "mainwindow/windowprincipale.h"

#include "app/app.h"
#include "app/globals.h"
#include "browser/listingrules.h"
#include "controls/canvasavecimage.h"
#include "framework/folderitem.h"
#include "framework/gui.h"
#include "framework/picture.h"
#include "framework/timeslice.h"
#include "tools/contactsheetdecode.h"
#include "tools/contactsheetgrid.h"

#include <QHash>

#include <algorithm>
#include <vector>

using namespace fw;

namespace {

CanvasAvecImage& SheetCanvas(const WindowPrincipale& w)
{
    return w.Ctl<CanvasAvecImage>(QStringLiteral("CanvasPlancheContact"));
}

ScrollBar& SheetScrollBar(const WindowPrincipale& w)
{
    return w.Ctl<ScrollBar>(QStringLiteral("ScrollBarVPlancheContact"));
}

// Draws the sheet scrolled to `top` on the canvas's surface, which lies over
// its backdrop.
void DrawSheetAt(CanvasAvecImage& canvas, int top)
{
    const PicturePtr& sheet = canvas.ImageFond;
    if (!sheet)
        return;
    const int shown = std::min(canvas.Height(), sheet->Height() - top);
    if (shown < 1 || top < 0)
        return;
    const int width = sheet->Width();
    canvas.Graphics().DrawPicture(sheet, 0, 0, width, shown, 0, top, width, shown);
}

void ChooseThumbnailSize(WindowPrincipale& w, int size)
{
    Globals::LargeurHauteurMiniatures = size;
    w.InitialisationlistBoxPlancheContact();
    TheApp().EnregistrerPreferences();
}

} // namespace

PicturePtr WindowPrincipale::Affichage_Planche_Contact(int size)
{
    CanvasAvecImage& canvas = SheetCanvas(*this);
    canvas.Graphics().setTextSize(Globals::TaillePolice);
    const int band = 2 * canvas.Graphics().TextSize();

    if (!Ctl<RadioButton>(QStringLiteral("RadioButtonSource")).Value())
        return nullptr;

    const QString source = Ctl<EditField>(QStringLiteral("EditFieldElementChoisiSource")).Text();
    // An empty path names no folder: listing it would show the shell's own one.
    const QString listing = source.isEmpty() ? QString() : lectureContenuDossier(source);
    const std::vector<browser::ListingRow> entries = browser::RowsFromListing(listing, source);
    const int n = int(entries.size());

    const contactsheet::Grid grid = contactsheet::ComputeGrid(canvas.Width(), canvas.Height(), size, band, n);
    NbPhotosLargeur = grid.columns;
    NbPhotoshauteur = grid.rows;
    canvas.NbImagesEnLargeur = NbPhotosLargeur;
    canvas.NbImagesEnHauteur = NbPhotoshauteur;

    PicturePtr sheet = NewPicture(grid.sheetWidth, grid.sheetHeight, 32);
    if (!sheet)
        return nullptr;
    Graphics& g = sheet->Graphics();
    g.setTextSize(Globals::TaillePolice);

    // Only measured by the fitting: one square serves every cell. A size whose
    // square cannot be had leaves every cell blank.
    int onSheet = contactsheet::CellsOnSheet(grid, n);
    const PicturePtr square = onSheet > 0 ? NewPicture(size, size, 32) : nullptr;
    if (!square)
        onSheet = 0;

    // A folder of many thousands of entries keeps the window painting.
    TimeSlicer slicer;

    // The items that get a cell, by the folder lists' icon rule; the others
    // keep their blank cell.
    std::vector<FolderItemPtr> items(static_cast<size_t>(onSheet));
    std::vector<QByteArray> paths(static_cast<size_t>(onSheet));
    for (int i = 0; i < onSheet; ++i) {
        slicer.Yield();
        const QString& entry = entries[size_t(i)].text;
        if (!browser::RowWantsIcon(entry))
            continue;
        FolderItemPtr item = GetFolderItem(UnixPathToMacPath(source + entry), 0);
        if (!item || !item->Exists() || !item->Visible())
            continue;
        paths[size_t(i)] = item->nativePath();
        items[size_t(i)] = std::move(item);
    }

    contactsheet::ThumbnailDecoder decoder(paths, size);
    const Graphics::Batch batch(g);
    // Icons repeat (one per file type): each is fitted once per build.
    QHash<QPair<qint64, qint64>, PicturePtr> fittedIcons;
    for (int i = 0; i < onSheet; ++i) {
        slicer.Yield();
        const FolderItemPtr& item = items[size_t(i)];
        if (!item)
            continue;
        const QImage decoded = decoder.Take(size_t(i));
        PicturePtr thumbnail;
        if (decoded.isNull()) {
            const PicturePtr icon = GetIcon(*item, size);
            const PicturePtr& mask = icon->currentMask();
            const QPair<qint64, qint64> key(icon->image().cacheKey(), mask ? mask->image().cacheKey() : 0);
            PicturePtr& fitted = fittedIcons[key];
            if (!fitted)
                fitted = TheApp().AjusterImage1DansImage2(icon, square);
            thumbnail = fitted;
        } else {
            thumbnail = TheApp().AjusterImage1DansImage2(std::make_shared<Picture>(decoded), square);
        }
        const QPoint cell = contactsheet::CellOrigin(grid, i);
        g.DrawPicture(thumbnail, cell.x(), cell.y());
        g.setForeColor(Color::FromRGB(0, 0, 0));
        g.ClearRect(cell.x(), cell.y() + size, size, band);
        g.DrawString(item->DisplayName(), cell.x(), contactsheet::CaptionBaseline(grid, cell.y()));
    }
    return sheet;
}

void WindowPrincipale::InitialisationlistBoxPlancheContact()
{
    ScrollBar& bar = SheetScrollBar(*this);
    CanvasAvecImage& canvas = SheetCanvas(*this);
    bar.SetValue(0);
    canvas.Graphics().ClearRect(0, 0, canvas.Width(), canvas.Height());
    canvas.ImageFond = Affichage_Planche_Contact(Globals::LargeurHauteurMiniatures);
    bar.SetMaximum(contactsheet::ScrollMaximum(canvas.ImageFond ? canvas.ImageFond->Height() : 0, canvas.Height()));
    canvas.SetBackdrop(canvas.ImageFond);
    // What is drawn on the canvas covers its backdrop: show the sheet's top there too.
    DrawSheetAt(canvas, 0);
}

void WindowPrincipale::ScrollBarVPlancheContact_ValueChanged()
{
    // Before the first build there is no sheet to scroll.
    DrawSheetAt(SheetCanvas(*this), SheetScrollBar(*this).Value());
}

bool WindowPrincipale::ScrollBarVPlancheContact_MouseDown(int, int)
{
    OldPositionScrollBar = SheetScrollBar(*this).Value();
    return false;
}

void WindowPrincipale::BevelButton7_Action() { ChooseThumbnailSize(*this, 16); }
void WindowPrincipale::BevelButton8_Action() { ChooseThumbnailSize(*this, 32); }
void WindowPrincipale::BevelButton10_Action() { ChooseThumbnailSize(*this, 48); }
void WindowPrincipale::BevelButton11_Action() { ChooseThumbnailSize(*this, 64); }
void WindowPrincipale::BevelButton12_Action() { ChooseThumbnailSize(*this, 96); }
void WindowPrincipale::BevelButton13_Action() { ChooseThumbnailSize(*this, 128); }
void WindowPrincipale::BevelButton14_Action() { ChooseThumbnailSize(*this, 192); }
void WindowPrincipale::BevelButton15_Action() { ChooseThumbnailSize(*this, 256); }
void WindowPrincipale::BevelButton16_Action() { ChooseThumbnailSize(*this, 384); }
