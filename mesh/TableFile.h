#pragma once
// One open of the local table file: read-only and exclusive for as long as the object lives.
//
// Exclusivity is an advisory lock (flock, exclusive, without waiting) that every lookup of this
// program takes, so a second lookup running at the same moment fails its open instead of
// reading under another.

#include <QString>
#include <cstdint>

namespace TolveraUnit {

class TTableFile {
public:
    // Opens and locks the file; raises EFOpenError naming the full path and the system's
    // description of the failure (missing, unreadable, not a regular file, held by another lookup).
    explicit TTableFile(const QString& path);
    ~TTableFile();
    TTableFile(const TTableFile&) = delete;
    TTableFile& operator=(const TTableFile&) = delete;

    // Reads up to count bytes at an absolute offset; returns the number read, 0 at or beyond the
    // end and on a read error. Never raises.
    int ReadAt(std::int64_t offset, unsigned char* buffer, int count) const noexcept;

    // The file's size when it was opened.
    std::int64_t Size() const noexcept { return FSize; }

    // Whether the file still has the size and change time it had when it was opened. The lock is
    // advisory, so another program may still cut or rewrite the file; what was read from a
    // mapping of it is then not to be trusted. False also when the file cannot be examined.
    bool Unchanged() const noexcept;
    int Handle() const noexcept { return FHandle; }
    const QString& FullPath() const noexcept { return FFullPath; }

private:
    int FHandle = -1;
    std::int64_t FSize = 0;
    std::int64_t FChangeSeconds = 0;
    long FChangeNanoseconds = 0;
    QString FFullPath;
};

} // namespace TolveraUnit
