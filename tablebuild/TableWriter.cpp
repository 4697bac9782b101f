/*
 * Builds the table in a temporary file beside the target and renames it over the target at the
 * end, so a build that fails leaves the old table in place. WriteTable takes the primary squares
 * one at a time: PrimaryRecords fills a buffer with a square's records, then WritePrimary lays
 * them out as bytes and writes blocks that are not all zero. Both buffers are reused for the next
 * square. The closing steps depend on their order: permissions and stamp while the file is open,
 * then fsync, close, rename and an fsync of the folder.
 */
#include "tablebuild/TableWriter.h"

#include "mesh/MeshTable.h"
#include "rtl/ToolText.h"
#include "tablebuild/TableStamp.h"

#include <QCoreApplication>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace TableBuild {

namespace {

using TolveraUnit::FirstTableCode;
using TolveraUnit::FullTableSize;
using TolveraUnit::LastTableCode;

// The unit in which the file is either written or left as a hole.
constexpr std::int64_t BlockSize = 4096;

const char* const CannotWrite = QT_TRANSLATE_NOOP("tolvera-mktable", "cannot write %1");

// Reads errno, so it has to run before any clean-up call that could change it.
QString SystemError(const QString& what) {
    return QStringLiteral("%1: %2").arg(what, ToolText::SystemText(errno));
}

// source is looked up at run time, so callers mark the literal with QT_TRANSLATE_NOOP under the
// same context; %1 in it takes the path.
QString Text(const char* source, const std::string& path) {
    return QCoreApplication::translate("tolvera-mktable", source).arg(ToolText::PathText(path));
}

// pwrite may store fewer bytes than asked, so the loop moves on by what was done and repeats after
// a signal. A result of 0 counts as failure, since retrying it could loop for ever.
bool WriteAll(int file, const unsigned char* data, std::size_t size, std::int64_t offset) {
    while (size > 0) {
        const ssize_t done = ::pwrite(file, data, size, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= static_cast<std::size_t>(done);
        offset += done;
    }
    return true;
}

// The primary squares whose cells the half squares of one primary square can reach: the datum
// shift is a few hundred metres, so only the neighbours.
bool AnyDataNear(const TCellValues& values, int primaryLat, int primaryLon) {
    for (int dLat = -1; dLat <= 1; ++dLat)
        for (int dLon = -1; dLon <= 1; ++dLon)
            if (values.HasPrimary(primaryLat + dLat, primaryLon + dLon))
                return true;
    return false;
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened as
// a folder name.
std::string Directory(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes the blocks of one primary square's codes that hold a non-zero record.
bool WritePrimary(int file, int primary, const std::uint16_t* records,
                  std::vector<unsigned char>& window, long long& written) {
    // records is indexed by code - base, the same base that PrimaryRecords uses; the two must stay
    // in step.
    const int base = primary * CodesPerPrimary;
    const int first = std::max(base + 1, FirstTableCode);
    const int last = std::min(base + 77994, LastTableCode); // the highest half-square digits
    if (first > last)
        return true;
    // The window starts and ends on block boundaries of the file, unless the file's end cuts it
    // short. The 2 is the size of a record: a last record at offset 8190 ends the window at 8192,
    // one at 8192 ends it at 12288.
    const std::int64_t begin = TolveraUnit::TableOffset(first) / BlockSize * BlockSize;
    const std::int64_t end =
        std::min((TolveraUnit::TableOffset(last) + 2 + BlockSize - 1) / BlockSize * BlockSize,
                 FullTableSize);
    // Clears what the previous square left in the buffer, so codes without a value read as zero
    // and their blocks can be skipped.
    window.assign(static_cast<std::size_t>(end - begin), 0);
    for (int code = first; code <= last; ++code) {
        const std::uint16_t value = records[code - base];
        if (value == 0)
            continue;
        const std::int64_t at = TolveraUnit::TableOffset(code) - begin;
        // 12345 is 0x3039 and is stored as 0x39, 0x30.
        window[at] = static_cast<unsigned char>(value & 0xFF); // little-endian
        window[at + 1] = static_cast<unsigned char>(value >> 8);
    }
    // Valid codes of neighbouring primary squares lie more than 40 KB apart, so no block of this
    // window holds another square's non-zero record: blocks written here never undo another's.
    std::int64_t runStart = -1;
    for (std::int64_t block = 0; block <= end - begin; block += BlockSize) {
        const bool set = block < end - begin &&
                         std::any_of(window.begin() + block,
                                     window.begin() + std::min(block + BlockSize, end - begin),
                                     [](unsigned char b) { return b != 0; });
        // Adjacent set blocks are joined into one write: with blocks 0 and 1 set and block 2 zero,
        // the run starts at 0 and block 2 triggers a write of 8192 bytes at begin.
        if (set && runStart < 0)
            runStart = block;
        if (!set && runStart >= 0) {
            if (!WriteAll(file, window.data() + runStart,
                          static_cast<std::size_t>(block - runStart), begin + runStart))
                return false;
            written += block - runStart;
            runStart = -1;
        }
    }
    return true;
}

} // namespace

// Overwrites all of records but adds to totals, so one TBuildTotals can gather the counts of many
// primary squares. Codes outside the table's range are neither computed nor counted.
void PrimaryRecords(const TCellValues& values, TRule rule, int primaryLat, int primaryLon,
                    std::uint16_t records[CodesPerPrimary], TBuildTotals& totals) {
    std::fill(records, records + CodesPerPrimary, std::uint16_t(0));
    THalfSquare square{primaryLat, primaryLon, 0, 0, 0, 0, 1};
    const int base = (primaryLat * 100 + primaryLon) * CodesPerPrimary;
    for (square.SecondaryLat = 0; square.SecondaryLat < 8; ++square.SecondaryLat)
        for (square.SecondaryLon = 0; square.SecondaryLon < 8; ++square.SecondaryLon)
            for (square.TertiaryLat = 0; square.TertiaryLat < 10; ++square.TertiaryLat)
                for (square.TertiaryLon = 0; square.TertiaryLon < 10; ++square.TertiaryLon)
                    for (square.Half = 1; square.Half <= 4; ++square.Half) {
                        const int code = square.Code();
                        if (code < FirstTableCode || code > LastTableCode)
                            continue;
                        ++totals.Squares;
                        long double residual = 0;
                        const std::uint16_t value = HalfSquareValue(values, square, rule, residual);
                        totals.MaxResidual = std::max(totals.MaxResidual, residual);
                        records[code - base] = value;
                        if (value != 0)
                            ++totals.Set;
                    }
}

bool WriteTable(const std::string& path, const TCellValues& values, TRule rule,
                const std::function<void(int done)>& onProgress, TBuildTotals& totals,
                QString& error) {
    // Checked up front because a rename onto a folder would fail only after the whole table had
    // been computed. A stat that fails, as for a table not built yet, is no obstacle.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
        error = Text(QT_TRANSLATE_NOOP("tolvera-mktable", "%1 is a folder"), path);
        return false;
    }
    // The temporary file shares the target's folder because rename cannot cross file systems. For
    // "out/t" the pattern is "out/.t.tmp-XXXXXX"; mkostemp replaces the X's in the string itself,
    // so temporary then names the real file.
    const std::size_t slash = path.rfind('/');
    std::string temporary = Directory(path) + "/." +
                            (slash == std::string::npos ? path : path.substr(slash + 1)) +
                            ".tmp-XXXXXX";
    const int file = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0) {
        error = SystemError(Text(QT_TRANSLATE_NOOP("tolvera-mktable", "cannot create a file in %1"),
                                 Directory(path)));
        return false;
    }
    // The message is made before close and unlink, which may set errno anew. For use only while
    // file is open.
    auto fail = [&](const QString& what) {
        error = SystemError(what);
        ::close(file);
        ::unlink(temporary.c_str());
        return false;
    };
    // The size first: every record not written is a hole that reads as zero.
    if (::ftruncate(file, static_cast<off_t>(FullTableSize)) != 0)
        return fail(Text(QT_TRANSLATE_NOOP("tolvera-mktable", "cannot size %1"), temporary));

    std::vector<std::uint16_t> records(CodesPerPrimary);
    std::vector<unsigned char> window;
    int done = 0;
    for (int primaryLat = FirstPrimaryLat; primaryLat <= LastPrimaryLat; ++primaryLat) {
        for (int primaryLon = FirstPrimaryLon; primaryLon <= LastPrimaryLon; ++primaryLon) {
            if (AnyDataNear(values, primaryLat, primaryLon)) {
                PrimaryRecords(values, rule, primaryLat, primaryLon, records.data(), totals);
                if (!WritePrimary(file, primaryLat * 100 + primaryLon, records.data(), window,
                                  totals.BytesWritten))
                    return fail(Text(CannotWrite, temporary));
            } else {
                // Nothing to look up: the squares are counted, not computed (the last primary
                // square has one code in the range).
                const int base = (primaryLat * 100 + primaryLon) * CodesPerPrimary;
                // 8 x 8 x 10 x 10 x 4 = 25600 is the number of half squares that the loops of
                // PrimaryRecords walk through.
                totals.Squares += base + 1 == LastTableCode ? 1 : 25600;
            }
            // Skipped squares count as well, so progress ends at the same number whatever the data
            // covers.
            ++done;
            if (onProgress)
                onProgress(done);
        }
    }
    if (totals.Set == 0) {
        // A table without a record is no table to look anything up in: the one in place stays.
        error = Text(QT_TRANSLATE_NOOP("tolvera-mktable",
                                       "no half square got a factor: no table written, %1 is as "
                                       "it was"),
                     path);
        ::close(file);
        ::unlink(temporary.c_str());
        return false;
    }
    // The mask can be read only by setting it, hence the second call to put it back. mkostemp
    // creates the file for its owner alone; a mask of 022 turns that into the usual 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(file, 0666 & ~mask) != 0)
        return fail(Text(QT_TRANSLATE_NOOP("tolvera-mktable", "cannot set the permissions of %1"),
                         temporary));
    // Where the file system keeps no extended attributes the table is written all the same;
    // --check then says that the rule was not recorded.
    StampRule(file, rule);
    // The contents must be on disk before the rename, or a crash could leave the table's name on
    // an incomplete file.
    if (::fsync(file) != 0)
        return fail(Text(CannotWrite, temporary));
    // Not left to fail, which would close the descriptor a second time.
    if (::close(file) != 0) {
        error = SystemError(Text(CannotWrite, temporary));
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = SystemError(Text(QT_TRANSLATE_NOOP("tolvera-mktable", "cannot replace %1"), path));
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    const int folder = ::open(Directory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new table is already in place here, so a folder that cannot be opened or synced does not
    // turn success into failure.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace TableBuild
