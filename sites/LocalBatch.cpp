#include "sites/LocalBatch.h"

#include "sites/RemoteBatch.h"

#include "mesh/SiteLookup.h"
#include "rtl/SideBySide.h"
#include "sites/ListStart.h"
#include "sites/OutputColumns.h"
#include "sites/OutputSink.h"
#include "sites/RowReader.h"
#include "sites/RowWriter.h"
#include "sites/SiteRows.h"

#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Sites {

namespace {

class LocalBatch {
public:
    LocalBatch(RowReader& reader, const CsvFormat& output, const Layout& layout, OutputSink& sink,
               TolveraUnit::TMeshTable* table, BatchOutcome& outcome)
        : FReader(reader), FLayout(layout), FSink(sink), FTable(table), FOutcome(outcome) {
        for (std::size_t i = 0; i < SideBySide::Parts(); ++i)
            FParts.push_back(std::make_unique<Part>(reader.Format(), output, layout));
        FWriting.resize(FParts.size());
    }
    ~LocalBatch() { Finish(); }
    LocalBatch(const LocalBatch&) = delete;
    LocalBatch& operator=(const LocalBatch&) = delete;

    void Add(const RowSpan& span) { FSpans.push_back(span); }

    // Looks up the rows added so far and hands their text to the writing; then their bytes may
    // go. False once a write has failed.
    bool Run() {
        const std::size_t n = FSpans.size();
        FRows.resize(n);
        SideBySide::Run(n, FParts.size(),
                        [this](std::size_t part, std::size_t first, std::size_t end) {
                            for (std::size_t i = first; i < end; ++i)
                                FRows[i].Text = FReader.Text(FSpans[i]);
                            FParts[part]->Locator.Locate(FRows.data() + first, end - first);
                        });
        FSpans.clear();
        if (FTable && !ReadFactors(*FTable, FRows.data(), n, FFactors))
            FOutcome.TableBusy = true;
        // A short batch leaves the later parts empty: nothing of an earlier batch stays in them.
        for (const std::unique_ptr<Part>& part : FParts) {
            part->Text.clear();
            part->Counts = {};
        }
        SideBySide::Run(n, FParts.size(),
                        [this](std::size_t part, std::size_t first, std::size_t end) {
                            for (std::size_t i = first; i < end; ++i)
                                Write(*FParts[part], FRows[i]);
                        });
        FOutcome.Unwritable = 0;
        for (const std::unique_ptr<Part>& part : FParts) {
            FOutcome.Rows += part->Counts.Rows;
            FOutcome.LookedUp += part->Counts.LookedUp;
            FOutcome.Failed += part->Counts.Failed;
            FCut += part->Counts.Cut;
            FOutcome.Unwritable += part->Writer.Codec().Unwritable();
        }
        // The rows go out on a thread of their own while the next rows are read and looked up
        // (writing a million rows to a file's cache costs more than any other single step), in
        // order: the earlier rows' writing ends first.
        if (!Finish())
            return false;
        for (std::size_t part = 0; part < FParts.size(); ++part)
            std::swap(FParts[part]->Text, FWriting[part]);
        try {
            FWriter = std::thread([this] { FWritten = WriteTexts(); });
            return true;
        } catch (const std::system_error&) {
            FWritten = WriteTexts(); // no thread to be had: here
            return FWritten;
        }
    }

    // Waits until the rows handed to the writing are written; false when a write failed.
    bool Finish() {
        if (FWriter.joinable())
            FWriter.join();
        return FWritten;
    }

    RowWriter& Writer() { return FParts[0]->Writer; }
    // Rows that got no factor because the table ended before their records.
    std::size_t Cut() const { return FCut; }

private:
    struct RowCounts {
        std::size_t Rows = 0;
        std::size_t LookedUp = 0;
        std::size_t Failed = 0;
        std::size_t Cut = 0;
    };

    // What each part works on, on cache lines of its own: the threads write their text and
    // counts row after row, and sharing a line would make each core wait for the others' writes.
    struct alignas(64) Part {
        Part(const CsvFormat& input, const CsvFormat& output, const Layout& layout)
            : Locator(layout, input), Writer(input, output, layout) {}
        RowLocator Locator;
        RowWriter Writer;
        std::string Text;
        RowCounts Counts;
    };

    bool WriteTexts() {
        for (const std::string& text : FWriting) {
            if (!FSink.Write(text))
                return false;
        }
        return true;
    }

    void Write(Part& part, const SiteRow& row) {
        const RowStatus status = LocalStatus(row);
        const QString error =
            status == RowStatus::Error
                ? RowMessage(row, FLayout, part.Writer.Delimiter(), part.Writer.InputCodec())
                : QString();
        part.Writer.Row(part.Text, row, FNoValues, status, error);
        if (row.Fault == RowFault::Blank)
            return;
        ++part.Counts.Rows;
        ++(status == RowStatus::Error ? part.Counts.Failed : part.Counts.LookedUp);
        part.Counts.Cut += row.Site.Status == Mesh::SiteStatus::TableCut;
    }

    RowReader& FReader;
    const Layout& FLayout;
    OutputSink& FSink;
    TolveraUnit::TMeshTable* FTable;
    BatchOutcome& FOutcome;
    std::vector<RowSpan> FSpans;
    std::vector<SiteRow> FRows;
    Mesh::FactorReader FFactors;
    std::vector<std::unique_ptr<Part>> FParts;
    const std::vector<std::string> FNoValues;
    std::size_t FCut = 0;
    // The text of the rows being written, and who writes it.
    std::vector<std::string> FWriting;
    std::thread FWriter;
    bool FWritten = true; // read only once the writer has ended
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

    // The rows of each read go out while the next is read: from a pipe, rows go out as they come;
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
    batch.Finish();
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
