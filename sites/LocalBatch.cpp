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
#include <new>
#include <sys/stat.h>
#include <vector>

namespace Sites {

namespace {

// A batch from a file waits for this many rows (or this much text) before its table pass.
constexpr std::size_t BatchRows = std::size_t(1) << 20;
constexpr std::size_t BatchBytes = std::size_t(96) << 20;

// Whether the input is a regular file, read to its end at full speed: its rows can wait for one
// large table pass.
bool IsRegularFile(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

class LocalBatch {
public:
    LocalBatch(RecordReader& reader, const Layout& layout, OutputSink& sink,
               TolveraUnit::TMeshTable* table, BatchOutcome& outcome)
        : FReader(reader), FLayout(layout), FSink(sink), FTable(table), FOutcome(outcome),
          FLocator(layout, reader.Format().Delimiter), FWriter(reader.Format(), layout) {}

    void Add(const RecordSpan& span) { FSpans.push_back(span); }
    std::size_t Pending() const { return FSpans.size(); }

    // Looks up and writes the rows added so far; then their bytes may go.
    bool Run() {
        const std::size_t n = FSpans.size();
        FRows.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            FRows[i].Record = FReader.Text(FSpans[i]);
        FLocator.Locate(FRows.data(), n);
        if (FTable && !ReadFactors(*FTable, FRows.data(), n, FFactors))
            FOutcome.TableBusy = true;
        std::string& out = FSink.Text();
        for (std::size_t i = 0; i < n && !FSink.Failed(); ++i) {
            const SiteRow& row = FRows[i];
            const RowStatus status = LocalStatus(row);
            const QString error =
                row.LookedUp() ? QString()
                               : RowMessage(row, FLayout, FWriter.Delimiter(), FWriter.Codec());
            FWriter.Row(out, row, FNoValues, status, error);
            ++FOutcome.Rows;
            ++(status == RowStatus::Error ? FOutcome.Failed : FOutcome.LookedUp);
            FSink.FlushIfFull();
        }
        FSpans.clear();
        FOutcome.Unwritable = FWriter.Codec().Unwritable();
        return !FSink.Failed();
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
    QString error;
    switch (StartList(reader, options.Format, options.Columns, start, error)) {
    case StartResult::Ok:
        break;
    case StartResult::ReadFailed:
        outcome.ReadFailed = true;
        outcome.SystemError = reader.SystemError();
        return;
    case StartResult::InputError:
        outcome.InputError = error;
        return;
    case StartResult::ColumnError:
        outcome.ColumnError = error;
        return;
    }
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

    // From a pipe, what has come is written before waiting for more.
    const bool gather = IsRegularFile(input);
    bool written = true;
    while (written) {
        RecordSpan span;
        while (reader.Next(span))
            batch.Add(span);
        const bool full = batch.Pending() >= BatchRows || reader.Held() >= BatchBytes;
        if (reader.Ended() || full || (!gather && batch.Pending() > 0)) {
            written = batch.Run() && sink.Flush();
            reader.Release();
        }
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
    BatchOutcome outcome;
    try {
        Run(input, openOutput, table, options, outcome);
    } catch (const std::bad_alloc&) {
        outcome.WriteFailed = true;
        outcome.SystemError = std::strerror(ENOMEM);
    }
    return outcome;
}

} // namespace Sites
