#pragma once
// One open of the local table file: read-only, and exclusive while it is read.
//
// Exclusivity is an advisory lock (flock, exclusive) that every lookup of this program takes.
// The window's lookup holds it for as long as the object lives and does not wait for it, so a
// second lookup running at the same moment fails its open instead of reading under another.
// A batch (the command-line tools) keeps the file open for a whole run but holds the lock only
// while it reads, waiting a little for it when a lookup holds it: the window is never locked out
// for longer than one of the batch's reads.

#include <QString>
#include <chrono>
#include <cstdint>

namespace TolveraUnit {

class TTableFile {
public:
    enum class TLocking {
        WholeLife, // locked from the open on, without waiting (the window's lookup)
        PerRead,   // locked by ReadLock only, waiting up to the lock wait for it
    };

    // Opens and locks the file; raises EFOpenError naming the full path and the system's
    // description of the failure (missing, unreadable, not a regular file, held by another lookup).
    // PerRead takes the lock once to see that it can be had (within lockWait), then lets it go.
    explicit TTableFile(const QString& path, TLocking locking = TLocking::WholeLife,
                        std::chrono::milliseconds lockWait = std::chrono::milliseconds(0));
    ~TTableFile();
    TTableFile(const TTableFile&) = delete;
    TTableFile& operator=(const TTableFile&) = delete;

    // Reads up to count bytes at an absolute offset; returns the number read, 0 at or beyond the
    // end and on a read error. Never raises.
    int ReadAt(std::int64_t offset, unsigned char* buffer, int count) const noexcept;

    // PerRead: the lock for one read, taken (waiting up to the lock wait while another lookup holds
    // it) and let go when the object ends. Held() is false when the wait ran out.
    class TReadLock {
    public:
        explicit TReadLock(const TTableFile& file) noexcept;
        ~TReadLock();
        TReadLock(const TReadLock&) = delete;
        TReadLock& operator=(const TReadLock&) = delete;
        bool Held() const noexcept { return FHeld; }

    private:
        const TTableFile& FFile;
        bool FHeld = false;
    };

    // The file's size when it was opened.
    std::int64_t Size() const noexcept { return FSize; }

    // Whether the file still has the size and change time it had when it was opened. The lock is
    // advisory, so another program may still cut or rewrite the file; what was read from a
    // mapping of it is then not to be trusted. False also when the file cannot be examined.
    bool Unchanged() const noexcept;
    int Handle() const noexcept { return FHandle; }
    const QString& FullPath() const noexcept { return FFullPath; }

private:
    // flock with the wait: 0, or the error (EWOULDBLOCK when another holds the lock throughout).
    int TakeLock(std::chrono::milliseconds wait) const noexcept;

    int FHandle = -1;
    TLocking FLocking;
    std::chrono::milliseconds FLockWait;
    std::int64_t FSize = 0;
    std::int64_t FChangeSeconds = 0;
    long FChangeNanoseconds = 0;
    QString FFullPath;
};

} // namespace TolveraUnit
