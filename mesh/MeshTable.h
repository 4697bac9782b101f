#pragma once
// The local amplification table 500Mesh.dat: its layout, a record's text, and the reader that
// holds it open for batch work (the window's own lookup step is GetMeshArv.h).
//
// The table is a flat array of unsigned 16-bit little-endian records without a header, the
// factor x 10000. The record of half-mesh code N lies at byte offset 2 x (N - 302200001); codes
// outside 302200001..695400001 have no record. Most numbers in that range are no square's code;
// whatever record a computed code selects is read without judging its content.

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace TolveraUnit {

inline constexpr int FirstTableCode = 302200001;
inline constexpr int LastTableCode = 695400001;
inline constexpr std::int64_t FullTableSize = 2 * std::int64_t(LastTableCode - FirstTableCode + 1);
inline constexpr char TableFileName[] = "500Mesh.dat";

inline constexpr bool InTableRange(int code) {
    return code >= FirstTableCode && code <= LastTableCode;
}

// Byte offset of an in-range code's record: formed in 32 bits (at most 786400000), then widened.
inline constexpr std::int64_t TableOffset(int code) {
    return static_cast<std::int64_t>(2 * (code - FirstTableCode));
}

// A record from its two bytes as the file holds them.
inline constexpr std::uint16_t RecordValue(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A record as the window shows it: value / 10000 in extended precision, "%1.4f" with the
// user's decimal separator.
QString FactorText(std::uint16_t record);

// The same text with "." whatever the locale, for files; returns its length (at most 6).
int FactorDigits(std::uint16_t record, char out[6]) noexcept;

class TTableFile;
class THoleMap;

// The table held open for many reads, for batch work. The file is memory-mapped read-only, never
// read whole: only the pages of the records asked for are touched, and not even those where the
// record lies in one of the file's holes (FileHoles.h), which reads as zero. Where the file cannot
// be mapped, and for calls with very many codes (which cover much of the file in order), records
// are read with positioned reads, a run of nearby records at once.
//
// The table's lock is held only while a call reads (TTableFile::TLocking::PerRead): between the
// calls of a long batch the window's lookups run as usual. A call waits up to the lock wait while
// a lookup holds the lock.
//
// The lock is advisory, so another program can still cut or rewrite the file while it is mapped.
// A mapped read beyond the new end either raises SIGBUS or sees zeros the file never held; so a
// mapped read runs under a SIGBUS guard, every call checks afterwards that the file is unchanged,
// and either way the table drops its mapping (and what it learned of the holes) and reads that
// call's records (and all later ones) with positioned reads, which find nothing beyond the end.
class TMeshTable {
public:
    enum class TAccess { Mapped, PositionedReads };

    // A few seconds: the window holds the lock for one lookup, far less.
    static constexpr std::chrono::milliseconds DefaultLockWait{3000};

    // Raises EFOpenError as the window's lookup does (also when another process holds the lock
    // for longer than the lock wait). PositionedReads skips the mapping (it is what happens anyway
    // when the file cannot be mapped).
    explicit TMeshTable(const QString& path, TAccess access = TAccess::Mapped,
                        std::chrono::milliseconds lockWait = DefaultLockWait);
    ~TMeshTable();
    TMeshTable(const TMeshTable&) = delete;
    TMeshTable& operator=(const TMeshTable&) = delete;

    // The record of a code; false for a code outside the range, for a record that lies (wholly
    // or partly) beyond the end of a short file, and when the lock could not be had.
    bool Record(int code, std::uint16_t& record) noexcept;

    // Record for codes[0..count), best in ascending order (neighbouring records then share
    // pages): found[i] and records[i]. False (nothing found) when another process held the lock
    // for longer than the lock wait.
    bool Records(const int* codes, std::size_t count, std::uint16_t* records, bool* found) noexcept;

    const QString& FullPath() const noexcept;
    // The file's size when it was opened.
    std::int64_t Size() const noexcept;

private:
    void ReadRuns(const int* codes, std::size_t count, std::uint16_t* records, bool* found);
    // False when a read of the mapping raised SIGBUS.
    bool ReadMapped(const int* codes, std::size_t count, std::uint16_t* records,
                    bool* found) noexcept;
    void DropMapping() noexcept;

    std::unique_ptr<TTableFile> FFile;
    const unsigned char* FData = nullptr;
    // The holes of the mapped file, learned by the first long call; dropped with the mapping.
    std::unique_ptr<THoleMap> FHoleMap;
    // With the map: a bit for each page whose reading was asked for.
    std::unique_ptr<std::atomic<std::uint64_t>[]> FAskedPages;
    std::vector<unsigned char> FBuffer;
};

} // namespace TolveraUnit
