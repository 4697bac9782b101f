#include "sites/RowReader.h"

#include "sites/CsvFields.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace Sites {

namespace {

// A read's worth of rows is looked up and written before the next read: large enough for few
// calls, small enough for the buffers to stay warm and the table's reads to go through its
// mapping (mesh/MeshTable.h).
constexpr std::size_t ChunkSize = std::size_t(1) << 20;

} // namespace

bool RowReader::ReadOnce() {
    if (FEnded)
        return false;
    if (FCapacity - FSize < ChunkSize) {
        const std::size_t capacity = std::max(FCapacity * 2, FSize + ChunkSize);
        auto data = std::make_unique_for_overwrite<char[]>(capacity);
        if (FSize > 0)
            std::memcpy(data.get(), FData.get(), FSize);
        FData = std::move(data);
        FCapacity = capacity;
    }
    while (true) {
        const ssize_t n = ::read(FFd, FData.get() + FSize, FCapacity - FSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            FSystemError = std::strerror(errno);
            FEnded = true;
            return false;
        }
        FSize += static_cast<std::size_t>(n);
        FEnded = n == 0;
        return !FEnded;
    }
}

bool RowReader::Read() {
    // Before the format is known, a whole first line: what the format is found from.
    do {
        if (!ReadOnce())
            return false;
    } while (!FFormatKnown && !std::memchr(FData.get(), '\n', FSize) && FSize < ChunkSize);
    return true;
}

bool RowReader::ReadAll() {
    while (ReadOnce()) {
    }
    return FSystemError.empty();
}

bool RowReader::FindFormat(const FormatChoice& choice, QString& error) {
    const std::string_view text(FData.get(), FSize);
    if (!DetectFormat(text, FEnded, choice, FFormat, error))
        return false;
    if (text.starts_with("\xEF\xBB\xBF"))
        FNext = 3;
    FFormatKnown = true;
    return true;
}

bool RowReader::Next(RowSpan& span) {
    const std::string_view text(FData.get(), FSize);
    if (FNext < FSize) {
        bool needMore = false;
        const std::size_t end = RowEnd(text, FNext, FFormat.Delimiter, FEnded, needMore);
        if (needMore)
            return false;
        std::size_t length = end - FNext;
        if (length > 0 && text[end - 1] == '\r')
            --length;
        span = {FNext, length, end < FSize};
        FNext = end + 1;
        return true;
    }
    return false;
}

void RowReader::Release() {
    const std::size_t kept = FSize - std::min(FNext, FSize);
    if (kept > 0)
        std::memmove(FData.get(), FData.get() + FNext, kept);
    FSize = kept;
    FNext = 0;
}

} // namespace Sites
