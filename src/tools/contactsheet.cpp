// The contact sheet: its canvas, scroll bar and thumbnail-size buttons.

#include "mainwindow/windowprincipale.h"

#include "app/app.h"
#include "app/fitting.h"
#include "app/globals.h"
#include "app/numbers.h"
#include "browser/listingrules.h"
#include "controls/canvasavecimage.h"
#include "framework/encoding.h"
#include "framework/folderitem.h"
#include "framework/gui.h"
#include "framework/picture.h"
#include "pictkit/pictkit.h"
#include "tools/contactsheetgrid.h"
#include "tools/contactsheetrows.h"

#include <QHash>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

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

// Rebuilds started so far. The folder is listed while the window goes on
// painting, and a resize or a size button may start a newer rebuild then:
// the older one gives way.
std::uint64_t& Rebuilds()
{
    static std::uint64_t started = 0;
    return started;
}

// Draws the sheet where the scroll bar's value puts it on the canvas's
// surface, which lies over the canvas and covers it.
void DrawSheetAt(CanvasAvecImage& canvas, int value)
{
    if (!canvas.ImageFond)
        return;
    contactsheet::Sheet& sheet = *canvas.ImageFond;
    sheet.DrawInto(canvas.Graphics(), contactsheet::SheetTopAt(value, contactsheet::ScrollRange(sheet.grid())));
}

// What stands at `name` in the folder held: its mode, with a final link
// followed only when asked; none when nothing is there or no folder is held.
std::optional<unsigned> ModeIn(const platform::HeldItem* folder, const QByteArray& name, bool followLink)
{
    return folder ? folder->EntryMode(name, followLink) : std::nullopt;
}

void ChooseThumbnailSize(WindowPrincipale& w, int size)
{
    Globals::LargeurHauteurMiniatures = size;
    w.InitialisationlistBoxPlancheContact();
    TheApp().EnregistrerPreferences();
}

// What the cells of one sheet share, and no longer than the sheet: the square
// the fitting measures, and the icons fitted so far (icons repeat, one per
// file type), up to a bound in bytes.
struct CellPainter {
    int size = 0;
    int band = 0;
    int baseline = 0;
    PicturePtr square;
    bool squareMade = false;
    QHash<QPair<qint64, qint64>, PicturePtr> fittedIcons;
    qint64 iconBytes = 0;
    static constexpr qint64 kIconBytes = 32 * 1024 * 1024;

    PicturePtr FittedIcon(WindowPrincipale& w, const contactsheet::CellEntry& entry)
    {
        // The item's icon as GetIcon draws it, for what stands at its name
        // in the folder held.
        const PicturePtr icon = w.RowIcon(entry.mode, entry.item->Name(), size);
        const PicturePtr& mask = icon->currentMask();
        const QPair<qint64, qint64> key(icon->image().cacheKey(), mask ? mask->image().cacheKey() : 0);
        if (const auto it = fittedIcons.constFind(key); it != fittedIcons.constEnd())
            return *it;
        // Kept as drawn, its mask applied: drawing it again is a plain copy.
        const PicturePtr fitted = std::make_shared<Picture>(TheApp().AjusterImage1DansImage2(icon, square)->toImage());
        const qint64 bytes = fitted->image().sizeInBytes();
        if (iconBytes + bytes <= kIconBytes) {
            iconBytes += bytes;
            fittedIcons.insert(key, fitted);
        }
        return fitted;
    }

    // A picture without transparency fitted into the new (white) square
    // comes out as that square with the scaled picture in its middle, so it
    // is drawn straight onto the row, without the fitting's square, masks
    // and copies, which cost four times as much.
    bool DrawOpaque(Graphics& g, const QImage& decoded, int x, int y) const
    {
        if (decoded.hasAlphaChannel())
            return false;
        const Picture picture(decoded); // as the fitting takes it
        const FitResult fit = ComputeFit(picture.Width(), picture.Height(), size, size);
        const PicturePtr scaled = fit.valid ? pictkit::Scale(picture, fit.dW, fit.dH, true, 0) : nullptr;
        if (!scaled)
            return false;
        g.ClearRect(x, y, size, size);
        // Scaled, it may pass the square by a pixel, which the square cuts.
        const int w = std::min(fit.dW, size - fit.x);
        const int h = std::min(fit.dH, size - fit.y);
        g.DrawPicture(*scaled, x + fit.x, y + fit.y, w, h, 0, 0, w, h);
        return true;
    }

    void Draw(WindowPrincipale& w, Graphics& g, const contactsheet::CellEntry& entry, const QImage& decoded, int x,
              int y)
    {
        if (!squareMade) {
            // Only measured by the fitting: one square serves every cell.
            square = NewPicture(size, size, 32);
            squareMade = true;
        }
        // A size whose square cannot be had leaves every cell blank.
        if (!square)
            return;
        if (decoded.isNull())
            g.DrawPicture(FittedIcon(w, entry), x, y);
        else if (!DrawOpaque(g, decoded, x, y))
            g.DrawPicture(TheApp().AjusterImage1DansImage2(std::make_shared<Picture>(decoded), square), x, y);
        g.setForeColor(Color::FromRGB(0, 0, 0));
        g.ClearRect(x, y + size, size, band);
        g.DrawString(entry.item->DisplayName(), x, y + baseline);
    }
};

} // namespace

std::shared_ptr<contactsheet::Sheet> WindowPrincipale::Affichage_Planche_Contact(int size)
{
    const std::uint64_t build = Rebuilds();
    CanvasAvecImage& canvas = SheetCanvas(*this);
    // The setting may hold any number; the drawn size stays drawable, and
    // the band is worked out in 64 bits.
    canvas.Graphics().setTextSize(DrawnTextSize(Globals::TaillePolice));
    const int textSize = canvas.Graphics().TextSize();
    const int band = int(std::min<std::int64_t>(2 * std::int64_t(textSize), INT_MAX));

    if (!Ctl<RadioButton>(QStringLiteral("RadioButtonSource")).Value())
        return nullptr;

    const QString source = Ctl<EditField>(QStringLiteral("EditFieldElementChoisiSource")).Text();
    // Held from before its listing on: every entry is looked at and read
    // inside the folder listed, whatever becomes of its path meanwhile. The
    // sheet lets it go once its first rows are drawn.
    std::shared_ptr<const platform::HeldItem> folder;
    if (!source.isEmpty()) {
        auto held = std::make_shared<platform::HeldItem>(platform::HeldItem::AtPath(EncodeBytes(source), true));
        if (held->IsFolder())
            folder = std::move(held);
    }
    // An empty path names no folder: listing it would show the shell's own
    // one. The listing is of the very folder held.
    const QString listing = source.isEmpty() ? QString()
        : folder                             ? ListFolder(source, *folder)
                                             : lectureContenuDossier(source);
    if (Rebuilds() != build)
        return nullptr;
    const auto entries = std::make_shared<const std::vector<browser::ListingRow>>(browser::RowsFromListing(
        listing, [&folder](const QString& name) { return ModeIn(folder.get(), EncodeBytes(name), false); }));
    const std::int64_t n = std::int64_t(entries->size());

    const contactsheet::Grid grid = contactsheet::ComputeGrid(canvas.Width(), canvas.Height(), size, band, n);
    NbPhotosLargeur = grid.columns;
    NbPhotoshauteur = int(std::min<std::int64_t>(grid.rows, INT_MAX));
    canvas.NbImagesEnLargeur = NbPhotosLargeur;
    canvas.NbImagesEnHauteur = NbPhotoshauteur;

    auto painter = std::make_shared<CellPainter>();
    painter->size = grid.size;
    painter->band = grid.band;
    painter->baseline = contactsheet::CaptionBaseline(grid);

    contactsheet::CellSource cells;
    // The entries that get a cell drawn, by the folder lists' icon rule; the
    // others keep their blank cell.
    cells.entryOf = [this, entries, source](std::int64_t index,
                                            const platform::HeldItem& folder) -> std::optional<contactsheet::CellEntry> {
        const browser::ListingRow& row = (*entries)[size_t(index)];
        if (!browser::RowWantsIcon(row.text))
            return std::nullopt;
        FolderItemPtr item = GetFolderItem(UnixPathToMacPath(source + row.text), 0);
        const QByteArray name = EncodeBytes(row.text);
        // It exists: something stands at its name, a dangling link too.
        if (!item || !item->Visible() || !ModeIn(&folder, name, false))
            return std::nullopt;
        // Shown as a link ("@"): what it leads to may be read. Anything else
        // that has become a link since is never followed.
        const bool listedAsLink = row.mode && S_ISLNK(*row.mode);
        return contactsheet::CellEntry{std::move(item), name, listedAsLink, ModeIn(&folder, name, listedAsLink)};
    };
    cells.drawCell = [this, painter](Graphics& g, const contactsheet::CellEntry& entry, const QImage& decoded, int x,
                                     int y) { painter->Draw(*this, g, entry, decoded, x, y); };
    return std::make_shared<contactsheet::Sheet>(grid, n, textSize, std::move(folder), EncodeBytes(source),
                                                 std::move(cells));
}

void WindowPrincipale::InitialisationlistBoxPlancheContact()
{
    ScrollBar& bar = SheetScrollBar(*this);
    CanvasAvecImage& canvas = SheetCanvas(*this);
    const std::uint64_t build = ++Rebuilds();
    // Nothing of the sheet shown so far is kept: its drawing stops here.
    canvas.ImageFond.reset();
    bar.SetValue(0);
    canvas.Graphics().ClearRect(0, 0, canvas.Width(), canvas.Height());
    std::shared_ptr<contactsheet::Sheet> sheet = Affichage_Planche_Contact(Globals::LargeurHauteurMiniatures);
    // A newer rebuild began while this one listed the folder, and has
    // installed its own sheet.
    if (Rebuilds() != build)
        return;
    canvas.ImageFond = sheet;
    bar.SetMaximum(sheet ? contactsheet::ScrollBarMaximum(contactsheet::ScrollRange(sheet->grid())) : 0);
    if (!sheet)
        return;
    // Rows come in as their pictures are decoded: each time rows in sight
    // are drawn, the canvas shows them where the scroll bar stands then.
    sheet->RowsDrawn = [this] { DrawSheetAt(SheetCanvas(*this), SheetScrollBar(*this).Value()); };
    DrawSheetAt(canvas, bar.Value());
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
