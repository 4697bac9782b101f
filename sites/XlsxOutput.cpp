/*
 * Writes a looked-up list into a new workbook with libxlsxwriter, in one pass from the top row
 * down. WriteResultWorkbook copies each input row and puts the appended values in fixed columns to
 * its right, then adds a second sheet of sources. Workbook owns the library's handle; SheetWriter
 * writes typed cells and remembers each column's widest content, which SetWidths applies at the
 * end. In the library's constant-memory mode a finished row is flushed, so rows have to be written
 * in ascending order.
 */
#include "sites/XlsxOutput.h"

#include "mesh/MeshTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <xlsxwriter.h>

namespace Sites {

namespace {

// How many narrow characters wide a text shows: East Asian wide characters count two.
double DisplayWidth(std::string_view utf8) {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // A character beyond the basic plane is two UTF-16 units: the high surrogate counts 2 and the
    // low one 0, so the pair counts 2. "東京A" gives 2 + 2 + 1 = 5.
    double width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 && !c.isLowSurrogate() ? 2 : c.isLowSurrogate() ? 0 : 1;
    return width;
}

// A float32 as the CSV's column writes it, read back as the double of that text: the cell holds
// the value the CSV shows (35.6862755), not the float's binary expansion.
double AsText(float value, void (*write)(std::string&, float)) {
    std::string text;
    write(text, value);
    return std::strtod(text.c_str(), nullptr);
}

// Owns the libxlsxwriter workbook. Its sheets and formats belong to the library and are freed on
// closing, so no SheetWriter or format may be used after Close.
class Workbook {
public:
    explicit Workbook(const std::string& path) {
        // Rows go out as they are written, their texts inline: the memory stays that of a row.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        FBook = workbook_new_opt(path.c_str(), &options);
        if (!FBook)
            return;
        Bold = workbook_add_format(FBook);
        format_set_bold(Bold);
        Coordinate = workbook_add_format(FBook);
        format_set_num_format(Coordinate, "0.0000000");
        Factor = workbook_add_format(FBook);
        format_set_num_format(Factor, "0.0000");
    }
    ~Workbook() {
        if (FBook)
            workbook_close(FBook);
    }
    bool Opened() const { return FBook != nullptr; }
    lxw_worksheet* AddSheet(const std::string& name) {
        // A null name lets the library choose one, such as Sheet1. It refuses a name with
        // forbidden characters or one already in use, and the default is taken instead: an input
        // sheet itself called 出典 makes the second sheet fall back this way.
        lxw_worksheet* sheet = workbook_add_worksheet(FBook, name.empty() ? nullptr : name.c_str());
        return sheet ? sheet : workbook_add_worksheet(FBook, nullptr);
    }
    lxw_error Close() {
        const lxw_error result = workbook_close(FBook);
        // workbook_close frees the handle, so it is cleared to keep the destructor from closing it
        // a second time.
        FBook = nullptr;
        return result;
    }

    lxw_format* Bold = nullptr;
    lxw_format* Coordinate = nullptr;
    lxw_format* Factor = nullptr;

private:
    lxw_workbook* FBook = nullptr;
};

class SheetWriter {
public:
    explicit SheetWriter(lxw_worksheet* sheet) : FSheet(sheet) {}

    void Text(lxw_row_t row, lxw_col_t col, std::string_view text, lxw_format* format = nullptr) {
        if (text.empty())
            return;
        // The library needs a terminated string, which a string_view does not promise.
        const std::string copy(text);
        worksheet_write_string(FSheet, row, col, copy.c_str(), format);
        Fit(col, DisplayWidth(text));
    }
    void Number(lxw_row_t row, lxw_col_t col, double value, lxw_format* format, double width) {
        worksheet_write_number(FSheet, row, col, value, format);
        Fit(col, width);
    }
    // A value the service gave: a decimal number as a number, anything else as text.
    void Value(lxw_row_t row, lxw_col_t col, const std::string& text) {
        double value = 0;
        const char* end = text.data() + text.size();
        const auto parsed = std::from_chars(text.data(), end, value);
        // The whole text has to parse: "0.25" becomes a number, while "12 m", "+3" (from_chars
        // takes no plus sign), "nan" and "1e400" (out of range) stay text.
        if (!text.empty() && parsed.ec == std::errc() && parsed.ptr == end && std::isfinite(value))
            Number(row, col, value, nullptr, static_cast<double>(text.size()));
        else
            Text(row, col, text);
    }
    void Cell(lxw_row_t row, lxw_col_t col, const SheetCell& cell) {
        switch (cell.Type) {
        case SheetCell::Kind::Empty:
            return;
        case SheetCell::Kind::Text:
            Text(row, col, cell.Text);
            return;
        case SheetCell::Kind::Boolean:
            worksheet_write_boolean(FSheet, row, col, cell.Number != 0, nullptr);
            Fit(col, 5);
            return;
        case SheetCell::Kind::Number:
            Number(row, col, cell.Number, nullptr, static_cast<double>(CellText(cell).size()));
            return;
        }
    }
    // The widths found, within bounds, a little room added.
    void SetWidths() {
        // A widest content of 10 gives 12; 1 gives 3, raised to 6; 80 is cut to 60. An unused
        // column left of a used one counts as 0 and gets 6.
        for (std::size_t c = 0; c < FWidths.size(); ++c)
            worksheet_set_column(FSheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                                 std::clamp(FWidths[c] + 2, 6.0, 60.0), nullptr);
    }
    lxw_worksheet* Sheet() { return FSheet; }

private:
    void Fit(lxw_col_t col, double width) {
        if (FWidths.size() <= col)
            FWidths.resize(col + 1, 0);
        FWidths[col] = std::max(FWidths[col], width);
    }

    lxw_worksheet* FSheet;
    std::vector<double> FWidths;
};

} // namespace

// Statuses, Errors and, when present, ServiceValues are read with the same index as Rows, so they
// have to be as long, and Input.Rows must reach FirstRow + Rows.size().
bool WriteResultWorkbook(const std::string& path, const SheetResult& result, std::string& error) {
    Workbook book(path);
    if (!book.Opened()) {
        error = "the workbook cannot be created";
        return false;
    }
    const Layout& layout = result.ListLayout;
    const Sheet& input = result.Input;
    SheetWriter out(book.AddSheet(input.Name.size() <= 31 ? input.Name : std::string()));
    const auto columns = static_cast<lxw_col_t>(layout.Columns);
    lxw_row_t row = 0;
    // The rows above the header, and the header with the appended columns' names.
    const std::size_t headerRow = layout.Header ? layout.Lead : 0;
    for (std::size_t r = 0; r < headerRow; ++r, ++row)
        for (std::size_t c = 0; c < input.Rows[r].size(); ++c)
            out.Cell(row, static_cast<lxw_col_t>(c), input.Rows[r][c]);
    if (layout.Header) {
        for (std::size_t c = 0; c < input.Rows[headerRow].size(); ++c)
            out.Cell(row, static_cast<lxw_col_t>(c), input.Rows[headerRow][c]);
    } else {
        // A list without a header gets one made up, in a row of its own: a column at index 2 that
        // holds no coordinate is headed "column3".
        for (std::size_t c = 0; c < layout.Columns; ++c)
            out.Text(row, static_cast<lxw_col_t>(c),
                     c == layout.Latitude    ? std::string("latitude")
                     : c == layout.Longitude ? std::string("longitude")
                                             : "column" + std::to_string(c + 1),
                     book.Bold);
    }
    const std::vector<std::string> appended =
        AppendedColumns(result.Service ? *result.Service : ServiceChoice{});
    // What is left of the names after the local ones and the closing status and error pair. The
    // row code below steps 2 + 4 columns over the local values, so LocalColumnCount has to agree
    // with that or values land under the wrong names.
    const std::size_t serviceColumns = appended.size() - LocalColumnCount - 2;
    for (std::size_t k = 0; k < appended.size(); ++k)
        out.Text(row, columns + static_cast<lxw_col_t>(k), appended[k], book.Bold);
    worksheet_freeze_panes(out.Sheet(), row + 1, 0);
    ++row;

    for (std::size_t k = 0; k < result.Rows.size(); ++k, ++row) {
        const SiteRow& site = result.Rows[k];
        const std::vector<SheetCell>& cells = input.Rows[result.FirstRow + k];
        for (std::size_t c = 0; c < cells.size(); ++c)
            out.Cell(row, static_cast<lxw_col_t>(c), cells[c]);
        // A blank row keeps its place and its own cells but gets no status.
        if (site.Fault == RowFault::Blank)
            continue;
        lxw_col_t col = columns;
        if (site.Converted) {
            out.Number(row, col, AsText(site.Position.Lat, AppendShortest), nullptr, 10);
            out.Number(row, col + 1, AsText(site.Position.Lon, AppendShortest), nullptr, 10);
        }
        // Advances whether or not a position was written, so an empty pair does not shift later
        // values; the steps below do the same.
        col += 2;
        if (site.LookedUp()) {
            out.Number(row, col, AsText(site.Site.Tokyo.Lat, AppendCoordinate), book.Coordinate,
                       11);
            out.Number(row, col + 1, AsText(site.Site.Tokyo.Lon, AppendCoordinate), book.Coordinate,
                       11);
            char code[TolveraUnit::HalfMeshCodeLength];
            Mesh::CodeDigits(site.Site.Code, code);
            out.Text(row, col + 2, std::string_view(code, sizeof code));
            if (site.Site.Status == Mesh::SiteStatus::Factor) {
                char factor[6];
                const int length = TolveraUnit::FactorDigits(site.Site.Record, factor);
                out.Number(row, col + 3,
                           std::stod(std::string(factor, static_cast<std::size_t>(length))),
                           book.Factor, 6);
            }
        }
        col += 4;
        if (result.ServiceValues) {
            const std::vector<std::string>& values = (*result.ServiceValues)[k];
            // Bounded by the names too, so surplus values cannot run into the status column; a row
            // with no answers leaves the cells empty.
            for (std::size_t v = 0; v < values.size() && v < serviceColumns; ++v)
                out.Value(row, col + static_cast<lxw_col_t>(v), values[v]);
        }
        col += static_cast<lxw_col_t>(serviceColumns);
        out.Text(row, col, StatusText(result.Statuses[k]));
        out.Text(row, col + 1, result.Errors[k].toStdString());
    }
    out.SetWidths();

    SheetWriter sources(book.AddSheet("出典"));
    lxw_row_t line = 0;
    for (const auto& [what, value] : result.Sources) {
        sources.Text(line, 0, what.toStdString(), book.Bold);
        sources.Text(line, 1, value.toStdString());
        ++line;
    }
    sources.SetWidths();
    const lxw_error closed = book.Close();
    // libxlsxwriter builds the file on closing, so a full disk or an unwritable path shows up here
    // and not when the workbook was created.
    if (closed != LXW_NO_ERROR) {
        error = lxw_strerror(closed);
        return false;
    }
    return true;
}

} // namespace Sites
