#include "sites/LocalBatch.h"

#include "mesh/SiteLookup.h"
#include "sites/ListStart.h"
#include "sites/OutputColumns.h"
#include "sites/OutputSink.h"
#include "sites/RecordReader.h"
#include "sites/RowWriter.h"
#include "sites/SiteRows.h"

#include <vector>

namespace Sites {

namespace {

class LocalBatch {
public:
    LocalBatch(RecordReader& reader, const Layout& layout, OutputSink& sink,
               TolveraUnit::TMeshTable* table, BatchOutcome& outcome)
        : FReader(reader), FLayout(layout), FSink(sink), FTable(table), FOutcome(outcome),
          FLocator(layout, reader.Format().Delimiter), FWriter(reader.Format(), layout) {}

    void Add(const RecordSpan& span) { FSpans.push_back(span); }

    // Looks up and writes the rows added so far; then their bytes may go.
    bool Run() {
        const std::size_t n = FSpans.size();
        FRows.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            FRows[i].Record = FReader.Text(FSpans[i]);
        FSpans.clear();
        FLocator.Locate(FRows.data(), n);
        if (FTable && !ReadFactors(*FTable, FRows.data(), n, FFactors))
            FOutcome.TableBusy = true;
        std::string& out = FSink.Text();
        for (std::size_t i = 0; i < n && FSink.FlushIfFull(); ++i) {
            const SiteRow& row = FRows[i];
            const RowStatus status = LocalStatus(row);
            const QString error =
                row.LookedUp() ? QString()
                               : RowMessage(row, FLayout, FWriter.Delimiter(), FWriter.Codec());
            FWriter.Row(out, row, FNoValues, status, error);
            ++FOutcome.Rows;
            ++(status == RowStatus::Error ? FOutcome.Failed : FOutcome.LookedUp);
        }
        FOutcome.Unwritable = FWriter.Codec().Unwritable();
        return FSink.Flush();
    }

    RowWriter& Writer() { return FWriter; }

private:
    RecordReader& FReader;
    const Layout& FLayout;
    OutputSink& FSink;
    TolveraUnit::TMeshTable* FTable;
    BatchOutcome& FOutcome;
    std::vector<RecordSpan> FSpans;
    std::vector<SiteRow> FRows;
    RowLocator FLocator;
    Mesh::FactorReader FFactors;
    RowWriter FWriter;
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
        written = batch.Run();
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
