// The character and hexadecimal views of a file's bytes.

#include "mainwindow/windowprincipale.h"

#include "app/globals.h"
#include "app/traduction.h"
#include "framework/dialogs.h"
#include "framework/folderitem.h"
#include "framework/gui.h"
#include "framework/text.h"
#include "framework/textview.h"
#include "tools/byteview.h"

using namespace fw;

namespace {

// The file that the source path names, opened only while the byte views'
// page is showing; nothing when there is no such file or it cannot be read
// (a folder, a missing file, a FIFO or a device, which are never opened, and
// a link when `link` says not to follow one), so the view keeps its text.
BinaryStreamPtr SourceFileStream(WindowPrincipale& w)
{
    if (w.Ctl<TabPanel>(QStringLiteral("TabPanel1")).Value() != 3)
        return nullptr;
    const QString source = w.Ctl<EditField>(QStringLiteral("EditFieldElementChoisiSource")).Text();
    const FolderItemPtr item = GetFolderItem(w.UnixPathToMacPath(source), 0);
    return item ? item->OpenAsBinaryFile(false, w.FinalLinkOf(QStringLiteral("EditFieldElementChoisiSource")))
                : nullptr;
}

QString Localised(const QString& literal)
{
    return Traduction::LiteralField(literal, Traduction::FiveKeyField(Globals::LangueCompilation));
}

// A view that shows less than the whole file says how much it shows.
void SayBytesShown(qint64 bytes)
{
    MsgBox(Localised(QStringLiteral("Cette vue montre les %1 premiers octets de ce fichier.;"
                                    "This view shows the first %1 bytes of this file.;spanish;cymraeg;;Russian"))
               .arg(bytes));
}

// The view shows the file's text from now on, reading it as it comes into
// sight; a selection too long for the clipboard says so when copied.
void ShowInView(WindowPrincipale& w, const char* field, std::shared_ptr<fw::TextSource> source)
{
    TextView* view = w.Ctl<EditField>(QLatin1String(field)).textView();
    if (!view)
        return;
    view->copyRefused = [] {
        MsgBox(Localised(QStringLiteral("Le texte choisi est trop long pour le presse-papiers (au plus %1 caractères).;"
                                        "The selected text is too long for the clipboard (at most %1 characters).;"
                                        "spanish;cymraeg;;Russian"))
                   .arg(TextView::kCopyLimit));
    };
    view->setSource(std::move(source));
}

} // namespace

void WindowPrincipale::BevelButton17_Action()
{
    BinaryStreamPtr stream = SourceFileStream(*this);
    if (!stream)
        return;
    const auto source = std::make_shared<byteview::CharacterSource>(byteview::StreamReader(std::move(stream)));
    ShowInView(*this, "EditFieldTexte", source);
    // A file whose size reads 0 is read at once, up to the output bound.
    if (source->Partial())
        SayBytesShown(source->BytesShown());
}

void WindowPrincipale::BevelButton18_Action()
{
    BinaryStreamPtr stream = SourceFileStream(*this);
    if (!stream)
        return;
    const auto source = std::make_shared<byteview::HexSource>(byteview::StreamReader(std::move(stream)),
                                                              Chr(Globals::TestEspace));
    ShowInView(*this, "EditFieldHexadecimal", source);
    // Past some 10^18 bytes the text's positions would not fit in 64 bits; a
    // file whose size reads 0 is read at once, up to the output bound.
    if (source->Partial())
        SayBytesShown(source->BytesShown());
}

void WindowPrincipale::BevelButtonTestEspace_Action()
{
    Globals::TestEspace += 1;
    Ctl<BevelButton>(QStringLiteral("BevelButtonTestEspace")).SetCaption(Str(Globals::TestEspace));
}
