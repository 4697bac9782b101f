#include "mesh/FileHoles.h"

#include "rtl/SideBySide.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace TolveraUnit {

void TFileHoles::Learn(std::int64_t offset) noexcept {
    FFrom = offset;
    FDataFrom = offset;
    FDataEnd = std::numeric_limits<std::int64_t>::max();
    const off_t data = ::lseek(FHandle, static_cast<off_t>(offset), SEEK_DATA);
    if (data < 0) {
        // ENXIO: nothing but hole from here to the end (or the offset at or beyond the end).
        // Any other failure: the file system cannot tell; the reads see what is there.
        struct stat info {};
        if (errno == ENXIO && ::fstat(FHandle, &info) == 0)
            FDataFrom = std::max<std::int64_t>(offset, info.st_size);
        return;
    }
    FDataFrom = data;
    const off_t hole = ::lseek(FHandle, data, SEEK_HOLE);
    if (hole > data)
        FDataEnd = hole;
}

namespace {

// Blocks of the file a part of the learning walks at least: a few calls each.
constexpr std::int64_t WalkBlock = 4096;

} // namespace

THoleMap::THoleMap(int handle, std::int64_t size) {
    const std::size_t blocks = static_cast<std::size_t>((size + WalkBlock - 1) / WalkBlock);
    std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> parts(SideBySide::Parts());
    std::atomic<bool> known = true;
    // Each part walks its own stretch of the file; a data stretch across two parts' border comes
    // out as two, which reads the same.
    SideBySide::Run(blocks, parts.size(),
                    [&](std::size_t part, std::size_t first, std::size_t end) {
                        const std::int64_t from = std::int64_t(first) * WalkBlock;
                        const std::int64_t to = std::min(size, std::int64_t(end) * WalkBlock);
                        for (std::int64_t at = from; at < to;) {
                            const off_t data = ::lseek(handle, static_cast<off_t>(at), SEEK_DATA);
                            if (data < 0) {
                                if (errno != ENXIO) // ENXIO: only hole beyond
                                    known = false;
                                return;
                            }
                            if (data >= to)
                                return;
                            const off_t hole = ::lseek(handle, data, SEEK_HOLE);
                            if (hole <= data) {
                                known = false;
                                return;
                            }
                            parts[part].emplace_back(data, std::min<std::int64_t>(hole, to));
                            at = hole;
                        }
                    });
    if (!known)
        return;
    for (const auto& stretches : parts)
        FData.insert(FData.end(), stretches.begin(), stretches.end());
    FKnown = true;
    FSize = size;
}

bool THoleMap::TReader::InHole(std::int64_t offset, std::int64_t length) noexcept {
    if (!FMap.FKnown)
        return false;
    const auto& data = FMap.FData;
    // Far ahead of where the reads were, or behind them: look it up.
    constexpr std::size_t Steps = 8;
    if ((FNext > 0 && offset < data[FNext - 1].second) ||
        (FNext + Steps < data.size() && data[FNext + Steps].second <= offset)) {
        FNext = static_cast<std::size_t>(std::upper_bound(data.begin(), data.end(), offset,
                                                          [](std::int64_t at, const auto& stretch) {
                                                              return at < stretch.second;
                                                          }) -
                                         data.begin());
    }
    while (FNext < data.size() && data[FNext].second <= offset)
        ++FNext;
    return offset + length <= (FNext == data.size() ? FMap.FSize : data[FNext].first);
}

} // namespace TolveraUnit
