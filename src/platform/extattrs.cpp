/*
 * Copies extended attributes between two held items. Each descriptor becomes a Side, a set of four
 * callables that reach its attributes either through the descriptor itself or, for an
 * identity-only hold, through the process's /proc name for it. Copy walks the source's name list
 * and copies every ordinary attribute. It then treats the two POSIX access lists: each one the
 * source has is copied, and each one it lacks is removed from the target. Failed single reads and
 * writes are not reported.
 */
#include "platform/extattrs.h"

#include "platform/helditem.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/types.h>
#include <sys/xattr.h>

namespace platform {

namespace {

// Kept apart from other attributes: copied after them, and removed from the target when the source
// lacks them.
const char* const kAccessLists[] = {"system.posix_acl_access", "system.posix_acl_default"};

// One side of a copy: how its attributes are listed, read, written and
// removed.
struct Side {
    std::function<ssize_t(char*, size_t)> list;
    std::function<ssize_t(const char*, void*, size_t)> get;
    std::function<int(const char*, const void*, size_t)> set;
    std::function<int(const char*)> remove;
};

// The whole of what `fill` gives, retried while it grows meanwhile.
std::vector<char> ReadWhole(const std::function<ssize_t(char*, size_t)>& fill)
{
    std::vector<char> bytes;
    // The size query and the read are separate calls, so the value may grow between them; ERANGE
    // means it did and the loop asks again, up to four times, after which nothing is returned.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = fill(nullptr, 0);
        // Zero and an error both give an empty vector, so a caller must ask again to tell an empty
        // value from a failure.
        if (size <= 0)
            return {};
        bytes.resize(size_t(size));
        const ssize_t n = fill(bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.resize(size_t(n));
            return bytes;
        }
        if (errno != ERANGE)
            return {};
    }
    return {};
}

void CopyOne(const Side& from, const Side& to, const char* name)
{
    const std::vector<char> value = ReadWhole([&](char* data, size_t size) { return from.get(name, data, size); });
    // An empty value is a value too.
    if (value.empty() && from.get(name, nullptr, 0) != 0)
        return;
    // Reached for a non-empty value or a confirmed empty one; the result is ignored, so an
    // attribute the target refuses stays behind.
    to.set(name, value.data(), value.size());
}

void Copy(const Side& from, const Side& to)
{
    const std::vector<char> names = ReadWhole(from.list);
    bool hasList[2] = {false, false};
    for (size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        // The list is a run of NUL-terminated names; strnlen bounds each by the bytes left, so a
        // last name lacking its NUL ends at the buffer's end and the loop stops.
        const size_t length = ::strnlen(name, names.size() - at);
        at += length + 1;
        bool isList = false;
        for (int i = 0; i < 2; ++i) {
            const bool list = std::strcmp(name, kAccessLists[i]) == 0;
            hasList[i] = hasList[i] || list;
            isList = isList || list;
        }
        // Empty names, from two NULs in a row, are skipped; an access list is only noted here and
        // copied later.
        if (length > 0 && !isList)
            CopyOne(from, to, name);
    }
    // The access lists last: they may take from the owner the right to set
    // the others.
    for (int i = 0; i < 2; ++i) {
        if (hasList[i])
            CopyOne(from, to, kAccessLists[i]);
        else
            to.remove(kAccessLists[i]);
    }
}

Side OfDescriptor(int fd)
{
    // An identity-only hold is reached by path with the path-based calls; any other descriptor
    // uses the f-prefixed calls on itself.
    if (HeldForIdentityOnly(fd)) {
        // The process's own name of the descriptor leads to the item held
        // itself, a link included, and no further.
        const QByteArray path = OwnDescriptorPath(fd);
        return Side{[path](char* list, size_t size) { return ::listxattr(path.constData(), list, size); },
                    [path](const char* attr, void* value, size_t size) {
                        return ::getxattr(path.constData(), attr, value, size);
                    },
                    [path](const char* attr, const void* value, size_t size) {
                        return ::setxattr(path.constData(), attr, value, size, 0);
                    },
                    [path](const char* attr) { return ::removexattr(path.constData(), attr); }};
    }
    return Side{[fd](char* list, size_t size) { return ::flistxattr(fd, list, size); },
                [fd](const char* name, void* value, size_t size) { return ::fgetxattr(fd, name, value, size); },
                [fd](const char* name, const void* value, size_t size) {
                    return ::fsetxattr(fd, name, value, size, 0);
                },
                [fd](const char* name) { return ::fremovexattr(fd, name); }};
}

} // namespace

void CopyExtendedAttributes(int from, int to)
{
    // The callables capture the descriptors or their paths by value and close nothing, so both
    // descriptors stay the caller's.
    Copy(OfDescriptor(from), OfDescriptor(to));
}

void RemoveAccessLists(int fd)
{
    const Side side = OfDescriptor(fd);
    // Each removal's result is ignored, so a list that is not there is no failure.
    for (const char* list : kAccessLists)
        side.remove(list);
}

} // namespace platform
