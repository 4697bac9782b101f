// The CSV batch of tolvera-lookup: any bytes on its input, against a full-size sparse table.
// Beyond "never crashes":
//  - reading and writing succeed (the input is a memory file, the output another);
//  - every non-empty line but at most one header becomes one output record;
//  - the output is well-formed CSV: the header and one record per row, seven fields each.

#include "fuzz/Check.h"
#include "mesh/MeshTable.h"
#include "tools/lookup/CsvBatch.h"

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

// Records of a CSV text: fields split at commas outside quotes, records at LF outside quotes.
// Returns false for a quote in the middle of an unquoted field or text after a closing quote.
bool ParseCsv(std::string_view text, std::vector<std::size_t>& fieldsPerRecord) {
    std::size_t fields = 1;
    std::size_t i = 0;
    bool atFieldStart = true;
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
            if (i < text.size() && text[i] != ',' && text[i] != '\n')
                return false;
            atFieldStart = false;
            continue;
        }
        atFieldStart = false;
        if (c == '"')
            return false;
        if (c == ',') {
            ++fields;
            atFieldStart = true;
        } else if (c == '\n') {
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

    const Lookup::TBatchOutcome outcome = Lookup::RunCsvBatch(input, output, Table.get());
    const std::string text = ReadAll(output);
    ::close(input);
    ::close(output);

    FUZZ_CHECK(!outcome.ReadFailed && !outcome.WriteFailed, "%s", outcome.SystemError.c_str());
    FUZZ_CHECK(outcome.Errors <= outcome.Rows, "more errors than rows");

    std::string_view in(reinterpret_cast<const char*>(data), size);
    if (in.substr(0, 3) == "\xEF\xBB\xBF")
        in.remove_prefix(3);
    std::size_t lines = 0;
    while (!in.empty()) {
        const std::size_t end = std::min(in.find('\n'), in.size());
        std::string_view line = in.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines += line.empty() ? 0 : 1;
        in.remove_prefix(std::min(end + 1, in.size()));
    }
    FUZZ_CHECK(outcome.Rows == lines || outcome.Rows + 1 == lines, "%zu rows from %zu lines",
               outcome.Rows, lines);

    std::vector<std::size_t> records;
    FUZZ_CHECK(ParseCsv(text, records), "the output is no well-formed CSV");
    FUZZ_CHECK(records.size() == outcome.Rows + 1, "%zu records for %zu rows", records.size(),
               outcome.Rows);
    for (const std::size_t fields : records)
        FUZZ_CHECK(fields == 7, "a record of %zu fields", fields);
    return 0;
}
