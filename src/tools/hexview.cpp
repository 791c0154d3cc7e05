// The character and hexadecimal views of a file's bytes.

#include "mainwindow/windowprincipale.h"

#include "app/globals.h"
#include "app/traduction.h"
#include "framework/dialogs.h"
#include "framework/folderitem.h"
#include "framework/gui.h"
#include "framework/text.h"
#include "tools/byteview.h"

using namespace fw;

namespace {

// The file that the source path names, opened only while the byte views'
// page is showing; nothing when there is no such file or it cannot be read
// (a folder, a missing file), so the view keeps its text.
BinaryStreamPtr SourceFileStream(WindowPrincipale& w)
{
    if (w.Ctl<TabPanel>(QStringLiteral("TabPanel1")).Value() != 3)
        return nullptr;
    const QString source = w.Ctl<EditField>(QStringLiteral("EditFieldElementChoisiSource")).Text();
    const FolderItemPtr item = GetFolderItem(w.UnixPathToMacPath(source), 0);
    return item ? item->OpenAsBinaryFile(false) : nullptr;
}

// The view takes the text, or keeps its own and says why when the file is
// too large for it.
void ShowInView(WindowPrincipale& w, const char* field, const std::optional<QString>& text)
{
    if (text) {
        w.Ctl<EditField>(QLatin1String(field)).SetText(*text);
        return;
    }
    MsgBox(Traduction::LiteralField(
        QStringLiteral("Ce fichier est trop grand pour cette vue.;This file is too large for this view.;spanish;cymraeg;;Russian"),
        Traduction::FiveKeyField(Globals::LangueCompilation)));
}

} // namespace

void WindowPrincipale::BevelButton17_Action()
{
    if (const BinaryStreamPtr stream = SourceFileStream(*this))
        ShowInView(*this, "EditFieldTexte", byteview::CharacterTextOf(*stream));
}

void WindowPrincipale::BevelButton18_Action()
{
    if (const BinaryStreamPtr stream = SourceFileStream(*this))
        ShowInView(*this, "EditFieldHexadecimal", byteview::HexTextOf(*stream, Globals::TestEspace));
}

void WindowPrincipale::BevelButtonTestEspace_Action()
{
    Globals::TestEspace += 1;
    Ctl<BevelButton>(QStringLiteral("BevelButtonTestEspace")).SetCaption(Str(Globals::TestEspace));
}
