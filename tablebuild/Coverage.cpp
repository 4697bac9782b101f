/*
 * Counts the non-zero 16-bit records of a table file, stepping from one data region to the next
 * with SEEK_DATA so that a sparse file is not read in full. ReadCoverage turns each record's
 * offset back into its code and lets IsHalfSquareCode decide which total it adds to.
 */
#include "tablebuild/Coverage.h"

#include "mesh/MeshTable.h"
#include "rtl/ToolText.h"

#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace TableBuild {

// 533945263 splits into primary square 5339, secondary 4 and 5, tertiary 2 and 6, half 3, and
// passes; 533948263 fails on its secondary digit 8.
bool IsHalfSquareCode(int code) {
    // The tertiary digits take any value 0-9.
    const int half = code % 10;
    const int secondaryLon = code / 1000 % 10;
    const int secondaryLat = code / 10000 % 10;
    return code >= 0 && half >= 1 && half <= 4 && secondaryLon <= 7 && secondaryLat <= 7;
}

bool ReadCoverage(const TolveraUnit::TTableFile& file, TCoverage& coverage, QString& error) {
    coverage = TCoverage{};
    coverage.Size = file.Size();
    const std::int64_t end = std::min(file.Size(), TolveraUnit::FullTableSize);
    std::vector<unsigned char> buffer(1 << 20);
    std::int64_t offset = 0;
    while (offset + 1 < end) {
        // Holes read as zeros: skip to the next data region. A file system that cannot tell
        // (lseek fails otherwise) is read through.
        const off_t data = ::lseek(file.Handle(), static_cast<off_t>(offset), SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break; // only a hole remains
        std::int64_t from = data < 0 ? offset : static_cast<std::int64_t>(data);
        from &= ~std::int64_t(1); // record aligned
        if (from + 1 >= end)
            break;
        const int count = static_cast<int>(std::min<std::int64_t>(
            static_cast<std::int64_t>(buffer.size()), (end - from) & ~std::int64_t(1)));
        const int got = file.ReadAt(from, buffer.data(), count);
        if (got < 2) {
            error = QCoreApplication::translate("tolvera-mktable", "cannot read %1: %2")
                        .arg(file.FullPath(), ToolText::SystemText(errno));
            return false;
        }
        for (int i = 0; i + 1 < got; i += 2) {
            const unsigned value = buffer[i] | unsigned(buffer[i + 1]) << 8;
            if (value == 0)
                continue;
            // Each record takes two bytes, so the record at offset 2000 has the code
            // FirstTableCode + 1000.
            const int code = TolveraUnit::FirstTableCode + static_cast<int>((from + i) / 2);
            if (IsHalfSquareCode(code)) {
                ++coverage.Set;
                ++coverage.PerPrimary[code / 100000];
            } else {
                ++coverage.SetElsewhere;
            }
        }
        // Moves on by whole records: after an odd count, say 4097, the last byte is read again
        // together with its other half.
        offset = from + (got & ~1);
    }
    return true;
}

} // namespace TableBuild
