#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A path's exact bytes, as the system calls take them.
QByteArray Native(const QString& path);
// A file's bytes, or "<unreadable>".
QByteArray ReadBytes(const QString& path);
// rename(2): unlike QFile::rename, replaces what stands at `to`, as an
// editor's save does.
bool RenameOver(const QString& from, const QString& to);

// A temporary folder that lives as long as the object; every test writes only here.
class TempDir {
public:
    TempDir();
    // Removes everything, also names that are not valid UTF-8, which Qt cannot spell.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    bool isValid() const { return dir_.isValid(); }
    // Absolute path, without a trailing "/".
    QString path() const { return dir_.path(); }
    // Absolute path of a child, "sub/name" allowed.
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Writes bytes to a child file (creating folders on the way); returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    QString makeDir(const QString& name) const;

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
