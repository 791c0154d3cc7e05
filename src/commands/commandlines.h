#pragma once

// The command lines and texts of the commands button's menu and of the
// search composers, as plain functions of plain values.
//
// Every path and every motif goes into a line through fw::ShellQuote, so the
// shell receives it as one literal word whatever characters it holds; a path
// without '"', '$', '`' or '\' gives the plain double-quoted form.
//
// Other users may write in the folders a command acts on: what the
// confirmation question names is held (HeldItem) until the command runs, and
// the line that runs checks in the shell that it still is the same.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace commands {

// The rows of MenuCommandes, by the button's MenuValue.
enum class MenuRow { Open = 0, ShowContents = 1, List = 2, DeleteFile = 3, DeleteFolder = 4, Move = 5, Copy = 6 };

// How a command meets a path's last component when it is a link: rm and mv
// act on the link itself, cp reads through it. A final "/" leads through it
// whatever the command. The folders above it are always resolved.
enum class LastComponent { Itself, Followed };

// A path the question names, and how the command meets it.
struct NamedPath {
    QString path;
    LastComponent last = LastComponent::Itself;
};

// An item's device and inode.
struct ItemIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const ItemIdentity& other) const { return device == other.device && inode == other.inode; }
};

// What one activation of the commands menu does, before any answer or run.
struct MenuPlan {
    bool known = false;            // MenuValue names one of the seven rows
    QString shownLine;             // put into the command line first
    QString question;              // asked in the confirmation window; empty: no question
    QString runLine;               // runs (after "OUI" when asked); empty for the folder delete
    bool outputToTerminal = false; // the output replaces the terminal's text, whatever the status
    QString successReport;         // replaces the terminal's text once the command succeeded
    bool removesSourceRow = false; // the deleted file's row leaves the source list
    bool deletesFolder = false;    // the recursive folder delete does the work
    bool opensItem = false;        // the system's opener hands the source to its application
    QStringList absolutePaths;     // paths that must be absolute for the row to run
    QStringList streamedPaths;     // paths the command reads or writes through to their end
    QStringList linkFreePaths;     // names where no symbolic link may stand (the copy's landing name)
    // The items whose identity the question fixes: the source, then the
    // destination of a move or copy.
    std::vector<NamedPath> named;
    // The run line as its command words and its operand after the source,
    // so that it can also be spelt inside the source's folder.
    QString command;
    QString target;
};

// The status a refused command reports, as rm gives for what it refuses.
constexpr int kRefusedStatus = 1;

// Whether the plan must be refused rather than run: a relative path would
// name an item of the program's working folder, a FIFO, socket or device (a
// link followed) among the streamed paths would keep the command waiting, or
// reading, without end, and a copy onto a link planted at its landing name
// would write through it into whatever it points to.
bool Refused(const MenuPlan& plan);

// The item a path names, as the question finds it: the folder holding its
// last component (reached through every link on the way) and the item in it,
// both held open with their device and inode until the object goes, so that
// the command can be made to act on the same item or on nothing.
class HeldItem {
public:
    explicit HeldItem(const NamedPath& named);
    ~HeldItem();
    HeldItem(HeldItem&& other) noexcept;
    HeldItem(const HeldItem&) = delete;
    HeldItem& operator=(const HeldItem&) = delete;
    HeldItem& operator=(HeldItem&&) = delete;

    const QString& Path() const { return path_; }
    // The path up to its last component, ending in "/"; the last component
    // as the path spells it (a final "/" kept), named from inside that folder.
    const QString& Folder() const { return folder_; }
    const QString& InFolder() const { return inFolder_; }
    // The item's identity; none when nothing stood there.
    std::optional<ItemIdentity> Identity() const { return itemId_; }

    // Whether the path still names the same item in the same folder (or still
    // nothing in it). False when the folder could not be reached at all.
    bool StillNamed() const;
    // The shell test of the same: `quotedFolder` and `quotedItem` are the
    // folder and the item as the line spells them.
    QString Test(const QString& quotedFolder, const QString& quotedItem) const;

private:
    QString path_;
    QString folder_;
    QString inFolder_;
    QByteArray lookup_; // the last component for *at calls, a final "/" kept
    bool follow_ = false;
    int folderFd_ = -1;
    ItemIdentity folderId_;
    int itemFd_ = -1;
    std::optional<ItemIdentity> itemId_;
    bool itemIsLink_ = false;
};

// Holds every item the plan's question names, in the plan's order.
std::vector<HeldItem> HoldNamedItems(const MenuPlan& plan);
// Whether every held item is still the one the question named.
bool StillNamed(const std::vector<HeldItem>& items);

// The line that runs once the question is answered: it enters the source's
// folder (`cd -P`), runs only when that folder, the source in it, the
// destination and its folder are still the held items and no link stands at
// a link-free name, and then runs the plan's command on the source named
// inside its folder. Otherwise it runs nothing and ends with kRefusedStatus.
// With no held items (no question asked), the plan's run line as it is.
QString GuardedRunLine(const MenuPlan& plan, const std::vector<HeldItem>& items);

// The plan of row `menuValue` for source S and destination D, in the language
// whose field number is `languageField` (the five-key rule; 0 gives empty texts).
MenuPlan PlanMenuCommand(int menuValue, const QString& source, const QString& destination, int languageField);

// The menu's message for a command that ended with a non-zero status.
QString FailureMessage(int status, int languageField);

// Field `languageField` of a multilingual literal ("" for 0).
QString Localised(const QString& literal, int languageField);

// The find line for match row 0 (contains), 1 (begins with) or 2 (ends with);
// empty for any other row. The motif stays one pattern word for find, its
// "*", "?" and "[" keeping their meaning there.
QString FindLine(int matchRow, const QString& source, const QString& motif);

// The grep line of the hidden grep composer, rows 0 to 2; empty otherwise.
QString GrepLine(int matchRow, const QString& source, const QString& motif);

} // namespace commands
