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
#include <unistd.h>

namespace Sites {

namespace {

// A number cell's text as the position reader takes it: every digit of the double, so that the
// reader's correctly rounded value is the double itself (a double below 10^6 has at most 52
// binary, so at most 52 decimal, places).
std::string ExactText(const SheetCell& cell) {
    if (cell.Type != SheetCell::Kind::Number || !(std::fabs(cell.Number) < 1e6))
        return CellText(cell);
    char text[128];
    const auto result =
        std::to_chars(text, text + sizeof text, cell.Number, std::chars_format::fixed, 60);
    std::string exact(text, result.ptr);
    exact.erase(exact.find_last_not_of('0') + 1);
    if (exact.back() == '.')
        exact.pop_back();
    return exact;
}

} // namespace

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

namespace {

bool WriteCsv(const std::string& path, const CsvFormat& input, const CsvFormat& output,
              const Layout& layout, const std::vector<std::string>& records,
              const std::vector<SiteRow>& rows, std::size_t first, const ServiceChoice& appended,
              const std::vector<std::vector<std::string>>& values,
              const std::vector<RowStatus>& statuses, const std::vector<QString>& errors,
              BatchOutcome& outcome) {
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
        SiteRow row = rows[k];
        row.Text = records[first + k];
        writer.Row(sink.Text(), row, values[k], statuses[k], errors[k]);
        sink.FlushIfFull();
    }
    sink.Flush();
    outcome.Unwritable = writer.Codec().Unwritable();
    const bool closed = ::close(fd) == 0;
    if (sink.Failed() || !closed) {
        outcome.Fail(BatchEnd::WriteFailed,
                     sink.Failed() ? sink.SystemError() : std::string(std::strerror(errno)));
        return false;
    }
    return true;
}

void Run(const Sheet& sheet, TolveraUnit::TMeshTable* table, const BatchOptions& options,
         const SheetOutput& output, BatchOutcome& outcome) {
    const std::vector<std::string> exact = SheetRecords(sheet, true);
    const std::vector<std::string> shortest = SheetRecords(sheet, false);
    const ColumnChoice& columns = options.Columns;
    TextCodec codec(Encoding::Utf8);
    LayoutFinder finder(columns, codec);
    LayoutFinder::State state = LayoutFinder::State::NeedMore;
    std::vector<Field> fields;
    for (std::size_t r = 0; r < shortest.size() && state == LayoutFinder::State::NeedMore; ++r) {
        SplitFields(shortest[r], ',', fields);
        state = finder.Offer(fields);
    }
    if (state == LayoutFinder::State::NeedMore)
        state = finder.End();
    if (state == LayoutFinder::State::Refused) {
        outcome.Fail(BatchEnd::ColumnsUnfit, finder.Error());
        return;
    }
    const Layout layout = finder.Result();
    const std::size_t first = layout.Header ? layout.Lead + 1 : 0;
    std::vector<SiteRow> rows(exact.size() - std::min(first, exact.size()));
    for (std::size_t k = 0; k < rows.size(); ++k)
        rows[k].Text = exact[first + k];
    // The sheet's text is UTF-8 whatever the cells held; read and written as such.
    CsvFormat format;
    format.TextEncoding = Encoding::Utf8;
    format.ByteOrderMark = true;
    format.CrLf = true;
    outcome.Format = format;
    RowLocator(layout, format).Locate(rows.data(), rows.size());
    // Addresses, survey coordinates and Tokyo Datum positions made positions, as in a CSV list;
    // their columns come after the local ones.
    PlaceResults places;
    const bool placed = NeedsPlaces(layout, options.Places);
    if (placed)
        ResolvePlaces(layout, format, options.Places, rows.data(), rows.size(), places);
    ServiceChoice appended;
    appended.PlaceColumns = PlaceColumns(layout, options.Places);
    places.Texts.resize(rows.size(), std::vector<std::string>(appended.PlaceColumns.size()));
    Mesh::FactorReader factors;
    if (table && !ReadFactors(*table, rows.data(), rows.size(), factors))
        outcome.TableBusy = true;

    std::vector<RowStatus> statuses(rows.size());
    std::vector<QString> errors(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (rows[k].Fault == RowFault::Blank)
            continue;
        statuses[k] = LocalStatus(rows[k]);
        if (placed && rows[k].Fault == RowFault::Place) {
            errors[k] = places.Errors[k];
            if (places.Unanswered[k])
                statuses[k] = RowStatus::Unanswered;
        } else if (!rows[k].LookedUp()) {
            SiteRow shown = rows[k];
            shown.Text = shortest[first + k]; // the cell as the sheet shows it
            errors[k] = RowMessage(shown, layout, ',', codec);
        }
        ++outcome.Rows;
        outcome.Unanswered += statuses[k] == RowStatus::Unanswered;
        outcome.Failed += statuses[k] == RowStatus::Error;
        outcome.LookedUp += statuses[k] != RowStatus::Error && rows[k].LookedUp();
    }
    std::string error;
    if (output.Kind == SheetOutputKind::Xlsx) {
        outcome.Written = format;
        const SheetResult result{sheet,  layout,         rows,      first,        statuses,
                                 errors, output.Sources, &appended, &places.Texts};
        if (!WriteResultWorkbook(output.Path, result, error))
            outcome.Fail(BatchEnd::WriteFailed, error);
        return;
    }
    outcome.Written = OutputFormat(format, options.Output);
    WriteCsv(output.Path, format, outcome.Written, layout, shortest, rows, first, appended,
             places.Texts, statuses, errors, outcome);
}

} // namespace

BatchOutcome RunSheetBatch(const Sheet& sheet, TolveraUnit::TMeshTable* table,
                           const BatchOptions& options, const SheetOutput& output) {
    return RunGuarded<BatchOutcome>(
        [&](BatchOutcome& outcome) { Run(sheet, table, options, output, outcome); });
}

} // namespace Sites
