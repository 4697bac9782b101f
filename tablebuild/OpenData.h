#pragma once
// Reading the hazard service's open-data files of 250 m cell factors
// (Z-V?-JAPAN-AMP-VS400_M250*.csv).
//
// Comment lines begin with "#"; one of them names the columns ("# CODE, JCODE, AVS, ARV", or
// with more columns after). Rows are comma-separated with exactly as many fields as the column
// line names, values may be padded with blanks, "-" stands for no value, lines end in LF or
// CR LF. CODE is the 10-digit 250 m grid-square code in WGS 84 and ARV the amplification factor.

#include "tablebuild/CellValues.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace TableBuild {

enum class TFactorRead {
    Value,      // value holds round(factor x 10000)
    NoValue,    // "-"
    NotANumber, // any other text
    OutOfRange, // a number that the table cannot hold: below 0, or above 6.5535 once rounded
};

// Reads a factor as the table stores it: round(value x 10000) (half away from zero, computed
// on the decimal digits, so 1.00005 gives 10001). A plain decimal number with an optional sign,
// fraction and exponent; blanks around it are the caller's to trim. Nothing is clamped: a number
// outside 0..6.5535 (after that rounding; -0 is 0) is OutOfRange.
TFactorRead ParseFactor(std::string_view text, std::uint16_t& value);

struct TBadRow {
    std::string File;
    long long Line = 0; // counted from 1
    QString Reason;
};

struct TReadTotals {
    long long Rows = 0;    // data rows read, bad ones included
    long long Stored = 0;  // rows whose factor was kept
    long long NoValue = 0; // rows whose factor is "-"
    long long Outside = 0; // rows of cells too far from the table's area to matter
    long long Bad = 0;
};

// Reads one file into values. Bad rows (a field too many or too few, a CODE that is no 250 m
// code, an ARV that is no number or out of range) go to onBad and are skipped: nothing is
// guessed. Returns false, with a message in error, when the file cannot be read or names no CODE
// and ARV columns before its first row; values may then hold part of the file.
bool ReadOpenData(const std::string& path, TCellValues& values, TReadTotals& totals,
                  const std::function<void(const TBadRow&)>& onBad,
                  const std::function<void(long long bytesRead)>& onProgress, QString& error);

} // namespace TableBuild
