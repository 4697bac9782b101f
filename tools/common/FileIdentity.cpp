/*
 * Reduces what stat or fstat reports to a device and inode pair, so that a path and an open
 * descriptor can be compared as files.
 */
#include "tools/common/FileIdentity.h"

#include <sys/stat.h>

namespace ToolCommon {

namespace {

FileIdentity FromStat(const struct stat& info) {
    FileIdentity identity;
    identity.Device = info.st_dev;
    identity.Inode = info.st_ino;
    identity.Known = S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode);
    return identity;
}

} // namespace

FileIdentity IdentityOf(const std::string& path) {
    struct stat info {};
    // A failed call gives the default identity, which equals nothing, not even itself.
    return ::stat(path.c_str(), &info) == 0 ? FromStat(info) : FileIdentity{};
}

FileIdentity IdentityOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? FromStat(info) : FileIdentity{};
}

} // namespace ToolCommon
