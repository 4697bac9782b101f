/*
 * Reads a list from a CSV file or a workbook's sheet, locates its rows, takes the results found
 * for them, and writes list and results out again as text or as a workbook. A sheet is first
 * turned into delimited text, so that both kinds of list pass through the same reader and
 * StartList; the cells as the sheet shows them are kept beside that for display and saving. Load
 * has to succeed before the other methods mean anything, since it fills the row, result and
 * shown-text vectors that they index by the same k. SetResult and LoadResults then fill in
 * results, and the Saved... methods turn the state of a row into what is written.
 */
#include "listwindow/ListDocument.h"

#include "listwindow/KeptCells.h"
#include "listwindow/ListText.h"
#include "mesh/MeshTable.h"
#include "sites/Batch.h"
#include "sites/ListStart.h"
#include "sites/RowWriter.h"
#include "sites/SheetBatch.h"
#include "sites/TextEncoding.h"
#include "sites/XlsxOutput.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ListWindow {

Sites::ServiceChoice WindowServiceChoice() {
    using Sites::ModelField;
    return {{1, 2, 4},
            {ModelField::Arv, ModelField::Avs, ModelField::Jcode, ModelField::Jname},
            Sites::HazardModel::Y2024,
            {},
            {}};
}

namespace {

// The records as the lines of one text.
std::string Joined(const std::vector<std::string>& records) {
    std::string text;
    for (const std::string& record : records) {
        text += record;
        text += '\n';
    }
    return text;
}

} // namespace

bool ListDocument::Load(const QString& path, TolveraUnit::TMeshTable* table, QString& error,
                        const ListChoice& choice, const AddressLookup& addresses,
                        const std::optional<std::string>& sheetChoice) {
    // Reset before anything can fail, so that after a refusal these tell of this attempt and not
    // of the list loaded before.
    FColumnsRefused = false;
    FSheetNames.clear();
    FShownText.clear();
    const QByteArray name = QFile::encodeName(path);
    const Sites::ListKind kind =
        Sites::KindOfList(Sites::FileStartBytes(name.toStdString()), name.toStdString());
    std::optional<Sites::Sheet> sheet;
    std::string sheetText;
    int fd = -1;
    if (kind == Sites::ListKind::Csv) {
        fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    } else {
        const bool read =
            Sites::ReadSheet(name.toStdString(), kind, sheetChoice, sheet.emplace(), error);
        // Taken over before the outcome is looked at: the sheet names found are there for the
        // caller even when the sheet itself could not be read.
        FSheetNames = sheet->SheetNames;
        if (!read)
            return false;
        sheetText = Joined(Sites::SheetRecords(*sheet, true));
        FShownText = Joined(Sites::SheetRecords(*sheet, false));
        // The sheet's text is handed over as a descriptor, so that from here on a sheet and a CSV
        // file are read by the same code.
        fd = Sites::TextDescriptor(sheetText);
    }
    if (fd < 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    auto reader = std::make_unique<Sites::RowReader>(fd);
    const bool read = reader->ReadAll();
    ::close(fd);
    // Only a failure with a system error ends the load here; a false from ReadAll without one goes
    // on, and StartList judges what was read.
    if (!read && !reader->SystemError().empty()) {
        error = QString::fromLocal8Bit(reader->SystemError().c_str());
        return false;
    }
    Sites::ListStart start;
    Sites::BatchOutcome outcome;
    Sites::BatchOptions options;
    options.Columns = choice.Columns;
    options.Places.ListDatum = choice.ListDatum;
    if (!Sites::StartList(*reader, options, start, outcome)) {
        FColumnsRefused = outcome.End == Sites::BatchEnd::ColumnsUnfit;
        error = outcome.Message;
        return false;
    }
    std::vector<Sites::SiteRow> rows;
    // StartList has already drawn these rows from the reader while it looked for the list's
    // layout. They must go in first, and the loop after this one carries on where it stopped, or
    // the order of the file would be lost.
    for (const Sites::RowSpan& span : start.Rows)
        rows.emplace_back().Text = reader->Text(span);
    for (Sites::RowSpan span; reader->Next(span);)
        rows.emplace_back().Text = reader->Text(span);
    const Sites::Layout layout = start.ListLayout;
    const char delimiter = reader->Format().Delimiter;

    FHeader = start.Header ? std::string(reader->Text(*start.Header)) : std::string();
    FLead.clear();
    for (const Sites::RowSpan& span : start.Lead)
        FLead.emplace_back(reader->Text(span));
    FColumnNames.clear();
    Sites::TextCodec codec(reader->Format().TextEncoding);
    std::vector<Sites::Field> fields;
    if (start.Header)
        Sites::SplitFields(FHeader, delimiter, fields);
    // One name for each column of the layout: a list without a header, or with a header shorter
    // than its rows, gets empty names for the rest.
    for (std::size_t c = 0; c < layout.Columns; ++c)
        FColumnNames.push_back(c < fields.size() ? codec.Decode(Sites::Unquoted(fields[c]))
                                                 : QString());
    std::vector<std::string> shown;
    std::vector<std::string> shownHead;
    if (sheet) {
        // The rows below the header are the sheet's from there on, blank ones too.
        const std::size_t first = layout.Header ? layout.Lead + 1 : 0;
        shown = Sites::SheetRecords(*sheet, false);
        // With two title rows and a header, `first` is 3: records 0 to 2 go to the head and record
        // 3 belongs to row 0. The min keeps the iterator inside a sheet with fewer records than
        // that.
        const auto below =
            shown.begin() + static_cast<std::ptrdiff_t>(std::min(first, shown.size()));
        shownHead.assign(shown.begin(), below);
        shown.erase(shown.begin(), below);
        // Shown cells and rows are paired by index alone, so a differing count would put one row's
        // cells beside another's results.
        if (shown.size() != rows.size()) {
            error = Text("シートの行を読み違えました", "the sheet's rows were misread");
            return false;
        }
    }
    FPath = path;
    FSheet = std::move(sheet);
    FSheetText = std::move(sheetText);
    FShown = std::move(shown);
    FShownHead = std::move(shownHead);
    FChoice = choice;
    FAddresses = addresses;
    FLayout = layout;
    FReader = std::move(reader);
    FRows = std::move(rows);
    FResults.assign(FRows.size(), RowResult{});
    Sites::PlaceChoice places;
    places.ListDatum = choice.ListDatum;
    // FLayout must be set by now, and Asked() below reads FPlaceColumns, so these steps cannot
    // change places.
    FPlaced = Sites::NeedsPlaces(FLayout, places);
    FPlaceColumns = Sites::PlaceColumns(FLayout, places);
    const std::vector<std::string> appended = Sites::AppendedColumns(Asked());
    // The appended columns are the local ones, then the service's, then status and error. Cutting
    // off both ends leaves the columns whose values a RowResult carries, in the same order.
    FServiceColumns.assign(appended.begin() + Sites::LocalColumnCount, appended.end() - 2);
    LocateRows(table);
    return true;
}

// The window's fixed choice with this list's own place columns added. Header, saved rows and the
// check of an earlier results file all build on it, so that they agree on the columns.
Sites::ServiceChoice ListDocument::Asked() const {
    Sites::ServiceChoice asked = WindowServiceChoice();
    asked.PlaceColumns = FPlaceColumns;
    return asked;
}

// The order matters: coordinates are located first, then the known addresses get their positions,
// and only then are factors read, so that rows placed by address get theirs too.
void ListDocument::LocateRows(TolveraUnit::TMeshTable* table) {
    Sites::RowLocator(FLayout, Format()).Locate(FRows.data(), FRows.size());
    if (FPlaced) {
        // Addresses from the answers known: nothing is asked while the list opens.
        Sites::PlaceChoice places;
        places.ListDatum = FChoice.ListDatum;
        places.Geocoding.SearchUrl = FAddresses.SearchUrl;
        places.Geocoding.AskSearch = false;
        places.CachePath = FAddresses.CachePath;
        Sites::ResolvePlaces(FLayout, Format(), places, FRows.data(), FRows.size(), FPlaces);
    }
    Mesh::FactorReader factors;
    // Stays false without a table; true only when there is one and its factors could not be read.
    FTableBusy = table && !Sites::ReadFactors(*table, FRows.data(), FRows.size(), factors);
}

QStringList ListDocument::Fields(std::size_t k) const {
    std::vector<Sites::Field> fields;
    Sites::SplitFields(FSheet ? std::string_view(FShown[k]) : std::string_view(FRows[k].Text),
                       Format().Delimiter, fields);
    Sites::TextCodec codec(Format().TextEncoding);
    QStringList texts;
    for (const Sites::Field& field : fields)
        texts.push_back(codec.Decode(Sites::Unquoted(field)));
    return texts;
}

std::optional<std::size_t> ListDocument::ServiceColumn(const std::string& name) const {
    const auto found = std::find(FServiceColumns.begin(), FServiceColumns.end(), name);
    if (found == FServiceColumns.end())
        return std::nullopt;
    return static_cast<std::size_t>(found - FServiceColumns.begin());
}

// Stores a result for row k; a k past the end is ignored. `located` carries the position that a
// run found for an address and is used only for lists with places; without it the row stays as
// Load left it.
void ListDocument::SetResult(std::size_t k, RowResult result, const Sites::SiteRow* located) {
    if (k >= FResults.size())
        return;
    // Callers index the values by service column, so a short or empty result is filled up with
    // empty texts. This also makes the copy of the place columns below stay in range.
    result.Values.resize(FServiceColumns.size());
    result.Asked = true;
    if (located && FPlaced && FRows[k].Fault != Sites::RowFault::Blank) {
        Sites::SiteRow& row = FRows[k];
        row.Fault = located->Fault;
        row.Converted = located->Converted;
        row.Position = located->Position;
        row.Site = located->Site;
        const bool place = row.Fault == Sites::RowFault::Place;
        // The place columns lead the values: with two of them, Values[0] and Values[1] are copied
        // and the rest is left to the result.
        FPlaces.Texts[k].assign(result.Values.begin(),
                                result.Values.begin() +
                                    static_cast<std::ptrdiff_t>(FPlaceColumns.size()));
        FPlaces.Errors[k] = place ? result.Error : QString();
        // Keeps a failed search apart from an address that was answered without a place: only the
        // former makes PlaceUnanswered true and the row askable again.
        FPlaces.Unanswered[k] = place && result.Status == Sites::RowStatus::Unanswered;
    }
    // Moved last, since the place fields above are still read from it.
    FResults[k] = std::move(result);
}

// FPlaced is tested first, because FPlaces is filled only for lists that need places.
bool ListDocument::PlaceUnanswered(std::size_t k) const {
    return FPlaced && FRows[k].Fault == Sites::RowFault::Place && FPlaces.Unanswered[k];
}

QString ListDocument::PlaceText(std::size_t k, std::size_t column) const {
    if (!FPlaced || column >= FPlaces.Texts[k].size())
        return {};
    return QString::fromStdString(FPlaces.Texts[k][column]);
}

// Gives the coordinate in use only where it was converted from what the list says; for other rows
// the list's own cells already show it, and the text is empty.
QString ListDocument::UsedText(std::size_t k, bool longitude) const {
    const Sites::SiteRow& row = FRows[k];
    if (row.Fault != Sites::RowFault::None || !row.Converted)
        return {};
    std::string text;
    Sites::AppendShortest(text, longitude ? row.Position.Lon : row.Position.Lat);
    return QString::fromStdString(text);
}

// Counts the rows with a position and those whose address search is still without an answer, since
// either can gain from a run.
std::size_t ListDocument::Askable() const {
    std::size_t askable = 0;
    for (std::size_t k = 0; k < FRows.size(); ++k)
        askable += FRows[k].LookedUp() || PlaceUnanswered(k);
    return askable;
}

// An error or "no data" counts as an answer; only Unanswered does not. Rows without a position are
// left out even when they have a result.
std::size_t ListDocument::Answered() const {
    std::size_t answered = 0;
    for (std::size_t k = 0; k < FRows.size(); ++k)
        answered += FRows[k].LookedUp() && FResults[k].Asked &&
                    FResults[k].Status != Sites::RowStatus::Unanswered;
    return answered;
}

// A stored result wins, then an address still unanswered, and last what locating the row alone
// tells. Error() follows the same precedence.
Sites::RowStatus ListDocument::Status(std::size_t k) const {
    if (FResults[k].Asked)
        return FResults[k].Status;
    return PlaceUnanswered(k) ? Sites::RowStatus::Unanswered : Sites::LocalStatus(FRows[k]);
}

QString ListDocument::Error(std::size_t k) const {
    if (FResults[k].Asked)
        return FResults[k].Error;
    if (FRows[k].LookedUp())
        return QString();
    if (FPlaced && FRows[k].Fault == Sites::RowFault::Place)
        return FPlaces.Errors[k];
    Sites::TextCodec codec(Format().TextEncoding);
    if (!FSheet)
        return Sites::RowMessage(FRows[k], FLayout, Format().Delimiter, codec);
    // Works on a copy, so that the message quotes the cells as shown while the row keeps the text
    // it was parsed from.
    Sites::SiteRow shown = FRows[k];
    shown.Text = FShown[k]; // the cells as the sheet shows them
    return Sites::RowMessage(shown, FLayout, Format().Delimiter, codec);
}

QString ListDocument::CodeText(std::size_t k) const {
    if (!FRows[k].LookedUp())
        return {};
    char code[TolveraUnit::HalfMeshCodeLength];
    Mesh::CodeDigits(FRows[k].Site.Code, code);
    // The digits have no terminating zero, so the length is passed along.
    return QString::fromLatin1(code, sizeof code);
}

QString ListDocument::FactorText(std::size_t k) const {
    const Sites::SiteRow& row = FRows[k];
    if (!row.LookedUp() || row.Site.Status != Mesh::SiteStatus::Factor)
        return {};
    char factor[6];
    return QString::fromLatin1(factor, TolveraUnit::FactorDigits(row.Site.Record, factor));
}

// Differs from Status() for a located row that was never asked: it is saved as unanswered, so that
// LoadResults does not take it for a finished one later.
Sites::RowStatus ListDocument::SavedStatus(std::size_t k) const {
    return !FResults[k].Asked && FRows[k].LookedUp() ? Sites::RowStatus::Unanswered : Status(k);
}

QString ListDocument::SavedError(std::size_t k) const {
    return !FResults[k].Asked && FRows[k].LookedUp() ? NotAskedText() : Error(k);
}

// Counts from 1, with 0 for a CSV list: the third sheet gives 3. A name that is not among the
// sheet names counts as the first sheet.
int ListDocument::SheetNumber() const {
    if (!FSheet)
        return 0;
    const auto found = std::find(FSheetNames.begin(), FSheetNames.end(), FSheet->Name);
    return found == FSheetNames.end() ? 1 : static_cast<int>(found - FSheetNames.begin()) + 1;
}

std::vector<std::string> ListDocument::SavedValues(std::size_t k) const {
    if (FResults[k].Asked)
        return FResults[k].Values;
    // A row not asked yet still saves the place texts already known, in the leading columns; the
    // others stay empty.
    std::vector<std::string> values(FServiceColumns.size());
    if (FPlaced)
        std::copy(FPlaces.Texts[k].begin(), FPlaces.Texts[k].end(), values.begin());
    return values;
}

std::string ListDocument::CsvText() const {
    return TextIn(false);
}

std::string ListDocument::Utf8Text() const {
    return TextIn(true);
}

// A CSV list is written in its own format, while a sheet becomes UTF-8 with a byte order mark and
// CRLF line ends. `utf8` changes only the encoding and the mark, so delimiter and line ends stay
// as they were.
std::string ListDocument::TextIn(bool utf8) const {
    Sites::CsvFormat format = Format();
    std::vector<std::string_view> lead(FLead.begin(), FLead.end());
    std::string_view header = FHeader;
    if (FSheet) {
        format.TextEncoding = Sites::Encoding::Utf8;
        format.ByteOrderMark = true;
        format.CrLf = true;
        lead.assign(FShownHead.begin(),
                    FShownHead.begin() + static_cast<std::ptrdiff_t>(FLead.size()));
        if (FLayout.Header)
            header = FShownHead.back();
    }
    Sites::CsvFormat output = format;
    if (utf8) {
        output.TextEncoding = Sites::Encoding::Utf8;
        output.ByteOrderMark = false;
    }
    Sites::RowWriter writer(format, output, FLayout);
    std::string out;
    writer.Header(out, lead, header, Asked());
    Sites::SiteRow shown;
    for (std::size_t k = 0; k < FRows.size(); ++k) {
        const Sites::SiteRow* row = &FRows[k];
        if (FSheet) {
            shown = FRows[k];
            shown.Text = FShown[k]; // the cells as the sheet shows them
            row = &shown;
        }
        writer.Row(out, *row, SavedValues(k), SavedStatus(k), SavedError(k));
    }
    return out;
}

bool ListDocument::WriteWorkbook(const QString& path,
                                 const std::vector<std::pair<QString, QString>>& sources,
                                 QString& error) const {
    if (!FSheet) {
        error = Text("表計算のリストではありません", "the list is no spreadsheet");
        return false;
    }
    std::vector<Sites::RowStatus> statuses(FRows.size());
    std::vector<QString> errors(FRows.size());
    std::vector<std::vector<std::string>> values(FRows.size());
    for (std::size_t k = 0; k < FRows.size(); ++k) {
        // Blank rows keep the default status and empty texts, but their places in the vectors
        // remain so that the indexes still match FRows.
        if (FRows[k].Fault == Sites::RowFault::Blank)
            continue;
        statuses[k] = SavedStatus(k);
        errors[k] = SavedError(k);
        values[k] = SavedValues(k);
    }
    const Sites::ServiceChoice service = Asked();
    const std::size_t first = FLayout.Header ? FLayout.Lead + 1 : 0;
    const Sites::SheetResult result{*FSheet, FLayout, FRows,    first,  statuses,
                                    errors,  sources, &service, &values};
    std::string reason;
    if (Sites::WriteResultWorkbook(QFile::encodeName(path).toStdString(), result, reason))
        return true;
    error = QString::fromStdString(reason);
    return false;
}

// Takes over finished rows from an earlier results file and returns how many. Record k is compared
// with row k only; a file that ends early leaves the remaining rows unasked, and one that does not
// fit the list's format or header gives 0.
std::size_t ListDocument::LoadResults(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    Sites::RowReader earlier(fd);
    const bool read = earlier.ReadAll();
    ::close(fd);
    const Sites::CsvFormat& format = Format();
    QString error;
    Sites::RowSpan span;
    if ((!read && !earlier.SystemError().empty()) ||
        !earlier.FindFormat({format.TextEncoding, format.Delimiter}, error))
        return 0;
    // The rows above the header (a title) come first, as they were.
    for (std::size_t k = 0; k < FLayout.Lead; ++k)
        if (!earlier.Next(span))
            return 0;
    if (!earlier.Next(span))
        return 0;
    Sites::RowWriter writer(format, format, FLayout);
    std::string start;
    // `start` is thrown away: the call is made so that the writer forms the header line this list
    // would get today. Other columns than now give another line, and the file is refused as a
    // whole.
    writer.Header(start, {}, FHeader, Asked());
    if (earlier.Text(span) != writer.HeaderLine())
        return 0;
    const std::size_t first = FLayout.Columns + Sites::LocalColumnCount;
    // With 10 fields in all, the status is field 8, the error field 9, and the service values run
    // from `first` to field 7.
    const std::size_t columns = first + FServiceColumns.size() + 2;
    std::vector<Sites::Field> fields;
    std::string echo;
    std::size_t taken = 0;
    for (std::size_t k = 0; k < FRows.size() && earlier.Next(span); ++k) {
        const std::string_view record = earlier.Text(span);
        Sites::SplitFields(record, format.Delimiter, fields);
        echo.clear();
        writer.Echo(echo, FRows[k].Text);
        // The delimiter closes the last cell: without it a row "a,1" would also match a record
        // that starts with "a,12".
        echo += format.Delimiter;
        // A record without its line end may have been cut off in the middle, so its row is left to
        // be asked again, as is one whose input cells have changed.
        if (!span.LineEnd || fields.size() != columns || !record.starts_with(echo))
            continue;
        // Only the three statuses below count as finished; a row saved as unanswered, or with
        // another status, keeps its state from Load.
        const std::string status = Sites::Unquoted(fields[columns - 2]);
        RowResult result;
        if (status == Sites::StatusText(Sites::RowStatus::Ok))
            result.Status = Sites::RowStatus::Ok;
        else if (status == Sites::StatusText(Sites::RowStatus::NoData))
            result.Status = Sites::RowStatus::NoData;
        else if (status == Sites::StatusText(Sites::RowStatus::Error))
            result.Status = Sites::RowStatus::Error;
        else
            continue;
        // An answer for a place the list no longer knows (an address whose answer is gone from
        // the cache) would stand without its position: the row is asked again.
        if (result.Status != Sites::RowStatus::Error && !FRows[k].LookedUp())
            continue;
        for (std::size_t c = first; c + 2 < columns; ++c)
            result.Values.push_back(
                writer.Codec().Decode(Sites::Unquoted(fields[c])).toStdString());
        result.Error = writer.Codec().Decode(Sites::Unquoted(fields[columns - 1]));
        // No located row is passed, so the position remains the one that Load found.
        SetResult(k, std::move(result));
        ++taken;
    }
    // Results kept before cells were are whole without them.
    for (auto& [k, cell] : ReadCells(CellsPath(path)))
        if (k < FResults.size() && FResults[k].Asked)
            FResults[k].Cell = std::move(cell);
    return taken;
}

} // namespace ListWindow
