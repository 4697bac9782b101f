#include "tools/lookup/CsvBatch.h"

#include "tools/lookup/CsvFields.h"
#include "tools/lookup/CsvOutput.h"
#include "tools/lookup/DecimalText.h"
#include "tools/lookup/LargeAllocator.h"
#include "tools/lookup/LookupRow.h"
#include "tools/lookup/PendingRows.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Lookup {

namespace {

constexpr std::size_t ChunkSize = 4 << 20;
constexpr std::size_t BlockRows = 1 << 16;
// Lines collected before they are looked up: a bound on the memory their views take.
constexpr std::size_t MaxLines = 4 * BlockRows;
// From this many lines, the second half of them is done on a second thread; fewer cost less than
// starting it.
constexpr std::size_t ShareFrom = 8192;

// A stretch of lines looked up and written as output text of its own, so that two stretches can
// be done side by side and joined in order afterwards.
class TStretch {
public:
    // marks: with a table, every row's factor place is marked for the pending rows.
    explicit TStretch(bool marks) : FMarks(marks), FLookup(nullptr) {}

    // Lines without their line breaks, none empty.
    void Run(const std::string_view* lines, std::size_t count) {
        for (std::size_t first = 0; first < count; first += BlockRows) {
            const std::size_t n = std::min(BlockRows, count - first);
            if (FRows.size() < n) {
                FRows.resize(n);
                FFields.resize(n);
            }
            for (std::size_t r = 0; r < n; ++r) {
                TRow& row = FRows[r];
                std::array<TField, 2>& fields = FFields[r];
                row.Clear();
                fields = {};
                const std::size_t found = SplitFields(lines[first + r], fields);
                row.LatText = fields[0].Value;
                row.LonText = fields[1].Value;
                if (found != 2)
                    row.AddError("expected 2 fields (latitude,longitude), found " +
                                 std::to_string(found));
            }
            FLookup.Run(FRows.data(), n);
            for (std::size_t r = 0; r < n; ++r)
                Write(FRows[r], FFields[r]);
        }
    }

    // What Run wrote: its text, and with marks, its rows. Taken (and cleared) by the batch.
    TPendingRows& Part() noexcept { return FPart; }
    std::size_t Rows = 0;
    std::size_t Errors = 0;

private:
    void Write(const TRow& row, const std::array<TField, 2>& fields) {
        TCsvText& out = FPart.Text();
        ++Rows;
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
        if (FMarks) {
            int code = 0;
            TableCode(row, code); // left 0 when the row has no record to read
            FPart.MarkFactor(code);
        }
        out.Append(',');
        if (!row.Error.empty()) {
            ++Errors;
            out.Field(row.Error);
        }
        out.Append('\n');
        if (FMarks)
            FPart.EndRow();
    }

    bool FMarks;
    TLookup FLookup; // without the table: the factors are read by the pending rows
    TLargeVector<TRow> FRows;
    TLargeVector<std::array<TField, 2>> FFields;
    TPendingRows FPart;
};

class TBatch {
public:
    // gather: keep rows with a table until many are pending (see TPendingRows); otherwise every
    // Flush writes its rows, so that lines arriving slowly through a pipe come out as they come.
    TBatch(int output, TolveraUnit::TMeshTable* table, bool gather)
        : FOutput(output), FTable(table),
          FGather(gather), FStretches{TStretch(table != nullptr), TStretch(table != nullptr)} {}

    // One line without its line break; its bytes must stay until the next Flush. Returns false
    // when writing failed.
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
        FLines.push_back(line);
        return FLines.size() < MaxLines || Flush();
    }

    // Looks up the lines collected so far and writes them; with a table their factors wait in
    // FPending, which is written now, or with gather, once it is full.
    bool Flush() {
        RunStretches();
        FLines.clear();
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
    // The lines in two stretches side by side (the processor has two cores or more, mostly),
    // then their text in order.
    void RunStretches() {
        const std::size_t n = FLines.size();
        const std::size_t half = n >= ShareFrom ? n / 2 : n;
        std::exception_ptr otherFailure;
        std::thread other;
        if (half < n) {
            try {
                other = std::thread([&] {
                    try {
                        FStretches[1].Run(FLines.data() + half, n - half);
                    } catch (...) {
                        otherFailure = std::current_exception();
                    }
                });
            } catch (const std::system_error&) {
                // No thread to be had: this one does both.
            }
        }
        try {
            FStretches[0].Run(FLines.data(), half);
            if (half < n && !other.joinable())
                FStretches[1].Run(FLines.data() + half, n - half);
        } catch (...) {
            if (other.joinable())
                other.join();
            throw;
        }
        if (other.joinable())
            other.join();
        if (otherFailure)
            std::rethrow_exception(otherFailure);
        for (TStretch& stretch : FStretches)
            Take(stretch);
    }

    void Take(TStretch& stretch) {
        FOutcome.Rows += std::exchange(stretch.Rows, 0);
        FOutcome.Errors += std::exchange(stretch.Errors, 0);
        if (FTable) {
            FPending.Append(stretch.Part());
            return;
        }
        const TCsvText& text = stretch.Part().Text();
        FOutput.Text().Append(std::string_view(text.Data(), text.Size()));
        stretch.Part().Clear();
    }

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
    std::vector<std::string_view> FLines;
    TStretch FStretches[2];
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
