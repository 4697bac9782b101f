/*
 * Puts a spreadsheet through the site lookup by turning its rows into CSV records, and writes the
 * answers as a workbook or as CSV. Each record is kept twice, index for index: with its numbers'
 * full digits for reading positions, and in the short form for showing. ReadList fills one
 * ReadSheetList with layout, located rows, statuses and errors, which both batches build on. The
 * local one writes that list straight out; the remote one feeds the full-digit records to
 * RunRemoteBatch through an in-memory file, collects each row's answer in a callback and then
 * writes the workbook.
 */
#include "sites/SheetBatch.h"

#include "mesh/SiteLookup.h"
#include "sites/CsvFields.h"
#include "sites/OutputColumns.h"
#include "sites/OutputSink.h"
#include "sites/RowWriter.h"
#include "sites/SiteRows.h"
#include "sites/TextEncoding.h"
#include "sites/XlsxOutput.h"

#include <QCoreApplication>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace Sites {

namespace {

// A number cell's text as the position reader takes it: every digit of the double, so that the
// reader's correctly rounded value is the double itself (a double below 10^6 has at most 52
// binary, so at most 52 decimal, places).
std::string ExactText(const SheetCell& cell) {
    // The comparison is negated so that NaN, for which it is false, takes the short form too,
    // along with infinities and numbers of a million or more.
    if (cell.Type != SheetCell::Kind::Number || !(std::fabs(cell.Number) < 1e6))
        return CellText(cell);
    char text[128];
    const auto result =
        std::to_chars(text, text + sizeof text, cell.Number, std::chars_format::fixed, 60);
    std::string exact(text, result.ptr);
    // The fixed form has a decimal point, so the zeros of a whole number's own digits are out of
    // reach: 100 is written as "100.000...", cut to "100." here and to "100" below.
    exact.erase(exact.find_last_not_of('0') + 1);
    if (exact.back() == '.')
        exact.pop_back();
    return exact;
}

} // namespace

// One record for each sheet row, blank ones too, so that an index means the same row in both
// forms. ReadList and WriteCsv count on that when they swap one form for the other.
std::vector<std::string> SheetRecords(const Sheet& sheet, bool exact) {
    std::vector<std::string> records;
    records.reserve(sheet.Rows.size());
    for (const std::vector<SheetCell>& cells : sheet.Rows) {
        std::string& record = records.emplace_back();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0)
                record += ',';
            AppendField(record, exact ? ExactText(cells[c]) : CellText(cells[c]), ',');
        }
    }
    return records;
}

// Returns a descriptor that the caller closes, set back to its start so that a reader gets the
// text from the first byte; -1 when the memory file cannot be made or filled. An empty text gives
// an empty file.
int TextDescriptor(const std::string& text) {
    const int fd = ::memfd_create("tolvera-list", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

namespace {

// `rows`, `values`, `statuses` and `errors` run in step, and rows[k] belongs to records[first +
// k]. On false the outcome already carries the reason.
bool WriteCsv(const std::string& path, const CsvFormat& input, const CsvFormat& output,
              const Layout& layout, const std::vector<std::string>& records,
              const std::vector<SiteRow>& rows, std::size_t first, const ServiceChoice& appended,
              const std::vector<std::vector<std::string>>& values,
              const std::vector<RowStatus>& statuses, const std::vector<QString>& errors,
              BatchOutcome& outcome) {
    // O_TRUNC empties an existing file at once, so a later failure leaves a part of the new output
    // there, not the old content.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        outcome.Fail(BatchEnd::WriteFailed, std::string(std::strerror(errno)));
        return false;
    }
    OutputSink sink(fd);
    RowWriter writer(input, output, layout);
    std::vector<std::string_view> lead(records.begin(),
                                       records.begin() + static_cast<std::ptrdiff_t>(layout.Lead));
    writer.Header(sink.Text(), lead,
                  layout.Header ? std::string_view(records[layout.Lead]) : std::string_view(),
                  appended);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // The row was located from the record with the full digits; its text is exchanged in a
        // copy, so that the output echoes 35.1 as the sheet shows it rather than its long binary
        // expansion.
        SiteRow row = rows[k];
        row.Text = records[first + k];
        writer.Row(sink.Text(), row, values[k], statuses[k], errors[k]);
        sink.FlushIfFull();
    }
    sink.Flush();
    outcome.Unwritable = writer.Codec().Unwritable();
    // Closed before the results are judged, so the descriptor is released on failure too. A file
    // system may report a delayed write error as late as this, which is why the close counts as
    // part of the writing.
    const bool closed = ::close(fd) == 0;
    if (sink.Failed() || !closed) {
        outcome.Fail(BatchEnd::WriteFailed,
                     sink.Failed() ? sink.SystemError() : std::string(std::strerror(errno)));
        return false;
    }
    return true;
}

// A sheet read as a list: its layout, its rows below the header (blank ones too) located, their
// places made positions (PlaceRows.h) and looked up in the table, each row's local status and
// error.
struct ReadSheetList {
    std::vector<std::string> Exact;    // the records as the position reader takes them
    std::vector<std::string> Shortest; // as the sheet shows them
    Layout ListLayout;
    std::size_t First = 0; // the record of Rows[0]
    std::vector<SiteRow> Rows;
    bool Placed = false;    // the rows' places were made positions
    ServiceChoice Appended; // the place columns, after the local ones
    PlaceResults Places;    // their texts, one row each
    std::vector<RowStatus> Statuses;
    std::vector<QString> Errors;
    CsvFormat Format;
};

// On false the outcome holds the reason and the list is incomplete. The order matters: layout,
// location, places, factors, and last the statuses, which are judged from what the earlier steps
// left in each row.
bool ReadList(const Sheet& sheet, TolveraUnit::TMeshTable* table, const BatchOptions& options,
              ReadSheetList& list, BatchOutcome& outcome) {
    list.Exact = SheetRecords(sheet, true);
    list.Shortest = SheetRecords(sheet, false);
    TextCodec codec(Encoding::Utf8);
    LayoutFinder finder(options.Columns, codec);
    LayoutFinder::State state = LayoutFinder::State::NeedMore;
    std::vector<Field> fields;
    for (std::size_t r = 0; r < list.Shortest.size() && state == LayoutFinder::State::NeedMore;
         ++r) {
        SplitFields(list.Shortest[r], ',', fields);
        state = finder.Offer(fields);
    }
    if (state == LayoutFinder::State::NeedMore)
        state = finder.End();
    if (state == LayoutFinder::State::Refused) {
        outcome.Fail(BatchEnd::ColumnsUnfit, finder.Error());
        return false;
    }
    const Layout& layout = list.ListLayout = finder.Result();
    if (const QString conflict = PlaceConflict(layout, options.Places); !conflict.isEmpty()) {
        outcome.Fail(BatchEnd::ColumnsUnfit, conflict);
        return false;
    }
    // With two records above the header, Lead is 2, the header is record 2 and the first row is
    // record 3. Without a header the rows start at record 0.
    const std::size_t first = list.First = layout.Header ? layout.Lead + 1 : 0;
    std::vector<SiteRow>& rows = list.Rows;
    // A header in the last record leaves no rows; the std::min keeps the unsigned difference from
    // wrapping should `first` lie past the end.
    rows.resize(list.Exact.size() - std::min(first, list.Exact.size()));
    for (std::size_t k = 0; k < rows.size(); ++k)
        rows[k].Text = list.Exact[first + k];
    // The sheet's text is UTF-8 whatever the cells held; read and written as such.
    CsvFormat& format = list.Format;
    format.TextEncoding = Encoding::Utf8;
    format.ByteOrderMark = true;
    format.CrLf = true;
    outcome.Format = format;
    RowLocator(layout, format).Locate(rows.data(), rows.size());
    // Addresses, survey coordinates and Tokyo Datum positions made positions, as in a CSV list;
    // their columns come after the local ones.
    PlaceResults& places = list.Places;
    list.Placed = NeedsPlaces(layout, options.Places);
    if (list.Placed)
        ResolvePlaces(layout, format, options.Places, rows.data(), rows.size(), places);
    list.Appended.PlaceColumns = PlaceColumns(layout, options.Places);
    // Adds what ResolvePlaces did not fill: rows of empty texts, one for each place column, so
    // that the writers find an entry for every row even when no place was resolved.
    places.Texts.resize(rows.size(), std::vector<std::string>(list.Appended.PlaceColumns.size()));
    Mesh::FactorReader factors;
    if (table && !ReadFactors(*table, rows.data(), rows.size(), factors))
        outcome.TableBusy = true;

    list.Statuses.assign(rows.size(), RowStatus::Ok);
    list.Errors.assign(rows.size(), QString());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // A blank row keeps the Ok status and the empty error set above, and enters none of the
        // counts.
        if (rows[k].Fault == RowFault::Blank)
            continue;
        RowStatus& status = list.Statuses[k] = LocalStatus(rows[k]);
        if (list.Placed && rows[k].Fault == RowFault::Place) {
            list.Errors[k] = places.Errors[k];
            if (places.Unanswered[k])
                status = RowStatus::Unanswered;
        } else if (!rows[k].LookedUp()) {
            SiteRow shown = rows[k];
            shown.Text = list.Shortest[first + k]; // the cell as the sheet shows it
            list.Errors[k] = RowMessage(shown, layout, ',', codec);
        }
        ++outcome.Rows;
        // A comparison adds 1 or 0, so a row raises at most one of Unanswered and Failed, while it
        // may count as unanswered and looked up together.
        outcome.Unanswered += status == RowStatus::Unanswered;
        outcome.Failed += status == RowStatus::Error;
        outcome.LookedUp += status != RowStatus::Error && rows[k].LookedUp();
    }
    return true;
}

void Run(const Sheet& sheet, TolveraUnit::TMeshTable* table, const BatchOptions& options,
         const SheetOutput& output, BatchOutcome& outcome) {
    ReadSheetList list;
    if (!ReadList(sheet, table, options, list, outcome))
        return;
    std::string error;
    if (output.Kind == SheetOutputKind::Xlsx) {
        outcome.Written = list.Format;
        const SheetResult result{sheet,          list.ListLayout, list.Rows,
                                 list.First,     list.Statuses,   list.Errors,
                                 output.Sources, &list.Appended,  &list.Places.Texts};
        if (!WriteResultWorkbook(output.Path, result, error))
            outcome.Fail(BatchEnd::WriteFailed, error);
        return;
    }
    outcome.Written = OutputFormat(list.Format, options.Output);
    WriteCsv(output.Path, list.Format, outcome.Written, list.ListLayout, list.Shortest, list.Rows,
             list.First, list.Appended, list.Places.Texts, list.Statuses, list.Errors, outcome);
}

void RunRemote(const Sheet& sheet, TolveraUnit::TMeshTable* table, const BatchOptions& options,
               const RemoteSettings& settings, const SheetOutput& output, RemoteOutcome& outcome) {
    // The sheet's layout and rows; their places are made positions by the remote batch below
    // (the address search asked there, once), which hands each row over as it located it.
    ReadSheetList list;
    // The counts of this first pass go into an outcome of their own, since the remote batch
    // reports on the same rows; from here only a failure is handed on.
    BatchOutcome local;
    BatchOptions known = options;
    known.Places.Geocoding.AskSearch = false;
    known.Places.Progress = nullptr;
    known.Places.Asking = nullptr;
    if (!ReadList(sheet, table, known, list, local)) {
        outcome.Fail(local.End, local.Message);
        return;
    }
    std::string text;
    for (const std::string& record : list.Exact) {
        text += record;
        text += '\n';
    }
    const int input = TextDescriptor(text);
    if (input < 0) {
        outcome.Fail(BatchEnd::ReadFailed, std::string(std::strerror(errno)));
        return;
    }
    // The remote batch's own CSV output is not kept: its rows' answers are, as they come, for
    // the workbook.
    std::vector<std::vector<std::string>> values(list.Rows.size());
    RemoteSettings asked = settings;
    asked.Row = [&](std::size_t row, const SiteRow& located, RowStatus status,
                    const std::vector<std::string>& texts, const QString& error) {
        if (row >= list.Rows.size())
            return;
        SiteRow& kept = list.Rows[row];
        kept.Fault = located.Fault;
        kept.Converted = located.Converted;
        kept.Position = located.Position;
        kept.Site = located.Site;
        list.Statuses[row] = status;
        values[row] = texts;
        // Other faults keep the message ReadList made, because that one quotes the cell as the
        // sheet shows it, whereas the remote batch saw the full digits.
        if (kept.LookedUp() || (list.Placed && kept.Fault == RowFault::Place))
            list.Errors[row] = error;
        if (settings.Row)
            settings.Row(row, located, status, texts, error);
    };
    const OutputOpener discard = [](std::string& error) {
        const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            error = std::strerror(errno);
        return fd;
    };
    int written = -1;
    // The descriptor is noted on its way out, so that it can be closed below; it stays -1 when the
    // opener is not called or /dev/null does not open.
    const OutputOpener opener = [&](std::string& error) { return written = discard(error); };
    BatchOptions sheetOptions = options;
    sheetOptions.Format = FormatChoice{}; // the records are UTF-8 CSV, whatever the options say
    outcome = RunRemoteBatch(input, -1, opener, table, sheetOptions, asked);
    ::close(input);
    if (written >= 0)
        ::close(written);
    outcome.Format = outcome.Written = list.Format;
    // The workbook is written for these three ends alone; after another one the outcome goes back
    // as it is and nothing is written to output.Path.
    const bool whole = outcome.End == BatchEnd::Done || outcome.End == BatchEnd::TableCut ||
                       outcome.End == BatchEnd::NothingFound;
    if (!whole)
        return;
    std::string error;
    ServiceChoice columns = settings.Asked;
    columns.PlaceColumns = list.Appended.PlaceColumns; // the remote batch's values begin with them
    const SheetResult result{sheet,       list.ListLayout, list.Rows, list.First, list.Statuses,
                             list.Errors, output.Sources,  &columns,  &values};
    if (!WriteResultWorkbook(output.Path, result, error))
        outcome.Fail(BatchEnd::WriteFailed, error);
}

} // namespace

BatchOutcome RunSheetBatch(const Sheet& sheet, TolveraUnit::TMeshTable* table,
                           const BatchOptions& options, const SheetOutput& output) {
    return RunGuarded<BatchOutcome>(
        [&](BatchOutcome& outcome) { Run(sheet, table, options, output, outcome); });
}

RemoteOutcome RunRemoteSheetBatch(const Sheet& sheet, TolveraUnit::TMeshTable* table,
                                  const BatchOptions& options, const RemoteSettings& settings,
                                  const SheetOutput& output) {
    return RunGuarded<RemoteOutcome>([&](RemoteOutcome& outcome) {
        RunRemote(sheet, table, options, settings, output, outcome);
    });
}

} // namespace Sites
