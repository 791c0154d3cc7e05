// Archive listings: writing one for the source folder, and searching them.

#include "mainwindow/windowprincipale.h"

#include "app/globals.h"
#include "framework/folderitem.h"
#include "framework/gui.h"
#include "framework/shell.h"
#include "platform/dialect.h"
#include "tools/archive.h"
#include "tools/archivesearch.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

using namespace fw;

namespace {

FolderItemPtr ArchivesFolder()
{
    const FolderItemPtr app = GetFolderItem(QString(), 0);
    return app ? app->Child(QStringLiteral("Pellucine Archives")) : nullptr;
}

// Colours every range in one edit block: the pane lays its text out once,
// not once per hit, however long the report.
void ColourReport(EditField& pane, const archive::Report& report, Color nameColour, Color motifColour)
{
    QPlainTextEdit* edit = pane.textEdit();
    if (!edit)
        return;
    QTextCursor cursor(edit->document());
    cursor.beginEditBlock();
    const auto paint = [&cursor](const std::vector<archive::Range>& ranges, Color colour) {
        QTextCharFormat format;
        format.setForeground(colour.toQColor());
        for (const archive::Range& r : ranges) {
            cursor.setPosition(r.start);
            cursor.setPosition(r.start + r.length, QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    };
    // The motif last, so that an occurrence inside a name takes its colour.
    paint(report.names, nameColour);
    paint(report.hits, motifColour);
    cursor.endEditBlock();
    // The insertion point ends at the last occurrence coloured.
    if (!report.hits.empty())
        pane.SetSelStart(report.hits.back().start);
}

} // namespace

void WindowPrincipale::M_CreerUneArchive(const QString& name)
{
    const QString source = Ctl<EditField>(QStringLiteral("EditFieldElementChoisiSource")).Text();
    const FolderItemPtr folder = ArchivesFolder();
    // A name that could lead out of the archives folder gives no file at all.
    const QString fileName = archive::ArchiveFileName(name);
    const FolderItemPtr file = folder && !fileName.isEmpty() ? folder->Child(fileName) : nullptr;

    Shell sh;
    sh.SetOutputBound(Shell::kUnbounded); // the archive holds the whole listing
    sh.Execute(archive::ListingCommand(source));

    // Created only now that the listing is done; it replaces an older archive
    // of that name when it is closed.
    if (TextOutputStreamPtr out = file ? file->CreateTextFile() : nullptr) {
        out->SetEncoding(TextEncoding::MacRoman);
        out->Write(archive::ArchiveText(source, platform::WithoutOperandHeader(sh.Result(), source)));
        out->Close();
    }

    const FolderItemPtr volume = GetFolderItem(UnixPathToMacPath(source), 0);
    if (volume && volume->MacType() == QStringLiteral("disk"))
        MsgBox(QStringLiteral("Volume éjectable"));
}

void WindowPrincipale::PushButtonCreerArchive_Action()
{
    const QString source = Ctl<EditField>(QStringLiteral("EditFieldElementChoisiSource")).Text();
    if (const std::optional<QString> name = archive::FolderNameOf(source))
        M_CreerUneArchive(*name);
}

void WindowPrincipale::PushButtonLancerRecherche_Action()
{
    EditField& pane = Ctl<EditField>(QStringLiteral("EditFieldterminal"));
    pane.SetText(QString());
    const QString motif = Ctl<EditField>(QStringLiteral("EditFieldMotifFind")).Text();
    const archive::Report report = archive::SearchArchives(ArchivesFolder(), motif);
    pane.SetText(report.text);
    ColourReport(pane, report, Color(0xFFFFFF), Globals::CouleurMotif);
}
