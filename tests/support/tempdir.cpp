/*
 * Test file helpers that pass paths to system calls as encoded bytes, and a temporary folder whose
 * destructor removes its whole tree.
 */
#include "support/tempdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace testsupport {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool RenameOver(const QString& from, const QString& to)
{
    return ::rename(Native(from).constData(), Native(to).constData()) == 0;
}

TempDir::TempDir() : dir_(QDir::tempPath() + "/pellucine-test-XXXXXX") {}

TempDir::~TempDir()
{
    if (!dir_.isValid())
        return;
    std::error_code ec;
    // The error_code form reports a failure instead of throwing. Removal then falls back to rm
    // when the tree is too deep for the paths remove_all builds.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(dir_.path()).toStdString()), ec);
    // A tree deeper than any path the system takes: rm goes down by folders.
    if (ec)
        QProcess::execute("rm", {"-rf", "--", dir_.path()});
}

QString TempDir::writeFile(const QString& name, const QByteArray& bytes) const
{
    const QString path = filePath(name);
    // mkpath first makes the missing parent folders of a "sub/name" child.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

QString TempDir::makeDir(const QString& name) const
{
    const QString path = filePath(name);
    QDir().mkpath(path);
    return path;
}

} // namespace testsupport
