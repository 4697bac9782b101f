#include "mesh/MeshTable.h"

#include "mesh/MeshCode.h"
#include "mesh/TableFile.h"
#include "toolkit/rtl/SysUtils.h"

#include <algorithm>
#include <sys/mman.h>

namespace TolveraUnit {

namespace {

std::uint16_t LittleEndian16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

} // namespace

QString FactorText(std::uint16_t record) {
    return SysUtils::FormatFixed(static_cast<long double>(record) / 10000.0L, 4);
}

// value / 10000 lies within 2^-64 (relative) of the exact quotient, far inside the 0.00005 that
// "%1.4f" rounds away, so its four decimals are exactly the record's last four decimal digits.
int FactorDigits(std::uint16_t record, char out[6]) noexcept {
    const unsigned whole = record / 10000u;
    unsigned fraction = record % 10000u;
    out[0] = static_cast<char>('0' + whole);
    out[1] = '.';
    for (int i = 5; i >= 2; --i) {
        out[i] = static_cast<char>('0' + fraction % 10u);
        fraction /= 10u;
    }
    return 6;
}

namespace {

// Without a mapping: one read costs about as much as copying a few kilobytes more, so records
// closer together than this share a read; a read never spans more than the buffer.
constexpr std::int64_t MergeGap = 8 << 10;
constexpr std::int64_t MaxRun = 256 << 10;

// Whether the code has a record inside a file of this size, and where.
bool RecordOffset(int code, std::int64_t size, std::int64_t& offset) {
    if (!InTableRange(code))
        return false;
    offset = TableOffset(code);
    return offset + 2 <= size;
}

} // namespace

TMeshTable::TMeshTable(const QString& path, TAccess access)
    : FFile(std::make_unique<TTableFile>(path)) {
    const std::int64_t size = FFile->Size();
    if (size <= 0 || access != TAccess::Mapped)
        return;
    void* mapped =
        ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, FFile->Handle(), 0);
    if (mapped == MAP_FAILED)
        return; // positioned reads instead
    // Lookups jump around the file: read nothing ahead of the page asked for.
    ::madvise(mapped, static_cast<size_t>(size), MADV_RANDOM);
    FData = static_cast<const unsigned char*>(mapped);
}

TMeshTable::~TMeshTable() {
    if (FData)
        ::munmap(const_cast<unsigned char*>(FData), static_cast<size_t>(FFile->Size()));
}

const QString& TMeshTable::FullPath() const noexcept {
    return FFile->FullPath();
}

bool TMeshTable::Record(int code, std::uint16_t& record) noexcept {
    bool found = false;
    Records(&code, 1, &record, &found);
    return found;
}

void TMeshTable::Records(const int* codes, std::size_t count, std::uint16_t* records,
                         bool* found) noexcept {
    if (!FData) {
        ReadRuns(codes, count, records, found);
        return;
    }
    const std::int64_t size = FFile->Size();
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t offset = 0;
        found[i] = RecordOffset(codes[i], size, offset);
        if (found[i])
            records[i] = LittleEndian16(FData + offset);
    }
}

void TMeshTable::ReadRuns(const int* codes, std::size_t count, std::uint16_t* records,
                          bool* found) {
    const std::int64_t size = FFile->Size();
    std::size_t i = 0;
    while (i < count) {
        std::int64_t first = 0;
        if (!RecordOffset(codes[i], size, first)) {
            found[i++] = false;
            continue;
        }
        std::int64_t end = first + 2;
        std::size_t j = i + 1;
        for (std::int64_t next = 0; j < count && RecordOffset(codes[j], size, next); ++j) {
            if (next < first || next - end > MergeGap || next + 2 - first > MaxRun)
                break;
            end = std::max(end, next + 2);
        }
        int got = 0;
        try {
            if (FBuffer.size() < static_cast<std::size_t>(MaxRun))
                FBuffer.resize(static_cast<std::size_t>(MaxRun));
            got = FFile->ReadAt(first, FBuffer.data(), static_cast<int>(end - first));
        } catch (...) {
            // No memory for the buffer: the run's records are not found.
        }
        for (; i < j; ++i) {
            const std::int64_t at = TableOffset(codes[i]) - first;
            found[i] = at + 2 <= got;
            if (found[i])
                records[i] = LittleEndian16(FBuffer.data() + at);
        }
    }
}

void GetMeshArvCore(const QString& TablePath, const QString& LatText, const QString& LonText,
                    const std::function<void(const QString&)>& SetMeshCode,
                    const std::function<void(const QString&)>& SetFactor) {
    const TTableFile file(TablePath);
    try {
        TLatLon position{};
        position.Lat = SysUtils::StoreFloat32(SysUtils::StrToFloat(LatText));
        position.Lon = SysUtils::StoreFloat32(SysUtils::StrToFloat(LonText));
        TLatLon tokyo{};
        WgsToTokyo(position, tokyo);
        const QString code = HalfMeshCode(tokyo.Lat, tokyo.Lon);
        SetMeshCode(code);
        const int number = SysUtils::StrToInt(code);
        if (!InTableRange(number)) {
            SetFactor(QString());
            return;
        }
        unsigned char bytes[2];
        // A record beyond the end of a short table: the box stays empty rather than showing
        // bytes that were never read.
        if (file.ReadAt(TableOffset(number), bytes, 2) < 2) {
            SetFactor(QString());
            return;
        }
        SetFactor(FactorText(LittleEndian16(bytes)));
    } catch (...) {
        // Every error after the open is swallowed without a message; `file` closes on return.
    }
}

} // namespace TolveraUnit
