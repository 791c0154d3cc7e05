// Archive listings: writing one for the source folder, and searching them.

#include "mainwindow/windowprincipale.h"

#include "app/globals.h"
#include "app/traduction.h"
#include "framework/folderitem.h"
#include "framework/gui.h"
#include "framework/shell.h"
#include "framework/textview.h"
#include "tools/archive.h"
#include "tools/archivesearch.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

using namespace fw;

namespace {

FolderItemPtr ArchivesFolder()
{
    const FolderItemPtr app = GetFolderItem(QString(), 0);
    return app ? app->Child(QStringLiteral("Pellucine Archives")) : nullptr;
}

QTextCharFormat Coloured(Color colour)
{
    QTextCharFormat format;
    format.setForeground(colour.toQColor());
    return format;
}

// Where the last occurrence of the motif starts, or -1: in the last line
// found, which holds the motif as every found line does.
qint64 LastHit(const archive::Report& report)
{
    const bool files = report.filesEnd > report.filesBegin;
    const qint64 begin = files ? report.filesBegin : report.foldersBegin;
    const qint64 end = files ? report.filesEnd : report.foldersEnd;
    if (end <= begin)
        return -1;
    std::vector<archive::Range> hits;
    archive::ColouredRanges(report, report.text.lastIndexOf(u'\n', end - 2) + 1, end, nullptr, &hits);
    return hits.empty() ? -1 : hits.back().start;
}

// Colours every range in one edit block: the pane lays its text out once,
// not once per hit.
void ColourInEditor(QPlainTextEdit& edit, const archive::Report& report, Color nameColour, Color motifColour)
{
    QTextCursor cursor(edit.document());
    cursor.beginEditBlock();
    const auto paint = [&cursor](const std::vector<archive::Range>& ranges, const QTextCharFormat& format) {
        for (const archive::Range& r : ranges) {
            cursor.setPosition(int(r.start));
            cursor.setPosition(int(r.start + r.length), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(format);
        }
    };
    // The motif last, so that an occurrence inside a name takes its colour.
    paint(archive::Names(report), Coloured(nameColour));
    paint(archive::Hits(report), Coloured(motifColour));
    cursor.endEditBlock();
}

// The same colours, worked out for each line as it comes into sight.
void ColourInView(TextView& view, const archive::Report& report, Color nameColour, Color motifColour)
{
    struct Line {
        qint64 start = -1;
        qint64 end = -1;
        std::vector<archive::Range> names, hits;
    };
    const auto shared = std::make_shared<archive::Report>(report);
    const auto line = std::make_shared<Line>();
    const QTextCharFormat name = Coloured(nameColour), motif = Coloured(motifColour);
    view.setLineFormats([shared, line, name, motif](qsizetype start, qsizetype end) {
        const QString& text = shared->text;
        // A long line wraps into many shown lines: work it out once.
        if (start < line->start || start > line->end) {
            line->start = start > 0 ? text.lastIndexOf(u'\n', start - 1) + 1 : 0;
            line->end = text.indexOf(u'\n', start);
            if (line->end < 0)
                line->end = text.size();
            line->names.clear();
            line->hits.clear();
            archive::ColouredRanges(*shared, line->start, line->start + 1, &line->names, &line->hits);
        }
        // Ranges that do not overlap, the motif taking its place inside a
        // name, so that the colours do not hang on the order they are drawn in.
        QList<QTextLayout::FormatRange> formats;
        const auto add = [&](qint64 a, qint64 b, const QTextCharFormat& format) {
            a = std::max<qint64>(a, start);
            b = std::min<qint64>(b, end);
            if (b > a)
                formats.append({int(a - start), int(b - a), format});
        };
        for (const archive::Range& n : line->names) {
            qint64 from = n.start;
            for (const archive::Range& h : line->hits) {
                if (h.start >= n.start + n.length || h.start + h.length <= from)
                    continue;
                add(from, h.start, name);
                from = std::max(from, h.start + h.length);
            }
            add(from, n.start + n.length, name);
        }
        for (const archive::Range& h : line->hits)
            add(h.start, h.start + h.length, motif);
        return formats;
    });
}

void ShowReport(EditField& pane, const archive::Report& report, Color nameColour, Color motifColour)
{
    // A report too long to lay out whole comes in the pane's large-text view.
    pane.SetText(report.text);
    if (QPlainTextEdit* edit = pane.textEdit())
        ColourInEditor(*edit, report, nameColour, motifColour);
    else if (TextView* view = pane.textView())
        ColourInView(*view, report, nameColour, motifColour);
    // The insertion point ends at the last occurrence coloured.
    const qint64 last = LastHit(report);
    if (last >= 0)
        pane.SetSelStart(int(last));
}

} // namespace

void WindowPrincipale::M_CreerUneArchive(const QString& name)
{
    const QString source = Ctl<EditField>(QStringLiteral("EditFieldElementChoisiSource")).Text();
    const FolderItemPtr folder = ArchivesFolder();
    // A name that could lead out of the archives folder gives no file at all.
    const QString fileName = archive::ArchiveFileName(name);
    const FolderItemPtr file = folder && !fileName.isEmpty() ? folder->Child(fileName) : nullptr;

    // The listing goes into the file as it comes, a window at a time, never
    // whole into memory: a volume's may be gigabytes. The file is written
    // beside the name and replaces an older archive of that name only once
    // the listing has ended; stopped, or failing to be written, it leaves the
    // older one whole.
    const TextOutputStreamPtr out = file ? file->CreateTextFile() : nullptr;
    std::optional<archive::ListingWriter> writer;
    if (out) {
        out->SetEncoding(TextEncoding::MacRoman);
        writer.emplace(source, [&out](const QString& text) { return out->Write(text); });
    }
    Shell sh;
    sh.SetOutputBound(Shell::kUnbounded); // never stopped for its error text either
    // Without a file the listing still runs, and its output goes nowhere.
    sh.SetOutputSink([&writer](const char* data, qsizetype size) { return !writer || writer->Add(data, size); });
    sh.Execute(archive::ListingCommand(source));
    if (out) {
        if (!sh.Stopped() && writer->Finish())
            out->Close();
        else
            out->Discard();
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
    const archive::Report report
        = archive::SearchArchives(ArchivesFolder(), motif, Traduction::SevenKeyField(Globals::LangueCompilation));
    ShowReport(pane, report, Color(0xFFFFFF), Globals::CouleurMotif);
}
