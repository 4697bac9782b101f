#pragma once
// A site list as the list window holds it: the file's bytes, its format and columns, every row
// located with its code and the table's factor at once, and what the hazard service answered for
// each row so far. Written back as the remote batch writes it (the input columns byte for byte).
// No widgets: the model and the background run stand on it.
//
// Places that are no WGS 84 positions are made positions as the tools make them (PlaceRows.h):
// Tokyo Datum positions and survey coordinates at once as the list opens; addresses from the
// answers the address search gave before (its cache), the others when 「すべて取得」 asks the
// search first.

#include "sites/Columns.h"
#include "sites/CsvFormat.h"
#include "sites/OutputColumns.h"
#include "sites/PlaceRows.h"
#include "sites/RemoteQuery.h"
#include "sites/RowReader.h"
#include "sites/SheetReader.h"
#include "sites/SiteRows.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TolveraUnit {
class TMeshTable;
}

namespace ListWindow {

// What the window asks the service for every row: the factor under model versions 1 and 2, the
// 2020 model (version 4) with AVS30 and landform, the 2024 probabilities.
Sites::ServiceChoice WindowServiceChoice();

// How the window reads a list beyond its header: the column dialog's answers (the position's
// columns, a zone for survey coordinates in Columns.PlaneZone, the datum of the positions).
struct ListChoice {
    Sites::ColumnChoice Columns;
    Sites::Datum ListDatum = Sites::Datum::Wgs84;
};

// Where the answers of the address search are found: the search (map/addressSearchUrl) and its
// cache. Empty: the list's addresses are not looked up.
struct AddressLookup {
    QString SearchUrl;
    std::string CachePath;
};

// One row's answer from the service, as the remote batch wrote it.
struct RowResult {
    bool Asked = false; // false: the service has not been asked for this row yet
    Sites::RowStatus Status = Sites::RowStatus::Ok;
    std::vector<std::string> Values; // UTF-8, one per service column
    QString Error;
    Sites::ServiceCell Cell = {}; // the service's 250 m cell that the values describe, if outlined
};

class ListDocument {
public:
    // Reads and locates the list; with a table, the factors too. False with the reason in `error`
    // (the file cannot be read, is no text the program reads, its columns do not fit).
    // `choice` names the position's columns where the header does not (the column dialog's
    // choice); ColumnsRefused() tells a list whose columns could not be decided. An address list
    // takes the answers `addresses` knows; the rows it does not know are unanswered. `sheet`: a
    // workbook's sheet by its name, else the first.
    bool Load(const QString& path, TolveraUnit::TMeshTable* table, QString& error,
              const ListChoice& choice = {}, const AddressLookup& addresses = {},
              const std::optional<std::string>& sheet = std::nullopt);
    bool ColumnsRefused() const { return FColumnsRefused; }
    const ListChoice& Choice() const { return FChoice; }
    const Sites::ColumnChoice& Columns() const { return FChoice.Columns; }
    // Whether the rows' places were made positions (addresses, survey coordinates, a datum).
    bool HasPlaces() const { return FPlaced; }
    bool HasAddresses() const { return FPlaced && FLayout.Place == Sites::PlaceKind::Address; }

    // Locates every row and, with a table, reads its factor (Load does it once).
    void LocateRows(TolveraUnit::TMeshTable* table);

    const QString& Path() const { return FPath; }
    // A list kept as a spreadsheet (.xlsx, .ods): its rows are read as CSV records of the sheet's
    // cells, numbers with every digit of their double (SheetText), and it is saved as .xlsx.
    bool IsSheet() const { return FSheet.has_value(); }
    const std::string& SheetText() const { return FSheetText; }
    // The workbook's sheets, in order, and the sheet's number among them from 1 (0 for a CSV
    // list). SheetNames and ShownText tell of the workbook last read, also after a Load that
    // failed (the choice of a sheet or of the columns starts from them).
    const std::vector<std::string>& SheetNames() const { return FSheetNames; }
    int SheetNumber() const;
    std::string SheetName() const { return FSheet ? FSheet->Name : std::string(); }
    // The records of the sheet last read as it shows its cells (empty for a CSV list).
    const std::string& ShownText() const { return FShownText; }
    // The list with its results as an .xlsx workbook, the 「出典」 sheet holding `sources`.
    bool WriteWorkbook(const QString& path, const std::vector<std::pair<QString, QString>>& sources,
                       QString& error) const;
    const Sites::CsvFormat& Format() const { return FReader->Format(); }
    const Sites::Layout& ListLayout() const { return FLayout; }
    bool TableBusy() const { return FTableBusy; }

    std::size_t RowCount() const { return FRows.size(); }
    const Sites::SiteRow& Row(std::size_t k) const { return FRows[k]; }
    // The input columns' names: the header's fields, or "" for a list without a header.
    const QStringList& ColumnNames() const { return FColumnNames; }
    // A row's input fields, decoded.
    QStringList Fields(std::size_t k) const;

    // The columns the places add (PlaceRows.h), and a row's text in one of them.
    const std::vector<std::string>& PlaceColumns() const { return FPlaceColumns; }
    QString PlaceText(std::size_t k, std::size_t column) const;
    // The WGS 84 position looked up, as lat_used and lon_used write it (empty without).
    QString UsedText(std::size_t k, bool longitude) const;

    // The service's columns, as AppendedColumns names them (the places' columns first), and a
    // row's answer.
    const std::vector<std::string>& ServiceColumns() const { return FServiceColumns; }
    // The index among ServiceColumns of a column name, if the window asks for it.
    std::optional<std::size_t> ServiceColumn(const std::string& name) const;
    const RowResult& Result(std::size_t k) const { return FResults[k]; }
    // `located`: the row as the run located it (its address found, its code and factor), taken
    // over with the places' texts of the result.
    void SetResult(std::size_t k, RowResult result, const Sites::SiteRow* located = nullptr);
    // What the window asks for every row with the places' columns first, as the remote batch
    // writes them.
    Sites::ServiceChoice Asked() const;
    // Rows the service has answered in full (status other than unanswered), of those it can be
    // asked for (an address not looked up yet among them).
    std::size_t Answered() const;
    std::size_t Askable() const;

    // A blank row of the list: kept in its place, with no status (neither shown nor saved).
    bool Blank(std::size_t k) const { return FRows[k].Fault == Sites::RowFault::Blank; }
    // The row's status and why, before and after the service was asked.
    Sites::RowStatus Status(std::size_t k) const;
    QString Error(std::size_t k) const;

    // The code's 9 digits and the table's factor as the saved list writes them (empty without).
    QString CodeText(std::size_t k) const;
    QString FactorText(std::size_t k) const;
    // The status and error a saved row carries: a row the service has not been asked for yet is
    // "unanswered", so that a later run (or the command-line tool's --resume) asks it.
    Sites::RowStatus SavedStatus(std::size_t k) const;
    QString SavedError(std::size_t k) const;

    // The whole list as the remote batch writes it, in the list's own format. A workbook's list
    // as UTF-8 with a byte-order mark and CR LF, its cells as the sheet shows them: the cells'
    // text may be any Unicode (no legacy encoding holds it all), and Excel reads a CSV file
    // without the mark in the system's code page.
    std::string CsvText() const;
    // The same in UTF-8, with the list's delimiter: what a report reads back.
    std::string Utf8Text() const;

    // Takes over the rows of an earlier output of this list (the remote batch's, or CsvText's)
    // that stand for the row at the same place: the same header, the same input fields, a status
    // other than unanswered, with the cells kept beside it (KeptCells.h). Returns how many; 0 for
    // a file that is missing or of other columns.
    std::size_t LoadResults(const QString& path);

private:
    // CsvText, or with `utf8` the same in UTF-8.
    std::string TextIn(bool utf8) const;

    QString FPath;
    std::unique_ptr<Sites::RowReader> FReader;
    std::optional<Sites::Sheet> FSheet;
    std::string FSheetText;              // the sheet's records as read (exact numbers)
    std::vector<std::string> FShown;     // a sheet's rows below the header as it shows them
    std::vector<std::string> FShownHead; // a sheet's rows above them, as it shows them
    std::vector<std::string> FSheetNames;
    std::string FShownText;
    Sites::Layout FLayout;
    std::string FHeader;            // the header record, empty without one
    std::vector<std::string> FLead; // the records above the header (a title), as they were
    QStringList FColumnNames;
    std::vector<Sites::SiteRow> FRows;
    std::vector<RowResult> FResults;
    std::vector<std::string> FServiceColumns;
    std::vector<std::string> FPlaceColumns;
    bool FPlaced = false;
    Sites::PlaceResults FPlaces;
    AddressLookup FAddresses;
    bool FTableBusy = false;
    bool FColumnsRefused = false;
    ListChoice FChoice;
    // A row's values as saved: the answer's, else the places' texts and empty service columns.
    std::vector<std::string> SavedValues(std::size_t k) const;
    bool PlaceUnanswered(std::size_t k) const;
};

} // namespace ListWindow
