/*
 * Makes sparse table files for the tests, digests files and holds a lock from a second process,
 * with plain POSIX calls. The writer and the digest both lean on holes: unwritten ranges take no
 * disk and are skipped when hashing. The lock holder forks a child and uses two pipes: one byte
 * comes back to say whether the lock was taken, and closing the write end of the other lets the
 * child exit.
 */
#include "tests/mesh/TestTables.h"

#include <QCryptographicHash>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace TestTables {

bool WriteTable(const QString& path, std::int64_t size,
                const std::vector<std::pair<int, std::uint16_t>>& records) {
    const int fd =
        ::open(path.toLocal8Bit().constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Growing the empty file leaves a single hole, so only the blocks touched by the records below
    // take disk space.
    bool ok = ::ftruncate(fd, size) == 0;
    for (const auto& [code, value] : records) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xff),
                                        static_cast<unsigned char>(value >> 8)};
        // Code 533945252 is record 231745251 and goes to byte 463490502. After a failure the
        // remaining writes are skipped.
        ok = ok && ::pwrite(fd, bytes, 2, 2 * (std::int64_t(code) - 302200001)) == 2;
    }
    // The close comes first in the condition so that the descriptor is released even when a write
    // failed.
    return ::close(fd) == 0 && ok;
}

QByteArray FileDigest(const QString& path) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // Hashing the size tells apart two files that differ only in the length of a trailing hole.
    hash.addData(QByteArray::number(static_cast<qint64>(size)));
    std::vector<char> buffer(1 << 20);
    // SEEK_DATA fails with -1 when no data follows, which ends the loop, also for a file that is
    // one hole.
    for (off_t data = ::lseek(fd, 0, SEEK_DATA); data >= 0 && data < size;) {
        const off_t hole = ::lseek(fd, data, SEEK_HOLE);
        // The offset is hashed too, so the same bytes moved elsewhere give another digest.
        hash.addData(QByteArray::number(static_cast<qint64>(data)));
        for (off_t at = data; at < hole;) {
            const ssize_t got = ::pread(fd, buffer.data(),
                                        static_cast<std::size_t>(std::min<off_t>(
                                            hole - at, static_cast<off_t>(buffer.size()))),
                                        at);
            if (got <= 0) {
                ::close(fd);
                return {};
            }
            hash.addData(QByteArrayView(buffer.data(), got));
            at += got;
        }
        data = ::lseek(fd, hole, SEEK_DATA);
    }
    ::close(fd);
    return hash.result();
}

int OpenDescriptorCount() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(dir);
    return count - 1; // the directory's own descriptor
}

TLockHolder::TLockHolder(const QString& path) {
    // Converted before the fork, since the child must not allocate memory.
    const QByteArray native = path.toLocal8Bit();
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        return;
    if (::pipe2(release, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    FChild = ::fork();
    if (FChild == 0) {
        // Only async-signal-safe calls from here on.
        ::close(ready[0]);
        ::close(release[1]);
        const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        // LOCK_NB makes a lock held elsewhere answer 'n' instead of blocking the child, and the
        // parent with it.
        const char status = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &status, 1);
        char ignored;
        (void)!::read(release[0], &ignored, 1); // returns when the parent closes its end
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    FRelease = release[1];
    char status = 'n';
    if (FChild > 0 && ::read(ready[0], &status, 1) == 1)
        FHolding = status == 'y';
    ::close(ready[0]);
}

void TLockHolder::Release() {
    if (FRelease >= 0) {
        ::close(FRelease);
        FRelease = -1;
    }
    // Waiting for the child to end means its lock is gone when Release returns. Resetting the
    // members makes a second call, such as the destructor's, do nothing.
    if (FChild > 0) {
        int status = 0;
        ::waitpid(FChild, &status, 0);
        FChild = -1;
    }
    FHolding = false;
}

TLockHolder::~TLockHolder() {
    Release();
}

} // namespace TestTables
