// The character and hexadecimal views of a file's bytes.

#include "mainwindow/windowprincipale.h"

#include "app/globals.h"
#include "framework/folderitem.h"
#include "framework/gui.h"
#include "framework/text.h"
#include "tools/byteview.h"

#include <optional>

using namespace fw;

namespace {

// The bytes of the file that the source path names, read only while the byte
// views' page is showing; nothing when there is no such file or it cannot be
// read (a folder, a missing file), so the view keeps its text.
std::optional<QByteArray> SourceFileBytes(WindowPrincipale& w)
{
    if (w.Ctl<TabPanel>(QStringLiteral("TabPanel1")).Value() != 3)
        return std::nullopt;
    const QString source = w.Ctl<EditField>(QStringLiteral("EditFieldElementChoisiSource")).Text();
    const FolderItemPtr item = GetFolderItem(w.UnixPathToMacPath(source), 0);
    if (!item)
        return std::nullopt;
    const BinaryStreamPtr stream = item->OpenAsBinaryFile(false);
    if (!stream)
        return std::nullopt;
    return byteview::ReadAll(*stream);
}

} // namespace

void WindowPrincipale::BevelButton17_Action()
{
    if (const std::optional<QByteArray> bytes = SourceFileBytes(*this))
        Ctl<EditField>(QStringLiteral("EditFieldTexte")).SetText(byteview::CharacterText(*bytes));
}

void WindowPrincipale::BevelButton18_Action()
{
    if (const std::optional<QByteArray> bytes = SourceFileBytes(*this))
        Ctl<EditField>(QStringLiteral("EditFieldHexadecimal"))
            .SetText(byteview::HexText(*bytes, Globals::TestEspace));
}

void WindowPrincipale::BevelButtonTestEspace_Action()
{
    Globals::TestEspace += 1;
    Ctl<BevelButton>(QStringLiteral("BevelButtonTestEspace")).SetCaption(Str(Globals::TestEspace));
}
