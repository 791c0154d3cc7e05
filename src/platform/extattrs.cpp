#include "platform/extattrs.h"

#include "platform/helditem.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <sys/types.h>
#include <sys/xattr.h>

namespace platform {

namespace {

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
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = fill(nullptr, 0);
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

void Copy(const Side& from, const Side& to)
{
    const std::vector<char> names = ReadWhole(from.list);
    bool hasList[2] = {false, false};
    for (size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        const size_t length = ::strnlen(name, names.size() - at);
        at += length + 1;
        if (length == 0)
            continue;
        for (int i = 0; i < 2; ++i)
            hasList[i] = hasList[i] || std::strcmp(name, kAccessLists[i]) == 0;
        const std::vector<char> value
            = ReadWhole([&](char* data, size_t size) { return from.get(name, data, size); });
        // An empty value is a value too.
        if (value.empty() && from.get(name, nullptr, 0) != 0)
            continue;
        to.set(name, value.data(), value.size());
    }
    for (int i = 0; i < 2; ++i) {
        if (!hasList[i])
            to.remove(kAccessLists[i]);
    }
}

Side OfDescriptor(int fd)
{
    return Side{[fd](char* list, size_t size) { return ::flistxattr(fd, list, size); },
                [fd](const char* name, void* value, size_t size) { return ::fgetxattr(fd, name, value, size); },
                [fd](const char* name, const void* value, size_t size) {
                    return ::fsetxattr(fd, name, value, size, 0);
                },
                [fd](const char* name) { return ::fremovexattr(fd, name); }};
}

// `name` inside the held folder, reached through the folder's descriptor:
// only that one name is looked up, and a final link is not followed.
Side OfEntry(int folder, const QByteArray& name)
{
    const QByteArray path = OwnDescriptorPath(folder) + '/' + name;
    return Side{[path](char* list, size_t size) { return ::llistxattr(path.constData(), list, size); },
                [path](const char* attr, void* value, size_t size) {
                    return ::lgetxattr(path.constData(), attr, value, size);
                },
                [path](const char* attr, const void* value, size_t size) {
                    return ::lsetxattr(path.constData(), attr, value, size, 0);
                },
                [path](const char* attr) { return ::lremovexattr(path.constData(), attr); }};
}

} // namespace

void CopyExtendedAttributes(int from, int to)
{
    Copy(OfDescriptor(from), OfDescriptor(to));
}

void CopyExtendedAttributesAt(int fromFolder, const QByteArray& name, int toFolder, const QByteArray& toName)
{
    if (name.isEmpty() || name.contains('/') || toName.isEmpty() || toName.contains('/'))
        return;
    Copy(OfEntry(fromFolder, name), OfEntry(toFolder, toName));
}

} // namespace platform
