#include "tools/lookup/CsvBatch.h"

#include "tools/lookup/CsvFields.h"
#include "tools/lookup/CsvOutput.h"
#include "tools/lookup/DecimalText.h"
#include "tools/lookup/LargeAllocator.h"
#include "tools/lookup/LookupRow.h"
#include "tools/lookup/PendingRows.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Lookup {

namespace {

constexpr std::size_t ChunkSize = 4 << 20;
constexpr std::size_t BlockRows = 1 << 16;

class TBatch {
public:
    // gather: keep rows with a table until many are pending (see TPendingRows); otherwise every
    // Flush writes its rows, so that lines arriving slowly through a pipe come out as they come.
    TBatch(int output, TolveraUnit::TMeshTable* table, bool gather)
        : FOutput(output), FTable(table), FGather(gather), FLookup(nullptr) {}

    // One line without its line break. Returns false when writing failed.
    bool Line(std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (FFirst) {
            FFirst = false;
            if (line.size() >= 3 && std::memcmp(line.data(), "\xEF\xBB\xBF", 3) == 0)
                line.remove_prefix(3);
            if (!line.empty() && IsHeader(line))
                return true;
            WriteHeader(nullptr);
        }
        if (line.empty())
            return true;

        // Rows are made as the lines come (a short file makes only a few) and kept for reuse.
        if (FUsed == FRows.size()) {
            if (FRows.size() == 1024) {
                // A long batch: room for a whole block at once, nothing copied as it fills.
                FRows.reserve(BlockRows);
                FFields.reserve(BlockRows);
            }
            FRows.emplace_back();
            FFields.emplace_back();
        }
        TRow& row = FRows[FUsed];
        std::array<TField, 2>& fields = FFields[FUsed];
        ++FUsed;
        row.Clear();
        fields = {};
        const std::size_t count = SplitFields(line, fields);
        row.LatText = fields[0].Value;
        row.LonText = fields[1].Value;
        if (count != 2)
            row.AddError("expected 2 fields (latitude,longitude), found " + std::to_string(count));
        return FUsed < BlockRows || Flush();
    }

    // Looks up the rows collected so far and writes them; with a table their factors wait in
    // FPending, which is written now, or with gather, once it is full.
    bool Flush() {
        FLookup.Run(FRows.data(), FUsed);
        for (std::size_t r = 0; r < FUsed; ++r) {
            if (!FTable) {
                Write(FOutput.Text(), FRows[r], FFields[r], nullptr);
                continue;
            }
            int code = 0;
            TableCode(FRows[r], code); // left 0 when the row has no record to read
            Write(FPending.Text(), FRows[r], FFields[r], &code);
        }
        FUsed = 0;
        if (FTable && (!FGather || FPending.Full()))
            return WritePending();
        return FOutput.FlushIfFull(FOutcome.SystemError);
    }

    bool Finish() {
        if (FFirst) {
            FFirst = false;
            WriteHeader(nullptr);
        }
        return Flush() && WritePending() && FOutput.Flush(FOutcome.SystemError);
    }

    TBatchOutcome& Outcome() { return FOutcome; }

private:
    // A first line in which no field reads as a number names the columns.
    bool IsHeader(std::string_view line) {
        if (!NamesColumns(line))
            return false;
        std::array<TField, 2> fields{};
        const std::size_t count = SplitFields(line, fields);
        WriteHeader(count == 2 ? &fields : nullptr);
        return true;
    }

    void WriteHeader(const std::array<TField, 2>* names) {
        TCsvText& out = FOutput.Text();
        if (names) {
            out.Echo((*names)[0]);
            out.Append(',');
            out.Echo((*names)[1]);
        } else {
            out.Append("latitude,longitude");
        }
        out.Append(",tokyo_lat,tokyo_lon,mesh_code,factor,error\n");
    }

    // The row's line; with pendingCode, into the pending rows, the factor's place marked for
    // that code (0: none).
    void Write(TCsvText& out, const TRow& row, const std::array<TField, 2>& fields,
               const int* pendingCode) {
        ++FOutcome.Rows;
        out.Echo(fields[0]);
        out.Append(',');
        out.Echo(fields[1]);
        out.Append(',');
        if (row.Read) {
            out.Number(row.Tokyo.Lat);
            out.Append(',');
            out.Number(row.Tokyo.Lon);
        } else {
            out.Append(',');
        }
        out.Append(',');
        if (row.HasCode)
            out.Append(std::string_view(row.Code, sizeof row.Code));
        out.Append(',');
        if (pendingCode)
            FPending.MarkFactor(*pendingCode);
        out.Append(',');
        if (!row.Error.empty()) {
            ++FOutcome.Errors;
            out.Field(row.Error);
        }
        out.Append('\n');
        if (pendingCode)
            FPending.EndRow();
    }

    bool WritePending() {
        if (FPending.Empty())
            return true;
        // What was written directly (the header) goes first.
        return FOutput.Flush(FOutcome.SystemError) &&
               FPending.WriteTo(*FTable, FOutput, FOutcome.SystemError);
    }

    TOutput FOutput;
    TolveraUnit::TMeshTable* FTable;
    bool FGather;
    TPendingRows FPending;
    TLookup FLookup; // without the table: the factors are read by FPending
    TLargeVector<TRow> FRows;
    TLargeVector<std::array<TField, 2>> FFields;
    std::size_t FUsed = 0;
    bool FFirst = true;
    TBatchOutcome FOutcome;
};

// Whether the input is a regular file, which is read to its end at full speed: its rows can wait
// for one large table read.
bool IsRegularFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

TBatchOutcome RunBatch(int input, int output, TolveraUnit::TMeshTable* table) {
    TBatch batch(output, table, IsRegularFile(input));
    std::size_t capacity = ChunkSize;
    std::size_t granted = 0;
    TLargeBuffer buffer = NewLargeBuffer(capacity, granted);
    std::size_t held = 0; // bytes of an unfinished line carried to the front of the buffer
    bool end = false;
    while (!end) {
        if (held == capacity) {
            // A single line longer than the buffer.
            TLargeBuffer bigger = NewLargeBuffer(capacity * 2, granted);
            std::memcpy(bigger.get(), buffer.get(), held);
            buffer = std::move(bigger);
            capacity *= 2;
        }
        const ssize_t n = ::read(input, buffer.get() + held, capacity - held);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            batch.Outcome().ReadFailed = true;
            batch.Outcome().SystemError = std::strerror(errno);
            break;
        }
        end = n == 0;
        const std::size_t filled = held + static_cast<std::size_t>(n);
        std::size_t start = 0;
        while (true) {
            const void* newline = std::memchr(buffer.get() + start, '\n', filled - start);
            if (!newline)
                break;
            const std::size_t stop = static_cast<const char*>(newline) - buffer.get();
            if (!batch.Line(std::string_view(buffer.get() + start, stop - start))) {
                batch.Outcome().WriteFailed = true;
                return batch.Outcome();
            }
            start = stop + 1;
        }
        if (end && start < filled) {
            if (!batch.Line(std::string_view(buffer.get() + start, filled - start))) {
                batch.Outcome().WriteFailed = true;
                return batch.Outcome();
            }
            start = filled;
        }
        // The rows refer to the buffer: look them up before its bytes move.
        if (!batch.Flush()) {
            batch.Outcome().WriteFailed = true;
            return batch.Outcome();
        }
        held = filled - start;
        std::memmove(buffer.get(), buffer.get() + start, held);
    }
    if (!batch.Finish())
        batch.Outcome().WriteFailed = true;
    return batch.Outcome();
}

} // namespace

TBatchOutcome RunCsvBatch(int input, int output, TolveraUnit::TMeshTable* table) {
    try {
        return RunBatch(input, output, table);
    } catch (const std::bad_alloc&) {
        TBatchOutcome outcome;
        outcome.WriteFailed = true;
        outcome.SystemError = std::strerror(ENOMEM);
        return outcome;
    }
}

} // namespace Lookup
