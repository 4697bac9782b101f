#include "mesh/TableFile.h"

#include "rtl/SysUtils.h"
#include "rtl/SystemError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TolveraUnit {

TTableFile::TTableFile(const QString& path, TLocking locking, std::chrono::milliseconds lockWait)
    : FLocking(locking), FLockWait(lockWait), FFullPath(QFileInfo(path).absoluteFilePath()) {
    const QByteArray native = FFullPath.toLocal8Bit();
    // O_NONBLOCK: a FIFO put in the table's place must fail below, not hang the open.
    FHandle = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (FHandle < 0)
        throw EFOpenError(FFullPath, SysUtils::SystemErrorText(errno));

    struct stat info {};
    int failure = 0;
    QString description;
    if (::fstat(FHandle, &info) != 0) {
        failure = errno;
    } else if (S_ISDIR(info.st_mode)) {
        failure = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        failure = EINVAL;
        // Context "TableFile": the tools print these in the user's language; the window installs no
        // translator and shows them as they stand.
        description = QCoreApplication::translate("TableFile", "not a regular file");
    } else if ((failure = TakeLock(locking == TLocking::WholeLife ? std::chrono::milliseconds(0)
                                                                  : lockWait)) != 0) {
        if (failure == EWOULDBLOCK)
            description =
                QCoreApplication::translate("TableFile", "the file is in use by another process");
    } else if (locking == TLocking::PerRead) {
        ::flock(FHandle, LOCK_UN);
    }
    if (failure != 0) {
        ::close(FHandle);
        FHandle = -1;
        throw EFOpenError(FFullPath,
                          description.isEmpty() ? SysUtils::SystemErrorText(failure) : description);
    }
    FSize = static_cast<std::int64_t>(info.st_size);
    FChangeSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    FChangeNanoseconds = info.st_ctim.tv_nsec;
}

int TTableFile::TakeLock(std::chrono::milliseconds wait) const noexcept {
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    while (true) {
        if (::flock(FHandle, LOCK_EX | LOCK_NB) == 0)
            return 0;
        const int failure = errno;
        if (failure == EINTR)
            continue;
        if (failure != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUp)
            return failure;
        // The window holds the lock for one lookup, microseconds to milliseconds.
        ::usleep(2000);
    }
}

TTableFile::TReadLock::TReadLock(const TTableFile& file) noexcept : FFile(file) {
    FHeld = file.FLocking == TLocking::WholeLife || file.TakeLock(file.FLockWait) == 0;
}

TTableFile::TReadLock::~TReadLock() {
    if (FHeld && FFile.FLocking == TLocking::PerRead)
        ::flock(FFile.FHandle, LOCK_UN);
}

bool TTableFile::Unchanged() const noexcept {
    struct stat info {};
    if (::fstat(FHandle, &info) != 0)
        return false;
    // Cutting or writing the file moves its change time; so does a change of its permissions,
    // which only costs a needless fall back to positioned reads.
    return static_cast<std::int64_t>(info.st_size) == FSize &&
           static_cast<std::int64_t>(info.st_ctim.tv_sec) == FChangeSeconds &&
           info.st_ctim.tv_nsec == FChangeNanoseconds;
}

TTableFile::~TTableFile() {
    if (FHandle >= 0)
        ::close(FHandle); // closing releases the lock
}

int TTableFile::ReadAt(std::int64_t offset, unsigned char* buffer, int count) const noexcept {
    if (offset < 0 || count <= 0)
        return 0;
    int total = 0;
    while (total < count) {
        const ssize_t got = ::pread(FHandle, buffer + total, static_cast<size_t>(count - total),
                                    static_cast<off_t>(offset + total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += static_cast<int>(got);
    }
    return total;
}

} // namespace TolveraUnit
