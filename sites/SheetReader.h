#pragma once
// Site lists kept as spreadsheets: .xlsx and .ods read by LibreOffice's import library (orcus),
// cells as the sheet holds them (a number the exact double stored, a formula its cached value,
// text as typed), one sheet of the workbook: the first, or the one named or numbered.
//
// Refused with a clear message, before anything is written and without unpacking much: the old
// binary .xls, a password-protected workbook (an encrypted package in the same container), a
// sheet the workbook lacks (the message lists its sheets), an archive whose parts would unpack to
// more than UnpackedLimit bytes (a zip bomb), a sheet of more than CellLimit cells, and a file
// orcus cannot read.

#include "sites/CsvFormat.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sites {

enum class ListKind { Csv, Xlsx, Ods, Xls, EncryptedWorkbook };

// The kind of a list from its first bytes (and its name's extension where the bytes leave it
// open): a zip archive is .xlsx or .ods by its parts; anything else is text (CSV).
ListKind KindOfList(std::string_view bytes, std::string_view path);

// The first bytes of the file at `path`, enough for KindOfList; empty when it cannot be read.
std::string FileStartBytes(const std::string& path);

struct SheetCell {
    enum class Kind : unsigned char { Empty, Number, Text, Boolean };
    Kind Type = Kind::Empty;
    double Number = 0; // Number, Boolean (0 or 1)
    std::string Text;  // Text: UTF-8, as typed
};

struct Sheet {
    std::string Name;                         // the sheet read
    std::vector<std::string> SheetNames;      // every sheet of the workbook, in order
    std::vector<std::vector<SheetCell>> Rows; // as many cells in every row: the widest row's
};

inline constexpr std::size_t UnpackedLimit = std::size_t(256) << 20;
inline constexpr std::size_t CellLimit = std::size_t(4) << 20;

// Reads one sheet of the workbook at `path`: the first, or the one `choice` names (a sheet's
// name, or its number from 1). False with the reason in `error`.
bool ReadSheet(const std::string& path, ListKind kind, const std::optional<std::string>& choice,
               Sheet& sheet, QString& error);

// A CSV list read whole as a sheet (for a workbook written from it): a field that is a plain
// decimal number becomes a number cell, any other a text cell. False with the reason in `error`
// (a read failure, no text the program reads).
bool SheetFromCsv(int fd, const FormatChoice& format, Sheet& sheet, QString& error);

// A cell's text as a CSV field holds it: a number in its shortest form that reads back as the
// same double, a boolean as TRUE or FALSE.
std::string CellText(const SheetCell& cell);

} // namespace Sites
