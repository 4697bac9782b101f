/*
 * Tells from a file's first bytes what kind of list it is, and reads a workbook or a CSV list into
 * the same rectangular grid of cells. For a workbook, orcus calls back into CellFactory, which
 * owns the sheets and the shared strings; each CellSheet just collects cells in the order given.
 * After the load ReadSheet chooses a sheet, measures its extent and lays the cells out in full
 * rows, resolving string ids and laying inline strings over them. The cell count is shared by the
 * workbook's sheets, and CellLimit is checked before the grid is allocated.
 */
#include "sites/SheetReader.h"

#include "rtl/DecimalText.h"
#include "sites/CsvFields.h"
#include "sites/InlineStrings.h"
#include "sites/RowReader.h"
#include "sites/TextEncoding.h"
#include "sites/WorkbookArchive.h"

#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <map>
#include <memory>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <stdexcept>
#include <unistd.h>

namespace Sites {

namespace {

namespace ss = orcus::spreadsheet;

// `extension` must be in lower case: only the path's ASCII letters are folded, so "LIST.ODS" ends
// with ".ods".
bool EndsWith(std::string_view path, std::string_view extension) {
    if (path.size() < extension.size())
        return false;
    const std::string_view end = path.substr(path.size() - extension.size());
    return std::equal(end.begin(), end.end(), extension.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// One sheet's cells as the importer hands them over, kept sparse until the sheet is read.
class CellSheet : public ss::iface::import_sheet, public ss::iface::import_formula {
public:
    // `cells` is the factory's counter, shared by its sheets, so the limit holds for the workbook
    // as a whole; the factory must outlive the sheet.
    CellSheet(std::string name, std::size_t& cells) : Name(std::move(name)), FCells(cells) {}

    std::string Name;
    // In the order the importer gives them; a cell given twice keeps its last value.
    std::vector<std::pair<std::pair<ss::row_t, ss::col_t>, SheetCell>> Cells;
    bool TooLarge = false;

    // The sheet receives its formulas itself: set_position notes the cell, and the result that
    // follows is put there. Without the position first, a result would land on the previous
    // formula's cell.
    ss::iface::import_formula* get_formula() override { return this; }

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
        Put(row, col, SheetCell::Kind::Text, 0, s);
    }
    // The shared strings may come after the sheets: the text is looked up once all are read.
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t id) override {
        // Number holds the id plus 1, so that 0 stays free to mark a text given directly: id 0 is
        // kept as 1, id 7 as 8. ReadSheet takes the 1 off again.
        Put(row, col, SheetCell::Kind::Text, static_cast<double>(id) + 1, {});
    }
    void set_value(ss::row_t row, ss::col_t col, double value) override {
        Put(row, col, SheetCell::Kind::Number, value, {});
    }
    void set_bool(ss::row_t row, ss::col_t col, bool value) override {
        Put(row, col, SheetCell::Kind::Boolean, value ? 1 : 0, {});
    }
    void set_date_time(ss::row_t row, ss::col_t col, int year, int month, int day, int hour,
                       int minute, double second) override {
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02.0f", year, month, day, hour,
                      minute, second);
        Put(row, col, SheetCell::Kind::Text, 0, text);
    }
    // Formats are dropped, so a number given through set_value goes on as stored, however the
    // workbook displays it.
    void set_format(ss::row_t, ss::col_t, std::size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, std::size_t) override {}
    void fill_down_cells(ss::row_t row, ss::col_t col, ss::row_t size) override {
        const auto found = std::find_if(Cells.rbegin(), Cells.rend(), [&](const auto& c) {
            return c.first == std::pair(row, col);
        });
        if (found == Cells.rend())
            return;
        // A copy, not a reference: Put appends to Cells, which may move its elements. With row 4
        // and size 2, rows 5 and 6 get the value; a shared string goes along by its id in Number.
        const SheetCell cell = found->second;
        for (ss::row_t r = 1; r <= size && !TooLarge; ++r)
            Put(row + r, col, cell.Type, cell.Number, cell.Text);
    }
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

    // A formula: its cached result stands in the cell.
    void set_position(ss::row_t row, ss::col_t col) override { FFormulaAt = {row, col}; }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_shared_formula_index(std::size_t) override {}
    void set_result_string(std::string_view value) override {
        Put(FFormulaAt.first, FFormulaAt.second, SheetCell::Kind::Text, 0, value);
    }
    // A formula never calculated (as openpyxl writes them) has no result: an empty cell.
    void set_result_value(double value) override {
        if (!std::isfinite(value))
            return;
        Put(FFormulaAt.first, FFormulaAt.second, SheetCell::Kind::Number, value, {});
    }
    void set_result_bool(bool value) override {
        Put(FFormulaAt.first, FFormulaAt.second, SheetCell::Kind::Boolean, value ? 1 : 0, {});
    }
    void set_result_empty() override {}
    void commit() override {}

private:
    void Put(ss::row_t row, ss::col_t col, SheetCell::Kind kind, double number,
             std::string_view text) {
        if (row < 0 || col < 0 || TooLarge)
            return;
        // Counted before storing, so exactly CellLimit cells fit and the next one sets the flag. A
        // cell given twice counts twice.
        if (++FCells > CellLimit) {
            TooLarge = true;
            return;
        }
        SheetCell& cell = Cells.emplace_back(std::pair(row, col), SheetCell{}).second;
        cell.Type = kind;
        cell.Number = number;
        cell.Text.assign(text);
    }

    std::size_t& FCells;
    std::pair<ss::row_t, ss::col_t> FFormulaAt{0, 0};
};

// A string's id is its index in Strings, so entries must not be removed or reordered. add reuses
// the id of an equal string it stored earlier; append takes a new one each time and does not enter
// FIndex.
class SharedStrings : public ss::iface::import_shared_strings {
public:
    std::vector<std::string> Strings;

    std::size_t append(std::string_view s) override {
        Strings.emplace_back(s);
        return Strings.size() - 1;
    }
    std::size_t add(std::string_view s) override {
        const auto found = FIndex.find(std::string(s));
        if (found != FIndex.end())
            return found->second;
        FIndex.emplace(std::string(s), Strings.size());
        return append(s);
    }
    void set_segment_font(std::size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                ss::color_elem_t) override {}
    // The runs of a formatted text arrive one by one and are joined until commit_segments: "AB"
    // and "C" become one string "ABC". Clearing afterwards keeps them out of the next.
    void append_segment(std::string_view s) override { FSegments += s; }
    std::size_t commit_segments() override {
        const std::size_t id = append(FSegments);
        FSegments.clear();
        return id;
    }

private:
    std::map<std::string, std::size_t> FIndex;
    std::string FSegments;
};

// Cell addresses as the workbook's parts write them ("B7", "$B$7", "Sheet1!B7"), which the
// importer hands back to be read: A1 notation, rows and columns from 0.
class AddressReader : public ss::iface::import_reference_resolver {
public:
    ss::src_address_t resolve_address(std::string_view address) override {
        int row = 0, column = 0;
        if (!CellAddress(address, row, column))
            throw std::invalid_argument("not a cell address");
        return {0, row, column};
    }
    ss::src_range_t resolve_range(std::string_view range) override {
        const std::size_t colon = range.find(':');
        // A range of one cell, "B7", begins and ends there; "B2:C4" gives rows 1 to 3 and columns
        // 1 to 2.
        if (colon == std::string_view::npos) {
            const ss::src_address_t at = resolve_address(range);
            return {at, at};
        }
        return {resolve_address(range.substr(0, colon)), resolve_address(range.substr(colon + 1))};
    }
};

class CellFactory : public ss::iface::import_factory {
public:
    AddressReader Addresses;
    ss::iface::import_reference_resolver*
    get_reference_resolver(ss::formula_ref_context_t) override {
        return &Addresses;
    }

    std::vector<std::unique_ptr<CellSheet>> Sheets;
    SharedStrings Strings;
    std::size_t CellCount = 0;

    ss::iface::import_shared_strings* get_shared_strings() override { return &Strings; }
    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override {
        // Held by pointer, so that the address handed to the importer stays valid while the vector
        // grows. The importer's own index is not used: the order of the calls is the order of the
        // sheets, for SheetNames and for a choice by number.
        Sheets.push_back(std::make_unique<CellSheet>(std::string(name), CellCount));
        return Sheets.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override {
        for (const auto& sheet : Sheets)
            if (sheet->Name == name)
                return sheet.get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override {
        return index >= 0 && static_cast<std::size_t>(index) < Sheets.size()
                   ? Sheets[static_cast<std::size_t>(index)].get()
                   : nullptr;
    }
    void finalize() override {}
};

QString Tr(const char* text) {
    return QCoreApplication::translate("tolvera-lookup", text);
}

} // namespace

// At most the first 4096 bytes, or none when the file cannot be opened or read; KindOfList takes
// an empty start for CSV.
std::string FileStartBytes(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n > 0)
        bytes.assign(buffer, static_cast<std::size_t>(n));
    return bytes;
}

ListKind KindOfList(std::string_view bytes, std::string_view path) {
    if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // One container for both: an encrypted workbook names its EncryptedPackage stream.
        constexpr char16_t Name[] = u"EncryptedPackage";
        // The container stores stream names in UTF-16, low byte first, so each ASCII letter is
        // followed by a zero byte.
        std::string utf16;
        for (const char16_t c : std::u16string_view(Name)) {
            utf16 += static_cast<char>(c);
            utf16 += '\0';
        }
        return bytes.find(utf16) != std::string_view::npos ? ListKind::EncryptedWorkbook
                                                           : ListKind::Xls;
    }
    if (bytes.starts_with("PK\x03\x04")) {
        // An .ods archive starts with a stored entry whose name "mimetype" is directly followed by
        // its content, so the two read as one string. Where it is not found, the extension
        // decides, and another archive counts as .xlsx.
        if (bytes.find("mimetypeapplication/vnd.oasis.opendocument.spreadsheet") !=
                std::string_view::npos ||
            EndsWith(path, ".ods"))
            return ListKind::Ods;
        return ListKind::Xlsx;
    }
    return ListKind::Csv;
}

std::string CellText(const SheetCell& cell) {
    switch (cell.Type) {
    case SheetCell::Kind::Empty:
        return {};
    case SheetCell::Kind::Text:
        return cell.Text;
    case SheetCell::Kind::Boolean:
        return cell.Number != 0 ? "TRUE" : "FALSE";
    case SheetCell::Kind::Number:
        break;
    }
    // The shortest digits that read back as the same double, with no locale involved: 35.10 gives
    // "35.1". They need at most 24 characters.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, cell.Number);
    return std::string(text, result.ptr);
}

// On false `error` says why, and `sheet` may already hold names. On true the rows are all of one
// length, with Empty cells in the gaps.
bool ReadSheet(const std::string& path, ListKind kind, const std::optional<std::string>& choice,
               Sheet& sheet, QString& error) {
    if (kind == ListKind::Xls) {
        error = Tr(QT_TRANSLATE_NOOP(
            "tolvera-lookup",
            "an Excel 97-2003 workbook (.xls) is not read: save it as .xlsx (Excel: File > "
            "Save As > Excel Workbook) and try again"));
        return false;
    }
    if (kind == ListKind::EncryptedWorkbook) {
        error = Tr(QT_TRANSLATE_NOOP(
            "tolvera-lookup",
            "the workbook is protected by a password: save a copy without the password "
            "(Excel: File > Info > Protect Workbook > Encrypt with Password, empty) and try "
            "again"));
        return false;
    }
    WorkbookArchive archive;
    if (!ReadWorkbookArchive(path, UnpackedLimit, archive, error))
        return false;
    const std::string& bytes = archive.Bytes;
    CellFactory factory;
    try {
        if (kind == ListKind::Ods) {
            orcus::orcus_ods loader(&factory);
            loader.read_stream(bytes);
        } else {
            orcus::orcus_xlsx loader(&factory);
            loader.read_stream(bytes);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the workbook, so it is passed on to the caller
        // instead of becoming a message about an unreadable file.
        throw;
    } catch (const std::exception& fault) {
        const QString reason = QString::fromUtf8(fault.what()).trimmed();
        error = Tr(QT_TRANSLATE_NOOP("tolvera-lookup", "not a workbook orcus can read: %1"))
                    .arg(reason.isEmpty() ? QStringLiteral("?") : reason);
        return false;
    }
    sheet.SheetNames.clear();
    for (const auto& s : factory.Sheets)
        sheet.SheetNames.push_back(s->Name);
    if (factory.Sheets.empty()) {
        error = Tr(QT_TRANSLATE_NOOP("tolvera-lookup", "the workbook has no sheet"));
        return false;
    }
    const CellSheet* chosen = factory.Sheets.front().get();
    if (choice) {
        // The name is tried before the number: with a sheet named "2", the choice "2" means that
        // one, wherever it stands. Sheets count from 1, and the whole text must be a number, so
        // "2x" matches no position.
        chosen = nullptr;
        for (const auto& s : factory.Sheets)
            if (s->Name == *choice)
                chosen = s.get();
        std::size_t number = 0;
        const auto parsed =
            std::from_chars(choice->data(), choice->data() + choice->size(), number);
        if (!chosen && parsed.ec == std::errc() && parsed.ptr == choice->data() + choice->size() &&
            number >= 1 && number <= factory.Sheets.size())
            chosen = factory.Sheets[number - 1].get();
        if (!chosen) {
            QStringList names;
            for (const std::string& name : sheet.SheetNames)
                names << QString::fromStdString(name);
            error =
                Tr(QT_TRANSLATE_NOOP("tolvera-lookup",
                                     "--sheet %1: the workbook has no such sheet; its sheets: %2"))
                    .arg(QString::fromStdString(*choice), names.join(QStringLiteral(", ")));
            return false;
        }
    }
    if (chosen->TooLarge || factory.CellCount > CellLimit) {
        error = Tr(QT_TRANSLATE_NOOP(
                       "tolvera-lookup",
                       "the workbook has more than %1 cells: more than a site list may take"))
                    .arg(CellLimit);
        return false;
    }
    sheet.Name = chosen->Name;
    ss::row_t rows = 0;
    ss::col_t columns = 0;
    std::vector<InlineCell> inlined;
    // The inline strings are taken from the archive itself, and just for .xlsx. They are not in
    // CellCount, hence a limit check of their own.
    if (kind == ListKind::Xlsx)
        inlined = std::move(InlineStrings(archive)[chosen->Name]);
    if (inlined.size() > CellLimit) {
        error = Tr(QT_TRANSLATE_NOOP(
                       "tolvera-lookup",
                       "the workbook has more than %1 cells: more than a site list may take"))
                    .arg(CellLimit);
        return false;
    }
    for (const InlineCell& cell : inlined) {
        rows = std::max(rows, cell.Row + 1);
        columns = std::max(columns, cell.Column + 1);
    }
    for (const auto& [at, cell] : chosen->Cells) {
        rows = std::max(rows, at.first + 1);
        columns = std::max(columns, at.second + 1);
    }
    // The grid is allocated in full, so one cell in the far corner is enough to make it huge:
    // 1,048,576 rows by 16,384 columns are over 17 thousand million cells, a product that also
    // needs the 64 bits.
    if (static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(columns) > CellLimit) {
        error = Tr(QT_TRANSLATE_NOOP(
                       "tolvera-lookup",
                       "the sheet spans %1 rows by %2 columns: more than a site list may take"))
                    .arg(rows)
                    .arg(columns);
        return false;
    }
    sheet.Rows.assign(static_cast<std::size_t>(rows),
                      std::vector<SheetCell>(static_cast<std::size_t>(columns)));
    const std::vector<std::string>& strings = factory.Strings.Strings;
    for (const auto& [at, cell] : chosen->Cells) {
        SheetCell& placed =
            sheet.Rows[static_cast<std::size_t>(at.first)][static_cast<std::size_t>(at.second)];
        placed = cell;
        // A Text cell with a Number above 0 stands for shared string Number - 1; an id past the
        // table gives an empty text. Number goes back to 0, so that the id is not left behind as a
        // value.
        if (cell.Type == SheetCell::Kind::Text && cell.Number > 0) {
            const auto id = static_cast<std::size_t>(cell.Number) - 1;
            placed.Text = id < strings.size() ? strings[id] : std::string();
            placed.Number = 0;
        }
    }
    // Done after the importer's cells, so that an inline string wins where both name the same
    // cell.
    for (InlineCell& cell : inlined) {
        SheetCell& placed =
            sheet.Rows[static_cast<std::size_t>(cell.Row)][static_cast<std::size_t>(cell.Column)];
        placed.Type = SheetCell::Kind::Text;
        placed.Text = std::move(cell.Text);
    }
    return true;
}

// `sheet` must come in without rows, since the records are appended to what it holds.
bool SheetFromCsv(int fd, const FormatChoice& format, Sheet& sheet, QString& error) {
    RowReader reader(fd);
    if (!reader.ReadAll() && !reader.SystemError().empty()) {
        error = QString::fromLocal8Bit(reader.SystemError().c_str());
        return false;
    }
    if (!reader.FindFormat(format, error))
        return false;
    TextCodec codec(reader.Format().TextEncoding);
    std::vector<Field> fields;
    std::size_t columns = 0;
    for (RowSpan span; reader.Next(span);) {
        SplitFields(reader.Text(span), reader.Format().Delimiter, fields);
        std::vector<SheetCell>& cells = sheet.Rows.emplace_back(fields.size());
        for (std::size_t c = 0; c < fields.size(); ++c) {
            const std::string text = Unquoted(fields[c]);
            long double number = 0;
            if (text.empty())
                continue;
            // The character test keeps out blanks and words such as "inf" or "nan" before
            // ReadDecimal judges the form, so that these stay text.
            if (text.find_first_not_of("0123456789.-+eE") == std::string::npos &&
                SysUtils::ReadDecimal(text, '.', number) && std::isfinite(number)) {
                cells[c].Type = SheetCell::Kind::Number;
                // Read from the text again, not narrowed from the long double, which would round a
                // second time.
                cells[c].Number = std::strtod(text.c_str(), nullptr);
            } else {
                cells[c].Type = SheetCell::Kind::Text;
                cells[c].Text = codec.Decode(text).toStdString();
            }
        }
        columns = std::max(columns, cells.size());
    }
    // Short records are padded with Empty cells, to the same rectangular grid that ReadSheet
    // gives.
    for (std::vector<SheetCell>& cells : sheet.Rows)
        cells.resize(columns);
    sheet.Name = "Sheet1";
    sheet.SheetNames = {sheet.Name};
    return true;
}

} // namespace Sites
