#include "sites/RowReader.h"

#include "sites/CsvFields.h"

#include <QCoreApplication>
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
        const char* start = FData.get() + FSize;
        FSize += static_cast<std::size_t>(n);
        FEnded = n == 0;
        if (const void* lineFeed = ::memrchr(start, '\n', static_cast<std::size_t>(n)))
            FLineStart =
                static_cast<std::size_t>(static_cast<const char*>(lineFeed) + 1 - FData.get());
        if (FSize - FLineStart > MaxRowBytes) {
            FTooLong = true;
            FEnded = true;
        }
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
    return FSystemError.empty() && !FTooLong;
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
        // Past a line too long, the input did not end: what is left is no whole row.
        const std::size_t end =
            RowEnd(text, FNext, FFormat.Delimiter, FEnded && !FTooLong, needMore);
        if (needMore) {
            if (FSize - FNext > MaxRowBytes) {
                FTooLong = true;
                FEnded = true;
            }
            return false;
        }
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
    FLineStart -= std::min(FNext, FLineStart);
    FNext = 0;
}

QString RowReader::Failure() const {
    if (!FSystemError.empty())
        return QString::fromLocal8Bit(FSystemError.c_str());
    if (FTooLong)
        return QCoreApplication::translate(
                   "tolvera-lookup",
                   "a line or row longer than %1 bytes, which no site list has: nothing from "
                   "there on was read")
            .arg(MaxRowBytes);
    return QString();
}

} // namespace Sites
