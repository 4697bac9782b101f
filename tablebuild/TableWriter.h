#pragma once
// Building 500Mesh.dat from the 250 m cell factors.
//
// Each valid half-square code of the table's range gets its value from the 250 m cells of the
// open data by one of the rules of Rule.h: the half square is a Tokyo Datum rectangle, taken back
// to WGS 84 through the inverse of the window's conversion, and met with the WGS 84 cells there.
//
// The table is written sparse, atomically and with bounded memory: one primary square at a time
// (about 200 KB of records), only the 4 KB blocks that hold a non-zero record (the rest stay
// holes of the file, which reads as zeros), into a temporary file beside the target that is
// synced and renamed over it only when complete.

#include "tablebuild/CellValues.h"
#include "tablebuild/Rule.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>

namespace TableBuild {

inline constexpr int FirstPrimaryLat = 30, LastPrimaryLat = 69;
inline constexpr int FirstPrimaryLon = 22, LastPrimaryLon = 54;
inline constexpr int PrimaryCount =
    (LastPrimaryLat - FirstPrimaryLat + 1) * (LastPrimaryLon - FirstPrimaryLon + 1);
// Records per primary square's block of codes: code = primary x 100000 + the last 5 digits.
inline constexpr int CodesPerPrimary = 100000;

struct TBuildTotals {
    long long Squares = 0;       // valid half-square codes of the range
    long long Set = 0;           // of which non-zero
    long double MaxResidual = 0; // of the inverse conversion, degrees
    long long BytesWritten = 0;
};

// The records of one primary square's codes under the rule (records[k] for code
// primary x 100000 + k, zero for numbers that are no square's code or lie outside the table's
// range).
void PrimaryRecords(const TCellValues& values, TRule rule, int primaryLat, int primaryLon,
                    std::uint16_t records[CodesPerPrimary], TBuildTotals& totals);

// Writes the whole table to path (replacing any file there only on success), stamped with the
// rule where the file system allows (TableStamp.h). onProgress gets the number of primary squares
// done out of PrimaryCount. False with a message on failure; any existing file at path is then
// untouched.
bool WriteTable(const std::string& path, const TCellValues& values, TRule rule,
                const std::function<void(int done)>& onProgress, TBuildTotals& totals,
                QString& error);

} // namespace TableBuild
