#include "sites/LocalBatch.h"

#include "sites/RemoteBatch.h"

#include "mesh/SiteLookup.h"
#include "sites/ListStart.h"
#include "sites/OutputColumns.h"
#include "sites/OutputSink.h"
#include "sites/RowReader.h"
#include "sites/RowWriter.h"
#include "sites/SiteRows.h"

#include <exception>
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
    LocalBatch(RowReader& reader, const CsvFormat& output, const Layout& layout, OutputSink& sink,
               TolveraUnit::TMeshTable* table, BatchOutcome& outcome)
        : FReader(reader), FLayout(layout), FSink(sink), FTable(table),
          FOutcome(outcome), FHalves{Half(reader.Format(), output, layout),
                                     Half(reader.Format(), output, layout)} {}

    void Add(const RowSpan& span) { FSpans.push_back(span); }

    // Looks up and writes the rows added so far; then their bytes may go.
    bool Run() {
        const std::size_t n = FSpans.size();
        FRows.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            FRows[i].Text = FReader.Text(FSpans[i]);
        FSpans.clear();
        SideBySide(n, [this](int half, std::size_t first, std::size_t end) {
            FHalves[half].Locator.Locate(FRows.data() + first, end - first);
        });
        if (FTable && !ReadFactors(*FTable, FRows.data(), n, FFactors))
            FOutcome.TableBusy = true;
        // A short batch leaves the second half empty: nothing of an earlier batch stays in it.
        for (Half& half : FHalves) {
            half.Text.clear();
            half.Counts = {};
        }
        SideBySide(n, [this](int half, std::size_t first, std::size_t end) {
            for (std::size_t i = first; i < end; ++i)
                Write(half, FRows[i]);
        });
        FOutcome.Unwritable = 0;
        for (Half& half : FHalves) {
            FOutcome.Rows += half.Counts.Rows;
            FOutcome.LookedUp += half.Counts.LookedUp;
            FOutcome.Failed += half.Counts.Failed;
            FCut += half.Counts.Cut;
            FOutcome.Unwritable += half.Writer.Codec().Unwritable();
        }
        return FSink.Write(FHalves[0].Text) && FSink.Write(FHalves[1].Text);
    }

    RowWriter& Writer() { return FHalves[0].Writer; }
    // Rows that got no factor because the table ended before their records.
    std::size_t Cut() const { return FCut; }

private:
    struct RowCounts {
        std::size_t Rows = 0;
        std::size_t LookedUp = 0;
        std::size_t Failed = 0;
        std::size_t Cut = 0;
    };

    // What each half works on, on a cache line of its own: the two threads write their text and
    // counts row after row, and sharing a line would make each core wait for the other's writes.
    struct alignas(64) Half {
        Half(const CsvFormat& input, const CsvFormat& output, const Layout& layout)
            : Locator(layout, input), Writer(input, output, layout) {}
        RowLocator Locator;
        RowWriter Writer;
        std::string Text;
        RowCounts Counts;
    };

    void Write(int index, const SiteRow& row) {
        Half& half = FHalves[index];
        const RowStatus status = LocalStatus(row);
        const QString error =
            status == RowStatus::Error
                ? RowMessage(row, FLayout, half.Writer.Delimiter(), half.Writer.InputCodec())
                : QString();
        half.Writer.Row(half.Text, row, FNoValues, status, error);
        if (row.Fault == RowFault::Blank)
            return;
        ++half.Counts.Rows;
        ++(status == RowStatus::Error ? half.Counts.Failed : half.Counts.LookedUp);
        half.Counts.Cut += row.Site.Status == Mesh::SiteStatus::TableCut;
    }

    RowReader& FReader;
    const Layout& FLayout;
    OutputSink& FSink;
    TolveraUnit::TMeshTable* FTable;
    BatchOutcome& FOutcome;
    std::vector<RowSpan> FSpans;
    std::vector<SiteRow> FRows;
    Mesh::FactorReader FFactors;
    Half FHalves[2];
    const std::vector<std::string> FNoValues;
    std::size_t FCut = 0;
};

void Run(int input, const OutputOpener& openOutput, TolveraUnit::TMeshTable* table,
         const BatchOptions& options, BatchOutcome& outcome) {
    RowReader reader(input);
    ListStart start;
    if (!StartList(reader, options, start, outcome))
        return;
    if (NeedsPlaces(start.ListLayout, options.Places)) {
        // Addresses are asked one at a time and their answers kept: the whole list at once.
        RemoteSettings local;
        local.Asked.Versions.clear();
        RemoteOutcome whole;
        whole.Format = outcome.Format;
        RunWholeList(reader, start, -1, openOutput, table, options, local, whole);
        outcome = whole;
        return;
    }
    std::string openError;
    const int output = openOutput(openError);
    if (output < 0) {
        outcome.Fail(BatchEnd::WriteFailed, openError);
        return;
    }
    OutputSink sink(output);
    outcome.Written = OutputFormat(reader.Format(), options.Output);
    LocalBatch batch(reader, outcome.Written, start.ListLayout, sink, table, outcome);
    std::vector<std::string_view> lead;
    for (const RowSpan& span : start.Lead)
        lead.push_back(reader.Text(span));
    batch.Writer().Header(sink.Text(), lead,
                          start.Header ? reader.Text(*start.Header) : std::string_view(), {});
    for (const RowSpan& span : start.Rows)
        batch.Add(span);

    // The rows of each read go out before the next read: from a pipe, rows go out as they come;
    // from a file, a few tens of thousands at a time, which the table serves from its mapping.
    bool written = true;
    while (written) {
        RowSpan span;
        while (reader.Next(span))
            batch.Add(span);
        written = batch.Run();
        reader.Release();
        if (reader.Ended())
            break;
        reader.Read();
        if (!reader.SystemError().empty()) {
            outcome.Fail(BatchEnd::ReadFailed, reader.SystemError());
            return;
        }
    }
    if (sink.Failed())
        outcome.Fail(BatchEnd::WriteFailed, sink.SystemError());
    else if (reader.TooLong())
        outcome.Fail(BatchEnd::RowTooLong, reader.Failure());
    if (batch.Cut() > 0)
        outcome.Fail(BatchEnd::TableCut, TableCutRunMessage(batch.Cut()));
}

} // namespace

BatchOutcome RunLocalBatch(int input, const OutputOpener& openOutput,
                           TolveraUnit::TMeshTable* table, const BatchOptions& options) {
    return RunGuarded<BatchOutcome>(
        [&](BatchOutcome& outcome) { Run(input, openOutput, table, options, outcome); });
}

} // namespace Sites
