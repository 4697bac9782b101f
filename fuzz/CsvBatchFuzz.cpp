// The local batch of site lists: any bytes as the list, against a full-size sparse table.
// Beyond "never crashes":
//  - reading and writing succeed (the input is a memory file, the output another);
//  - a list refused (no text the program reads, columns that do not fit) writes nothing;
//  - otherwise the output is well-formed CSV in the list's delimiter: the header and one
//    record per row, all with the header's number of fields, and every row counted once as
//    looked up or failed.
#include "fuzz/Check.h"
#include "mesh/MeshTable.h"
#include "sites/LocalBatch.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

std::unique_ptr<TolveraUnit::TMeshTable> Table;

// A table of full size in the temporary folder: sparse, so it costs no disk, with one record set
// where the documented example position falls.
void MakeTable() {
    char path[] = "/tmp/tolvera-fuzz-table-XXXXXX";
    const int fd = ::mkstemp(path);
    FUZZ_CHECK(fd >= 0, "no temporary table");
    FUZZ_CHECK(::ftruncate(fd, TolveraUnit::FullTableSize) == 0, "no sparse table");
    const unsigned char record[2] = {0x39, 0x30}; // 12345
    FUZZ_CHECK(::pwrite(fd, record, 2, TolveraUnit::TableOffset(533945252)) == 2, "no record");
    ::close(fd);
    Table = std::make_unique<TolveraUnit::TMeshTable>(QString::fromLocal8Bit(path));
    ::unlink(path); // the open table keeps it until the process ends
}

int MemoryFile(const char* name) {
    const int fd = ::memfd_create(name, MFD_CLOEXEC);
    FUZZ_CHECK(fd >= 0, "no memory file");
    return fd;
}

std::string ReadAll(int fd) {
    std::string out;
    char buffer[65536];
    ::lseek(fd, 0, SEEK_SET);
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

// Records of a CSV text: fields split at the delimiter outside quotes, records at LF (or CR LF)
// outside quotes. Returns false for a quote in the middle of an unquoted field or text after a
// closing quote.
bool ParseCsv(std::string_view text, char delimiter, std::vector<std::size_t>& fieldsPerRecord) {
    std::size_t fields = 1;
    std::size_t i = 0;
    bool atFieldStart = true;
    auto lineEnd = [&](std::size_t at) {
        return text[at] == '\n' ||
               (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
    };
    while (i < text.size()) {
        const char c = text[i];
        if (atFieldStart && c == '"') {
            ++i;
            while (true) {
                if (i >= text.size())
                    return false;
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            if (i < text.size() && text[i] != delimiter && !lineEnd(i))
                return false;
            atFieldStart = false;
            continue;
        }
        atFieldStart = false;
        if (c == '"')
            return false;
        if (c == delimiter) {
            ++fields;
            atFieldStart = true;
        } else if (lineEnd(i)) {
            i += c == '\r' ? 1 : 0;
            fieldsPerRecord.push_back(fields);
            fields = 1;
            atFieldStart = true;
        }
        ++i;
    }
    return atFieldStart && fields == 1; // ends with a line break
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Table)
        MakeTable();
    const int input = MemoryFile("csv-in");
    const int output = MemoryFile("csv-out");
    FUZZ_CHECK(::write(input, data, size) == static_cast<ssize_t>(size), "input not written");
    ::lseek(input, 0, SEEK_SET);

    Sites::BatchOutcome outcome =
        Sites::RunLocalBatch(input, [output](std::string&) { return output; }, Table.get(), {});
    const std::string text = ReadAll(output);
    ::close(input);
    ::close(output);

    using Sites::BatchEnd;
    FUZZ_CHECK(outcome.End != BatchEnd::ReadFailed && outcome.End != BatchEnd::WriteFailed &&
                   outcome.End != BatchEnd::OutOfMemory,
               "%s", outcome.Message.toLocal8Bit().constData());
    if (outcome.End == BatchEnd::NotText || outcome.End == BatchEnd::ColumnsUnfit) {
        FUZZ_CHECK(text.empty(), "a refused list wrote %zu bytes", text.size());
        return 0;
    }
    // Without an address search set (none here), an address-only row is neither looked up nor
    // failed: it is unanswered, for a later run with the search to ask.
    FUZZ_CHECK(outcome.LookedUp + outcome.Failed + outcome.Unanswered == outcome.Rows,
               "%zu + %zu + %zu rows of %zu", outcome.LookedUp, outcome.Failed, outcome.Unanswered,
               outcome.Rows);
    std::string_view csv = text;
    if (outcome.Format.ByteOrderMark) {
        FUZZ_CHECK(csv.starts_with("\xEF\xBB\xBF"), "the byte-order mark did not go out again");
        csv.remove_prefix(3);
    }
    std::vector<std::size_t> records;
    FUZZ_CHECK(ParseCsv(csv, outcome.Format.Delimiter, records),
               "the output is no well-formed CSV");
    // The header and every row, and the blank rows and the title rows above the header, which go
    // out in their places without counting as rows.
    FUZZ_CHECK(records.size() >= outcome.Rows + 1, "%zu records for %zu rows", records.size(),
               outcome.Rows);
    for (const std::size_t fields : records)
        FUZZ_CHECK(fields == records.front(), "a record of %zu fields, the header has %zu", fields,
                   records.front());
    return 0;
}
