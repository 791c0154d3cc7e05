#pragma once

// Trees as tests compare them: each item under a folder by its path, with
// its kind, mode and bytes or link text (and, kept, its owner, extended
// attributes and names of one file), beside what cp -R and mv make; the
// attributes a move keeps; a second file system to move across.

#include "platform/helditem.h"
#include "support/tempdir.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace testsupport {

inline struct stat Lstat(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(Native(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// A hold on what `path` names, a link itself.
inline platform::HeldItem Held(const QString& path)
{
    return platform::HeldItem::AtPath(Native(path), false);
}

inline std::string LinkText(const QString& path)
{
    char text[4096];
    const ssize_t n = ::readlink(Native(path).constData(), text, sizeof text);
    return n < 0 ? std::string("?") : std::string(text, size_t(n));
}

// Each item under `root` by its path: its kind and permission bits, and
// bytes or link text.
using Description = std::map<std::string, std::string>;
inline Description Describe(const QString& root)
{
    Description items;
    const QStringList names = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                   | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString path = root + "/" + name;
        const struct stat st = Lstat(path);
        std::string kind = QString::number(st.st_mode, 8).toStdString();
        if (S_ISREG(st.st_mode))
            kind += " " + ReadBytes(path).toStdString();
        else if (S_ISLNK(st.st_mode))
            kind += " -> " + LinkText(path);
        items[name.toStdString()] = kind;
        if (S_ISDIR(st.st_mode)) {
            for (const auto& [below, what] : Describe(path))
                items[name.toStdString() + "/" + below] = what;
        }
    }
    return items;
}


inline void Chmod(const QString& path, mode_t mode)
{
    ASSERT_EQ(::chmod(Native(path).constData(), mode), 0) << path.toStdString();
}

// A temporary folder on another file system than the tests' own, when the
// machine has one (a tmpfs at /dev/shm).
inline std::unique_ptr<QTemporaryDir> OtherFileSystem(const QString& than)
{
    struct stat here {}, there {};
    if (::stat("/dev/shm", &there) != 0 || ::stat(Native(than).constData(), &here) != 0 || here.st_dev == there.st_dev)
        return nullptr;
    auto dir = std::make_unique<QTemporaryDir>("/dev/shm/pellucine-test-XXXXXX");
    return dir->isValid() ? std::move(dir) : nullptr;
}

// The names under `root` of what is no folder.
inline QStringList FilesIn(const Description& tree)
{
    QStringList files;
    for (const auto& [path, kind] : tree) {
        if (!QString::fromStdString(kind).startsWith("4"))
            files << QString::fromStdString(path);
    }
    return files;
}

// Bytes of an extended attribute's value, little-endian as the kernel keeps them.
inline void Put(QByteArray& bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += char((value >> (8 * i)) & 0xff);
}

// An access control list: entries of a tag, permissions and a user or group.
inline QByteArray AccessList(std::initializer_list<std::array<quint32, 3>> entries)
{
    QByteArray bytes;
    Put(bytes, 2, 4); // its version
    for (const auto& [tag, permissions, id] : entries) {
        Put(bytes, tag, 2);
        Put(bytes, permissions, 2);
        Put(bytes, id, 4);
    }
    return bytes;
}

constexpr quint32 kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
constexpr quint32 kNoId = 0xffffffff;

// A file capability: binding to low ports, effective.
inline QByteArray Capability()
{
    QByteArray bytes;
    Put(bytes, 0x02000001, 4);
    Put(bytes, 1u << 10, 4); // permitted
    Put(bytes, 0, 4); // inheritable
    Put(bytes, 0, 4);
    Put(bytes, 0, 4);
    return bytes;
}

inline bool SetAttribute(const QString& path, const char* name, const QByteArray& value)
{
    return ::lsetxattr(Native(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

// A tree of one file under three names, and attributes of every kind a move
// keeps: a user's own, access lists (a file's, a folder's default one and
// the one a file took from it), a file capability. False when this file

// Each item under `root`: its kind, mode, owner, bytes or link text, its
// extended attributes, and for a file of several names, the first of them.
inline Description DescribeKept(const QString& root)
{
    Description items;
    std::map<ino_t, std::string> firstNames;
    for (const auto& [path, kind] : Describe(root)) {
        const QString full = root + "/" + QString::fromStdString(path);
        const struct stat st = Lstat(full);
        std::string what = kind + QStringLiteral(" %1:%2").arg(st.st_uid).arg(st.st_gid).toStdString();
        char names[4096];
        const ssize_t size = ::llistxattr(Native(full).constData(), names, sizeof names);
        QStringList attributes;
        for (ssize_t at = 0; at < size; at += ssize_t(std::strlen(names + at)) + 1) {
            char value[1024];
            const ssize_t n = ::lgetxattr(Native(full).constData(), names + at, value, sizeof value);
            attributes << QString(names + at) + "=" + QByteArray(value, int(std::max<ssize_t>(n, 0))).toHex();
        }
        attributes.sort();
        what += " [" + attributes.join(' ').toStdString() + "]";
        if (!S_ISDIR(st.st_mode) && st.st_nlink > 1) {
            const auto first = firstNames.emplace(st.st_ino, path).first;
            what += " same file as " + first->second;
        }
        items[path] = what;
    }
    return items;
}

} // namespace testsupport
