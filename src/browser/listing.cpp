// Folder listing into the three folder lists, and what the lists share:
// the row rule, text colours, column widths, icons and the colon path.

#include "mainwindow/windowprincipale.h"

#include "app/globals.h"
#include "app/numbers.h"
#include "browser/chosenitem.h"
#include "browser/listingrules.h"
#include "framework/folderitem.h"
#include "framework/gui.h"
#include "framework/picture.h"
#include "framework/shell.h"
#include "framework/text.h"
#include "framework/encoding.h"
#include "platform/dialect.h"
#include "pictkit/pictkit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>

#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fw;

namespace {

// How long the row loop runs before it lets the window repaint.
constexpr int kYieldEveryMs = 50;

QString FailureMessage(int status)
{
    return QStringLiteral("Erreur numéro : ") + Str(status);
}

// Runs `ls -F` in the folder at `path` (the path goes in whole: the quoting
// helper keeps its backslashes literal); its exit status. Every entry counts:
// a listing is never cut (its rows take more memory than its text anyway).
// When `folder` holds the folder, the shell lists it through its own
// descriptor of it: the rows are that very folder's, whatever its path leads
// to meanwhile.
int RunListing(const QString& path, const platform::HeldItem& folder, QString* listing)
{
    Shell sh;
    sh.SetOutputBound(Shell::kUnbounded);
    if (folder.IsFolder()) {
        sh.Lend({folder.Fd()});
        sh.Execute(browser::ListingCommand(platform::LentPath(0), Globals::AffichageFichiersInvisibles));
    } else {
        // Nothing to hold: the shell says why.
        sh.Execute(browser::ListingCommand(path, Globals::AffichageFichiersInvisibles));
    }
    *listing = sh.Result();
    return sh.ErrorCode();
}

} // namespace

QString WindowPrincipale::lectureContenuDossier(const QString& path)
{
    return ListFolder(path, platform::HeldItem::AtPath(EncodeBytes(path), true));
}

QString WindowPrincipale::ListFolder(const QString& path, const platform::HeldItem& folder)
{
    QString listing;
    const int status = RunListing(path, folder, &listing);
    if (status == 0)
        return listing;
    ReportListingFailure(status);
    return QString();
}

void WindowPrincipale::ReportListingFailure(int status)
{
    MsgBox(FailureMessage(status));
}

void WindowPrincipale::AffichageContenuDossier(const QString& path, Listbox& list)
{
    const char* field = &list == &Ctl<Listbox>("ListBoxListingDossier") ? "EditFieldElementChoisiSource"
                                                                        : "EditFieldElementChoisidestination";
    Ctl<EditField>(QLatin1String(field)).SetText(path);
    // The folder listed is the one chosen.
    browser::ChosenItem chosen = browser::ChosenItem::FromPath(path);
    const platform::HeldItem listed = chosen.Item().IsFolder() ? chosen.Item().Copy() : platform::HeldItem();
    Choose(field, chosen);

    QString listing;
    const int status = RunListing(path, listed, &listing);
    if (status != 0) {
        // The rows stay: they still show a folder the user can act on.
        MsgBox(FailureMessage(status));
        return;
    }
    list.DeleteAllRows();
    AddRowsFromListing(list, path, listing, RowHeightForFontSize(Globals::TaillePolice), listed);
}

fw::FinalLink WindowPrincipale::FinalLinkOf(const QString& field)
{
    // A row that was no link is never read through a link put at its name
    // since; a link the user chose as one, or a path typed, is followed.
    const browser::ChosenRecord* chosen = ChosenIn(field);
    const bool chosenLink = chosen && chosen->held && chosen->itemIsLink;
    return chosen && !chosenLink ? fw::FinalLink::DoNotFollow : fw::FinalLink::Follow;
}

void WindowPrincipale::Choose(const char* field, const browser::ChosenItem& item)
{
    chosen_[QLatin1String(field)] = item.Record();
}

const browser::ChosenRecord* WindowPrincipale::ChosenIn(const QString& field)
{
    const auto it = chosen_.find(field);
    if (it == chosen_.end())
        return nullptr;
    // Typed over since: what the field holds now is the user's.
    if (it->second.path != Ctl<EditField>(field).Text()) {
        chosen_.erase(it);
        return nullptr;
    }
    return &it->second;
}

namespace {

browser::ShownAs ShownAsOf(const browser::ListingRow& row)
{
    if (row.folder)
        return browser::ShownAs::Folder;
    if (row.mode && S_ISLNK(*row.mode))
        return browser::ShownAs::Link;
    return browser::ShownAs::Other;
}

} // namespace

void WindowPrincipale::AddRowsFromListing(Listbox& list, const QString& folderPath, const QString& listing,
                                          int iconSize, const platform::HeldItem& listed)
{
    QByteArray folderBytes = EncodeBytes(folderPath);
    if (!folderBytes.endsWith('/'))
        folderBytes += '/';
    // The entries are looked up by name inside the folder listed, held open,
    // so no row walks the whole path again.
    const platform::HeldItem ownHold = listed.IsFolder() ? platform::HeldItem()
                                                        : platform::HeldItem::AtPath(folderBytes, true);
    const platform::HeldItem& folder = listed.IsFolder() ? listed : ownHold;
    const std::vector<browser::ListingRow> rows = browser::RowsFromListing(
        listing, [&folder](const QString& name) { return folder.EntryMode(EncodeBytes(name), false); });
    QElapsedTimer sinceYield;
    sinceYield.start();
    for (const browser::ListingRow& row : rows) {
        if (row.folder)
            list.AddFolder(row.text);
        else
            list.AddRow(row.text);
        const int added = list.LastIndex();
        list.SetCell(added, 1, folderPath);
        // What a click on the row will hold: this folder's entry as listed.
        if (listed.IsFolder())
            list.SetRowTag(added, QVariant::fromValue(browser::RowOrigin{listed.Identity(), ShownAsOf(row)}));
        if (browser::RowWantsIcon(row.text)) {
            QByteArray name = EncodeBytes(row.text);
            if (row.folder)
                name.chop(1);
            // One lstat a row, none where the row rule already made it.
            std::optional<unsigned> mode = row.mode ? row.mode : folder.EntryMode(name, false);
            const QString shownName = DecodeBytes(name);
            if (mode && !platform::IsInvisibleName(shownName)) {
                // The icon shows what a link leads to.
                if (S_ISLNK(*mode))
                    mode = folder.EntryMode(name, true);
                list.SetRowPicture(added, RowIcon(mode, shownName, iconSize));
            }
        }
        // A long listing keeps the window painting without taking user input.
        if (sinceYield.elapsed() >= kYieldEveryMs) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            sinceYield.restart();
        }
    }
}

namespace {

// A drawn row icon and its mask, as GetIcon made them.
struct DrawnIcon {
    QImage picture;
    QImage mask; // null when the kit gave none
};

// The kit hands out the same shared image for every item of one type, so a
// drawn icon is kept per kit image and size: a listing of thousands of files
// of a few types draws a few icons.
QHash<QPair<qint64, int>, DrawnIcon>& DrawnIcons()
{
    static QHash<QPair<qint64, int>, DrawnIcon> cache;
    return cache;
}

PicturePtr PictureOf(const DrawnIcon& drawn)
{
    auto pic = std::make_shared<Picture>(drawn.picture);
    if (!drawn.mask.isNull())
        pic->setMask(std::make_shared<Picture>(drawn.mask));
    return pic;
}

} // namespace

PicturePtr WindowPrincipale::GetIcon(const FolderItem& f, int size)
{
    struct stat st {};
    const std::optional<unsigned> mode
        = ::stat(f.nativePath().constData(), &st) == 0 ? std::optional<unsigned>(st.st_mode) : std::nullopt;
    return RowIcon(mode, DecodeBytes(f.nativePath().mid(f.nativePath().lastIndexOf('/') + 1)), size);
}

PicturePtr WindowPrincipale::RowIcon(std::optional<unsigned> mode, const QString& name, int size)
{
    const int w = browser::IconWidthFor(size);
    const PicturePtr icon = pictkit::IconImageForMode(mode, name, w);
    const QPair<qint64, int> key(icon ? icon->image().cacheKey() : 0, size);
    if (icon) {
        const auto it = DrawnIcons().constFind(key);
        if (it != DrawnIcons().constEnd())
            return PictureOf(*it);
    }
    const PicturePtr mask = pictkit::IconMaskForMode(mode, name, w);
    PicturePtr pic = NotNil(NewPicture(size, size, 32));
    // The last column and row are not drawn on.
    const int inner = size - 1;
    if (icon && inner > 0)
        pic->Graphics().DrawPicture(icon, 0, 0, inner, inner, 0, 0, icon->Width(), icon->Height());
    if (mask && inner > 0) {
        Graphics& mg = pic->Mask(true)->Graphics();
        // Outside the icon the picture stays see-through.
        mg.setForeColor(Color(0xFFFFFF));
        mg.FillRect(0, 0, size, size);
        mg.DrawPicture(mask, 0, 0, inner, inner, 0, 0, mask->Width(), mask->Height());
    }
    if (icon) {
        const PicturePtr drawnMask = pic->Mask(false);
        DrawnIcons().insert(key, DrawnIcon{pic->image(), drawnMask ? drawnMask->image() : QImage()});
    }
    return pic;
}

QString WindowPrincipale::UnixPathToMacPath(const QString& path)
{
    return browser::UnixPathToMacPath(path, NotNil(Volume(0))->Name());
}

bool WindowPrincipale::PaintRowText(Listbox& list, Graphics& g, int row)
{
    g.setForeColor(browser::RowTextColor(list.Cell(row, 0)));
    return false;
}

void WindowPrincipale::SetListColumnWidths(Listbox& list)
{
    list.SetColumnWidths(browser::ColumnWidthsForScreen(Screen(0).Width));
}

bool WindowPrincipale::ListBoxListingDossier_CellTextPaint(Graphics& g, int row, int, int, int)
{
    return PaintRowText(Ctl<Listbox>("ListBoxListingDossier"), g, row);
}

bool WindowPrincipale::ListBoxListingDossier1_CellTextPaint(Graphics& g, int row, int, int, int)
{
    return PaintRowText(Ctl<Listbox>("ListBoxListingDossier1"), g, row);
}

bool WindowPrincipale::ListBoxListingDossier2_CellTextPaint(Graphics& g, int row, int, int, int)
{
    return PaintRowText(Ctl<Listbox>("ListBoxListingDossier2"), g, row);
}

// The lists paint their cell backgrounds themselves.
bool WindowPrincipale::ListBoxListingDossier_CellBackgroundPaint(Graphics&, int, int) { return false; }
bool WindowPrincipale::ListBoxListingDossier1_CellBackgroundPaint(Graphics&, int, int) { return false; }
bool WindowPrincipale::ListBoxListingDossier2_CellBackgroundPaint(Graphics&, int, int) { return false; }

void WindowPrincipale::ListBoxListingDossier_Open()
{
    SetListColumnWidths(Ctl<Listbox>("ListBoxListingDossier"));
}

void WindowPrincipale::ListBoxListingDossier1_Open()
{
    SetListColumnWidths(Ctl<Listbox>("ListBoxListingDossier1"));
}

void WindowPrincipale::ListBoxListingDossier2_Open()
{
    SetListColumnWidths(Ctl<Listbox>("ListBoxListingDossier2"));
}
