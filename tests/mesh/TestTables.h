#pragma once
// Tables made by the tests: sparse files (a full-size table costs no disk until a record is
// written), a few records set, and a child process that holds a table locked.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace TestTables {

// A file of `size` bytes, all zero but for the given records (code, value), little-endian at
// 2 x (code - 302200001). Returns false when the file cannot be made.
bool WriteTable(const QString& path, std::int64_t size,
                const std::vector<std::pair<int, std::uint16_t>>& records);

// What a file holds, as a digest to compare before and after: its size and the bytes of every
// region that holds data (holes read as zero and take no time, so a full-size sparse table is
// digested in milliseconds). Empty when the file cannot be read.
QByteArray FileDigest(const QString& path);

// The number of open file descriptors of this process.
int OpenDescriptorCount();

// A child process that opens the file and holds an exclusive lock on it until Release.
class TLockHolder {
public:
    explicit TLockHolder(const QString& path);
    ~TLockHolder();
    TLockHolder(const TLockHolder&) = delete;
    TLockHolder& operator=(const TLockHolder&) = delete;

    // True once the child holds the lock.
    bool Holding() const { return FHolding; }
    void Release();

private:
    pid_t FChild = -1;
    int FRelease = -1; // closing it lets the child exit
    bool FHolding = false;
};

} // namespace TestTables
