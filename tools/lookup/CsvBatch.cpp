#include "tools/lookup/CsvBatch.h"

#include "tools/lookup/CsvFields.h"
#include "tools/lookup/DecimalText.h"
#include "tools/lookup/LookupRow.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace Lookup {

namespace {

constexpr std::size_t ChunkSize = 4 << 20;
constexpr std::size_t BlockRows = 1 << 16;
constexpr std::size_t FlushSize = 1 << 20;

class TOutput {
public:
    // Left uninitialised: a short batch should not pay for clearing megabytes it never uses.
    explicit TOutput(int fd) : FFd(fd), FBuffer(std::make_unique_for_overwrite<char[]>(Capacity)) {}

    void Append(std::string_view text) {
        if (text.empty())
            return; // an empty view may have no data pointer at all
        if (FUsed + text.size() > Capacity) {
            // Written straight through when even an empty buffer could not hold it.
            if (!Flush(FDeferredError) || text.size() > Capacity) {
                WriteAll(text.data(), text.size(), FDeferredError);
                return;
            }
        }
        std::memcpy(FBuffer.get() + FUsed, text.data(), text.size());
        FUsed += text.size();
    }
    void Append(char c) {
        if (FUsed < Capacity)
            FBuffer[FUsed++] = c;
        else
            Append(std::string_view(&c, 1));
    }

    // A field as CSV: enclosed in quotes (inner quotes doubled) when it holds a comma, a quote or
    // a line break.
    void Field(std::string_view text) {
        if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
            Append(text);
            return;
        }
        Append('"');
        for (const char c : text) {
            if (c == '"')
                Append('"');
            Append(c);
        }
        Append('"');
    }

    // An input field: a correctly quoted one goes out as it came.
    void Echo(const TField& field) {
        if (field.Raw.size() >= 2 && field.Raw.front() == '"' &&
            field.Raw.size() == field.Value.size() + 2)
            Append(field.Raw);
        else
            Field(field.Raw);
    }

    // Nine significant digits: enough to tell every float32 apart.
    void Number(float value) {
        char text[32];
        const auto result =
            std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9);
        Append(std::string_view(text, static_cast<std::size_t>(result.ptr - text)));
    }

    bool FlushIfFull(std::string& error) { return FUsed < FlushSize || Flush(error); }

    bool Flush(std::string& error) {
        if (!FDeferredError.empty()) {
            error = FDeferredError;
            return false;
        }
        const bool ok = WriteAll(FBuffer.get(), FUsed, error);
        FUsed = 0;
        return ok;
    }

private:
    static constexpr std::size_t Capacity = 2 * FlushSize;

    bool WriteAll(const char* data, std::size_t size, std::string& error) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(FFd, data + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                error = std::strerror(errno);
                return false;
            }
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    int FFd;
    std::unique_ptr<char[]> FBuffer;
    std::size_t FUsed = 0;
    std::string FDeferredError; // a write that failed inside Append, reported at the next flush
};

class TBatch {
public:
    TBatch(int output, TolveraUnit::TMeshTable* table) : FOutput(output), FLookup(table) {}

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

    // Looks up and writes the rows collected so far.
    bool Flush() {
        FLookup.Run(FRows.data(), FUsed);
        for (std::size_t r = 0; r < FUsed; ++r)
            Write(FRows[r], FFields[r]);
        FUsed = 0;
        return FOutput.FlushIfFull(FOutcome.SystemError);
    }

    bool Finish() {
        if (FFirst) {
            FFirst = false;
            WriteHeader(nullptr);
        }
        return Flush() && FOutput.Flush(FOutcome.SystemError);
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
        if (names) {
            FOutput.Echo((*names)[0]);
            FOutput.Append(',');
            FOutput.Echo((*names)[1]);
        } else {
            FOutput.Append("latitude,longitude");
        }
        FOutput.Append(",tokyo_lat,tokyo_lon,mesh_code,factor,error\n");
    }

    void Write(const TRow& row, const std::array<TField, 2>& fields) {
        ++FOutcome.Rows;
        FOutput.Echo(fields[0]);
        FOutput.Append(',');
        FOutput.Echo(fields[1]);
        FOutput.Append(',');
        if (row.Read) {
            FOutput.Number(row.Tokyo.Lat);
            FOutput.Append(',');
            FOutput.Number(row.Tokyo.Lon);
        } else {
            FOutput.Append(',');
        }
        FOutput.Append(',');
        if (row.HasCode)
            FOutput.Append(std::string_view(row.Code, sizeof row.Code));
        FOutput.Append(',');
        if (row.HasFactor)
            FOutput.Append(
                std::string_view(row.Factor, static_cast<std::size_t>(row.FactorLength)));
        FOutput.Append(',');
        if (!row.Error.empty()) {
            ++FOutcome.Errors;
            FOutput.Field(row.Error);
        }
        FOutput.Append('\n');
    }

    TOutput FOutput;
    TLookup FLookup;
    std::vector<TRow> FRows;
    std::vector<std::array<TField, 2>> FFields;
    std::size_t FUsed = 0;
    bool FFirst = true;
    TBatchOutcome FOutcome;
};

} // namespace

TBatchOutcome RunCsvBatch(int input, int output, TolveraUnit::TMeshTable* table) {
    TBatch batch(output, table);
    std::size_t capacity = ChunkSize;
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    std::size_t held = 0; // bytes of an unfinished line carried to the front of the buffer
    bool end = false;
    while (!end) {
        if (held == capacity) {
            // A single line longer than the buffer.
            auto bigger = std::make_unique_for_overwrite<char[]>(capacity * 2);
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

} // namespace Lookup
