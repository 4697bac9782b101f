/*
 * Puts its own pread and pread64 in front of the C library's and decides for each call, by the
 * descriptor's device and inode, whether to fail with EIO or forward to the next definition.
 * FailReadsOf fills the shared atomics that both functions consult through Fails. Disarm clears
 * only the flag, so the count can still be read afterwards.
 */
#include "tests/reliability/ReadFaults.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> Armed{false};
std::atomic<dev_t> Device{0};
std::atomic<ino_t> Inode{0};
std::atomic<int> Failed{0};

bool Fails(int fd) {
    if (!Armed.load())
        return false;
    struct stat info {};
    return ::fstat(fd, &info) == 0 && info.st_dev == Device.load() && info.st_ino == Inode.load();
}

template <class Function> Function Next(const char* name) {
    // The next definition after this program's own: the C library's, or a sanitizer's in front
    // of it.
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

namespace ReadFaults {

bool FailReadsOf(const QString& path) {
    struct stat info {};
    if (::stat(path.toLocal8Bit().constData(), &info) != 0)
        return false;
    Device = info.st_dev;
    Inode = info.st_ino;
    Failed = 0;
    // Set last, so that a read that finds the flag newly set also sees the new device and inode.
    Armed = true;
    return true;
}

void Disarm() {
    Armed = false;
}

int FailedReads() {
    return Failed.load();
}

} // namespace ReadFaults

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    if (Fails(fd)) {
        ++Failed;
        errno = EIO;
        return -1;
    }
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return next(fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off64_t offset) {
    if (Fails(fd)) {
        ++Failed;
        errno = EIO;
        return -1;
    }
    static const auto next = Next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return next(fd, buffer, count, offset);
}
