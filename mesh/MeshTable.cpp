#include "mesh/MeshTable.h"

#include "mesh/FileHoles.h"
#include "mesh/TableFile.h"
#include "rtl/SideBySide.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>

namespace TolveraUnit {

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

// From this many codes in one call, positioned reads even where the file is mapped.
constexpr std::size_t LongCall = std::size_t(1) << 17;

// From this many codes in one call, the holes of the whole file are learned once (a few calls to
// the system for each stretch of data), and kept for later calls while the file is unchanged;
// a shorter call asks only for those it passes.
constexpr std::size_t HoleMapFrom = 4096;

// The pages of the mapping as a long call asks the system for them.
constexpr std::int64_t AskedPage = 4096;

// Whether the code has a record inside a file of this size, and where.
bool RecordOffset(int code, std::int64_t size, std::int64_t& offset) {
    if (!InTableRange(code))
        return false;
    offset = TableOffset(code);
    return offset + 2 <= size;
}

// The guarded mapped read running on this thread, if any.
thread_local sigjmp_buf* tMappedReadGuard = nullptr;
struct sigaction gPreviousBusAction {};

void OnBusError(int signal, siginfo_t* info, void* context) {
    if (sigjmp_buf* guard = tMappedReadGuard) {
        tMappedReadGuard = nullptr;
        siglongjmp(*guard, 1);
    }
    // Not one of ours: hand it on. With the default action put back, returning re-runs the
    // faulting instruction, which then ends the program as it would have without us.
    if (gPreviousBusAction.sa_flags & SA_SIGINFO) {
        if (gPreviousBusAction.sa_sigaction)
            gPreviousBusAction.sa_sigaction(signal, info, context);
    } else if (gPreviousBusAction.sa_handler == SIG_DFL ||
               gPreviousBusAction.sa_handler == SIG_IGN) {
        ::sigaction(SIGBUS, &gPreviousBusAction, nullptr);
    } else {
        gPreviousBusAction.sa_handler(signal);
    }
}

void InstallBusGuard() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        // SA_NODEFER: the jump out of the handler leaves SIGBUS unblocked without the cost of
        // saving and restoring the signal mask around every guarded read.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &gPreviousBusAction);
    });
}

} // namespace

TMeshTable::TMeshTable(const QString& path, TAccess access, std::chrono::milliseconds lockWait)
    : FFile(std::make_unique<TTableFile>(path, TTableFile::TLocking::PerRead, lockWait)) {
    const std::int64_t size = FFile->Size();
    if (size <= 0 || access != TAccess::Mapped)
        return;
    void* mapped =
        ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED, FFile->Handle(), 0);
    if (mapped == MAP_FAILED)
        return; // positioned reads instead
    // Lookups jump around the file: read nothing ahead of the page asked for.
    ::madvise(mapped, static_cast<size_t>(size), MADV_RANDOM);
    InstallBusGuard();
    FData = static_cast<const unsigned char*>(mapped);
}

TMeshTable::~TMeshTable() {
    DropMapping();
}

void TMeshTable::DropMapping() noexcept {
    if (FData)
        ::munmap(const_cast<unsigned char*>(FData), static_cast<size_t>(FFile->Size()));
    FData = nullptr;
    FHoleMap.reset();
}

const QString& TMeshTable::FullPath() const noexcept {
    return FFile->FullPath();
}

std::int64_t TMeshTable::Size() const noexcept {
    return FFile->Size();
}

bool TMeshTable::Record(int code, std::uint16_t& record) noexcept {
    bool found = false;
    Records(&code, 1, &record, &found);
    return found;
}

bool TMeshTable::Records(const int* codes, std::size_t count, std::uint16_t* records,
                         bool* found) noexcept {
    const TTableFile::TReadLock lock(*FFile);
    if (!lock.Held()) {
        std::fill(found, found + count, false);
        return false;
    }
    // A long run of ascending codes covers much of the file: read in large pieces, its pages are
    // copied once, which costs less than the first touch of each page through the mapping (a
    // page fault apiece, dear on a virtual machine).
    if (FData && count < LongCall) {
        if (!FHoleMap && count >= HoleMapFrom) {
            try {
                const auto words = static_cast<std::size_t>(FFile->Size() / AskedPage / 64 + 1);
                FAskedPages = std::make_unique<std::atomic<std::uint64_t>[]>(words);
                FHoleMap = std::make_unique<THoleMap>(FFile->Handle(), FFile->Size());
            } catch (...) {
                // No memory for it: each part asks for the holes it passes.
            }
        }
        if (ReadMapped(codes, count, records, found) && FFile->Unchanged())
            return true;
        // Cut or rewritten under us: from now on read what the file holds now.
        DropMapping();
    }
    ReadRuns(codes, count, records, found);
    return true;
}

namespace {

// Reads records[0..count) of a mapped file of this size under the SIGBUS guard, zero for those
// the holes say lie in a hole; false when a read raised SIGBUS (a file cut while mapped).
template <class Holes>
bool ReadGuarded(const unsigned char* data, std::int64_t size, Holes& holes, const int* codes,
                 std::size_t count, std::uint16_t* records, bool* found) noexcept {
    sigjmp_buf guard;
    if (sigsetjmp(guard, 0) != 0)
        return false;
    tMappedReadGuard = &guard;
    // Keep the compiler from moving the mapped reads out of the guarded stretch.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t offset = 0;
        found[i] = RecordOffset(codes[i], size, offset);
        if (found[i])
            records[i] = holes.InHole(offset, 2) ? 0 : RecordValue(data + offset);
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    tMappedReadGuard = nullptr;
    return true;
}

// Asks the system to read the pages of the records that lie in data (POSIX_FADV_WILLNEED), each
// page once per table, neighbouring pages together, without waiting: the mapped reads then wait
// on many reads in flight rather than on one page fault's read after another. (The holes' pages
// are never read, and asking for all pages, or letting the kernel read around each fault, made a
// cold table slower.)
void AskForPages(int handle, std::int64_t size, const THoleMap& map,
                 std::atomic<std::uint64_t>* asked, const int* codes, std::size_t count) noexcept {
    THoleMap::TReader holes(map);
    std::int64_t from = 0, end = 0;
    const auto ask = [&] {
        if (end > from)
            ::posix_fadvise(handle, static_cast<off_t>(from), static_cast<off_t>(end - from),
                            POSIX_FADV_WILLNEED);
    };
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t offset = 0;
        if (!RecordOffset(codes[i], size, offset) || holes.InHole(offset, 2))
            continue;
        const std::int64_t page = offset / AskedPage;
        const std::uint64_t bit = std::uint64_t(1) << (page % 64);
        std::atomic<std::uint64_t>& word = asked[page / 64];
        if ((word.load(std::memory_order_relaxed) & bit) ||
            (word.fetch_or(bit, std::memory_order_relaxed) & bit))
            continue;
        if (page * AskedPage != end) {
            ask();
            from = page * AskedPage;
        }
        end = page * AskedPage + AskedPage;
    }
    ask();
}

} // namespace

// The first touch of each page of the mapping is a page fault (on a cold table, a read of the
// disk), and each record a cache miss: a long call reads in parts side by side, each over its own
// stretch of the (sorted) codes, so that the faults and the misses overlap. Records in the file's
// holes are zero without a touch.
bool TMeshTable::ReadMapped(const int* codes, std::size_t count, std::uint16_t* records,
                            bool* found) noexcept {
    const auto part = [&](std::size_t first, std::size_t end) {
        if (FHoleMap) {
            AskForPages(FFile->Handle(), FFile->Size(), *FHoleMap, FAskedPages.get(), codes + first,
                        end - first);
            THoleMap::TReader holes(*FHoleMap);
            return ReadGuarded(FData, FFile->Size(), holes, codes + first, end - first,
                               records + first, found + first);
        }
        TFileHoles holes(FFile->Handle());
        return ReadGuarded(FData, FFile->Size(), holes, codes + first, end - first, records + first,
                           found + first);
    };
    std::atomic<bool> read = true;
    try {
        SideBySide::Run(count, SideBySide::Parts(),
                        [&](std::size_t, std::size_t first, std::size_t end) {
                            if (!part(first, end))
                                read = false;
                        });
    } catch (...) {
        // No memory to start the parts: one part, here.
        return part(0, count);
    }
    return read;
}

void TMeshTable::ReadRuns(const int* codes, std::size_t count, std::uint16_t* records,
                          bool* found) {
    const std::int64_t size = FFile->Size();
    TFileHoles holes(FFile->Handle());
    std::size_t i = 0;
    while (i < count) {
        std::int64_t first = 0;
        if (!RecordOffset(codes[i], size, first)) {
            found[i++] = false;
            continue;
        }
        if (holes.InHole(first, 2)) {
            found[i] = true;
            records[i++] = 0;
            continue;
        }
        // A run of records to read at once ends before a record in a hole, which needs no read.
        std::int64_t end = first + 2;
        std::size_t j = i + 1;
        for (std::int64_t next = 0; j < count && RecordOffset(codes[j], size, next); ++j) {
            if (next < first || next - end > MergeGap || next + 2 - first > MaxRun ||
                holes.InHole(next, 2))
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
                records[i] = RecordValue(FBuffer.data() + at);
        }
    }
}

} // namespace TolveraUnit
