#pragma once
// How a site list is written: its encoding, byte-order mark, delimiter and line ends, found from
// its first bytes unless the user names them. The output is written the same way, so that the
// file Excel gave goes back to Excel as it came.

#include "sites/TextEncoding.h"

#include <QString>
#include <optional>
#include <string_view>

namespace Sites {

struct CsvFormat {
    Encoding TextEncoding = Encoding::Utf8;
    bool ByteOrderMark = false; // a UTF-8 byte-order mark before the first row
    char Delimiter = ',';
    bool CrLf = false; // the first line ends in CR LF
};

// What the user named (--encoding, --delimiter); the rest is detected.
struct FormatChoice {
    std::optional<Encoding> TextEncoding;
    std::optional<char> Delimiter;
};

// How the output is written, where it is not as the list came (--excel, --encoding-out).
struct OutputChoice {
    bool Excel = false; // what Japanese Excel opens as it should: UTF-8 with a BOM, CR LF
    std::optional<Encoding> TextEncoding;
};

// The output's format: the list's, changed as chosen.
CsvFormat OutputFormat(const CsvFormat& input, const OutputChoice& choice);

// "UTF-8 with a byte-order mark, CR LF", "CP932, LF": for the summary.
QString FormatSummary(const CsvFormat& format);

// "utf-8", "cp932" (also "shift_jis", "sjis", "windows-31j"), any case.
std::optional<Encoding> EncodingNamed(std::string_view name);
// "comma", "tab", "semicolon" or the character itself.
std::optional<char> DelimiterNamed(std::string_view name);

// The format from the start of the input (`final`: the sample is the whole input).
//  - Encoding: UTF-8 when the sample begins with its byte-order mark or is valid UTF-8 (plain
//    ASCII included), else CP932 when it is valid CP932; anything else (UTF-16 among it) is no
//    list the program reads: false, with the reason in `error`.
//  - Delimiter: of tab, semicolon and comma, the first that splits the first lines (up to 20) into
//    the same number of fields, more than one; failing that, the one that splits the first line
//    into the most fields; failing that, comma.
//  - Line ends: CR LF when the first line ends so.
bool DetectFormat(std::string_view sample, bool final, const FormatChoice& choice,
                  CsvFormat& format, QString& error);

} // namespace Sites
