#include "checks/checks.h"

#include "browser/listingrules.h"
#include "framework/encoding.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzcheck {

namespace {

enum class Kind { Plain, Executable, Link, Folder };

// A folder whose entries the check knows by heart: names that end in a mark
// of their own, executables, links (one dangling), a folder and a name that
// is not valid UTF-8.
class Fixture {
public:
    Fixture()
    {
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/pellucine-rowrule-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return;
        path_ = pattern;
        add("plain", Kind::Plain);
        add("plain*", Kind::Plain);
        add("plain@", Kind::Plain);
        add("tool", Kind::Executable);
        add("tool*", Kind::Executable);
        add("tool@", Kind::Executable);
        add("\xFF\xFE name", Kind::Executable);
        add("dir", Kind::Folder);
        add("link", Kind::Link, "tool");
        add("link@", Kind::Link, "plain");
        add("dirlink", Kind::Link, "dir");
        add("dangling", Kind::Link, "missing");
    }
    ~Fixture()
    {
        std::error_code ec;
        if (!path_.isEmpty())
            std::filesystem::remove_all(std::filesystem::path(path_.toStdString()), ec);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    bool ok() const { return ok_ && !path_.isEmpty(); }
    // The folder as the lists hand it over: ending in "/".
    QString folder() const { return fw::DecodeBytes(path_) + u'/'; }
    // The mark `ls -F` puts after the entry of that name, if it is one.
    char markOf(const QByteArray& name) const
    {
        const auto it = kinds_.find(name);
        if (it == kinds_.end())
            return 0;
        switch (it->second) {
        case Kind::Plain: return 0;
        case Kind::Executable: return '*';
        case Kind::Link: return '@';
        case Kind::Folder: return '/';
        }
        return 0;
    }

private:
    void add(const QByteArray& name, Kind kind, const QByteArray& target = {})
    {
        const QByteArray p = path_ + '/' + name;
        bool made = false;
        if (kind == Kind::Folder) {
            made = ::mkdir(p.constData(), 0755) == 0;
        } else if (kind == Kind::Link) {
            made = ::symlink(target.constData(), p.constData()) == 0;
        } else {
            const int fd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL, kind == Kind::Executable ? 0755 : 0644);
            made = fd >= 0 && ::close(fd) == 0;
        }
        ok_ = ok_ && made;
        kinds_[name] = kind;
    }

    QByteArray path_;
    bool ok_ = true;
    std::map<QByteArray, Kind> kinds_;
};

} // namespace

Finding CheckRowRule(const QByteArray& input)
{
    static const Fixture fixture;
    if (!fixture.ok())
        return "the known folder could not be made";

    const std::vector<browser::ListingRow> rows = browser::RowsFromListing(fw::DecodeBytes(input), fixture.folder());

    // `ls` lists each item once: a line repeating a marked item's line names
    // the other item that prints the same way (a plain file "x@" beside a link "x").
    std::set<QByteArray> claimed;
    std::size_t row = 0;
    qsizetype start = 0;
    for (qsizetype end = input.indexOf('\n'); end >= 0; start = end + 1, end = input.indexOf('\n', start), ++row) {
        const QByteArray line = input.mid(start, end - start);
        if (row >= rows.size())
            return "line " + std::to_string(row + 1) + " (" + Shown(line) + ") has no row";
        // No name holds a "/" or a NUL, so `ls` prints no such line; its row
        // is only counted.
        const QByteArray name = line.left(line.size() - 1);
        if (name.contains('/') || name.contains('\0'))
            continue;
        // Only a "*" or "@" that `ls` put after this folder's entry goes.
        QByteArray expected = line;
        if ((line.endsWith('*') || line.endsWith('@')) && fixture.markOf(name) == line.back()
            && claimed.insert(name).second)
            expected.chop(1);
        const QByteArray got = fw::EncodeBytes(rows[row].text);
        if (got != expected)
            return "the row of line " + Shown(line) + " is " + Shown(got) + " instead of " + Shown(expected);
        if (rows[row].folder != line.endsWith('/'))
            return "the row of line " + Shown(line) + (rows[row].folder ? " is" : " is not") + " a folder row";
    }
    if (rows.size() != row)
        return std::to_string(rows.size()) + " rows for " + std::to_string(row) + " lines";
    return {};
}

} // namespace fuzzcheck
