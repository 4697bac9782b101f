#include "sites/LocalBatch.h"

#include "mesh/SiteLookup.h"
#include "sites/ListStart.h"
#include "sites/OutputColumns.h"
#include "sites/OutputSink.h"
#include "sites/RecordReader.h"
#include "sites/RowWriter.h"
#include "sites/SiteRows.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace Sites {

namespace {

// From this many rows, the rows are located, and written, in two halves side by side (the
// processor has two cores or more, mostly); fewer cost less than starting a thread.
constexpr std::size_t ShareFrom = 8192;

// Runs work(half, first, end) over [0, count) in two halves, the second on a thread of its own.
template <class Work> void SideBySide(std::size_t count, Work&& work) {
    const std::size_t half = count >= ShareFrom ? count / 2 : count;
    std::exception_ptr otherFailure;
    std::thread other;
    if (half < count) {
        try {
            other = std::thread([&] {
                try {
                    work(1, half, count);
                } catch (...) {
                    otherFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: this one does both.
        }
    }
    try {
        work(0, 0, half);
        if (half < count && !other.joinable())
            work(1, half, count);
    } catch (...) {
        if (other.joinable())
            other.join();
        throw;
    }
    if (other.joinable())
        other.join();
    if (otherFailure)
        std::rethrow_exception(otherFailure);
}

class LocalBatch {
public:
    LocalBatch(RecordReader& reader, const Layout& layout, OutputSink& sink,
               TolveraUnit::TMeshTable* table, BatchOutcome& outcome)
        : FReader(reader), FLayout(layout), FSink(sink), FTable(table),
          FOutcome(outcome), FLocators{RowLocator(layout, reader.Format().Delimiter),
                                       RowLocator(layout, reader.Format().Delimiter)},
          FWriters{RowWriter(reader.Format(), layout), RowWriter(reader.Format(), layout)} {}

    void Add(const RecordSpan& span) { FSpans.push_back(span); }

    // Looks up and writes the rows added so far; then their bytes may go.
    bool Run() {
        const std::size_t n = FSpans.size();
        FRows.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            FRows[i].Record = FReader.Text(FSpans[i]);
        SideBySide(n, [this](int half, std::size_t first, std::size_t end) {
            FLocators[half].Locate(FRows.data() + first, end - first);
        });
        if (FTable && !ReadFactors(*FTable, FRows.data(), n, FFactors))
            FOutcome.TableBusy = true;
        // A short batch leaves the second half empty: nothing of an earlier batch stays in it.
        for (int half = 0; half < 2; ++half) {
            FTexts[half].clear();
            FCounts[half] = {};
        }
        SideBySide(n, [this](int half, std::size_t first, std::size_t end) {
            for (std::size_t i = first; i < end; ++i)
                Write(half, FRows[i]);
        });
        FSpans.clear();
        for (int half = 0; half < 2; ++half) {
            FOutcome.Rows += FCounts[half].Rows;
            FOutcome.LookedUp += FCounts[half].LookedUp;
            FOutcome.Failed += FCounts[half].Failed;
        }
        FOutcome.Unwritable = FWriters[0].Codec().Unwritable() + FWriters[1].Codec().Unwritable();
        return FSink.Write(FTexts[0]) && FSink.Write(FTexts[1]);
    }

    RowWriter& Writer() { return FWriters[0]; }

private:
    struct Counts {
        std::size_t Rows = 0;
        std::size_t LookedUp = 0;
        std::size_t Failed = 0;
    };

    void Write(int half, const SiteRow& row) {
        RowWriter& writer = FWriters[half];
        const RowStatus status = LocalStatus(row);
        const QString error = row.LookedUp()
                                  ? QString()
                                  : RowMessage(row, FLayout, writer.Delimiter(), writer.Codec());
        writer.Row(FTexts[half], row, FNoValues, status, error);
        Counts& counts = FCounts[half];
        ++counts.Rows;
        ++(status == RowStatus::Error ? counts.Failed : counts.LookedUp);
    }

    RecordReader& FReader;
    const Layout& FLayout;
    OutputSink& FSink;
    TolveraUnit::TMeshTable* FTable;
    BatchOutcome& FOutcome;
    std::vector<RecordSpan> FSpans;
    std::vector<SiteRow> FRows;
    RowLocator FLocators[2];
    Mesh::FactorReader FFactors;
    RowWriter FWriters[2];
    std::string FTexts[2];
    Counts FCounts[2];
    const std::vector<std::string> FNoValues;
};

void Run(int input, const OutputOpener& openOutput, TolveraUnit::TMeshTable* table,
         const BatchOptions& options, BatchOutcome& outcome) {
    RecordReader reader(input);
    ListStart start;
    if (!StartList(reader, options, start, outcome))
        return;
    const int output = openOutput(outcome.SystemError);
    if (output < 0) {
        outcome.WriteFailed = true;
        return;
    }
    OutputSink sink(output);
    LocalBatch batch(reader, start.ListLayout, sink, table, outcome);
    batch.Writer().Header(sink.Text(),
                          start.Header ? reader.Text(*start.Header) : std::string_view(), {});
    for (const RecordSpan& span : start.Rows)
        batch.Add(span);

    // The rows of each read go out before the next read: from a pipe, rows go out as they come;
    // from a file, a few tens of thousands at a time, which the table serves from its mapping.
    bool written = true;
    while (written) {
        RecordSpan span;
        while (reader.Next(span))
            batch.Add(span);
        written = batch.Run() && sink.Flush();
        reader.Release();
        if (reader.Ended())
            break;
        reader.Read();
        if (!reader.SystemError().empty()) {
            outcome.ReadFailed = true;
            outcome.SystemError = reader.SystemError();
            return;
        }
    }
    if (sink.Failed()) {
        outcome.WriteFailed = true;
        outcome.SystemError = sink.SystemError();
    }
}

} // namespace

BatchOutcome RunLocalBatch(int input, const OutputOpener& openOutput,
                           TolveraUnit::TMeshTable* table, const BatchOptions& options) {
    return RunGuarded<BatchOutcome>(
        [&](BatchOutcome& outcome) { Run(input, openOutput, table, options, outcome); });
}

} // namespace Sites
