#pragma once
// Which files a path and a descriptor stand for, so that a tool never writes over a file it
// reads: the table in use, a site list, an open-data file, its own standard input. Compared by
// device and inode, so that a symbolic link, a hard link, /proc/self/fd/N and the same file by
// another name are all found out.

#include <string>
#include <sys/types.h>

namespace ToolCommon {

struct FileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool Known = false; // false: nothing there (yet), or nothing that can be written over

    bool operator==(const FileIdentity& other) const {
        return Known && other.Known && Device == other.Device && Inode == other.Inode;
    }
};

// The file a path names, symbolic links followed. Only regular files and pipes count: writing
// to a terminal or /dev/null while reading another one harms nothing, while writing into a file
// or pipe one reads makes the tool read what it wrote.
FileIdentity IdentityOf(const std::string& path);
// The same for an open descriptor (standard input, say).
FileIdentity IdentityOf(int fd);

} // namespace ToolCommon
