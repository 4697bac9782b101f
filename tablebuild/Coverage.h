#pragma once
// What a table holds: its non-zero records, in total and per primary square.

#include "mesh/TableFile.h"

#include <QString>
#include <cstdint>
#include <map>

namespace TableBuild {

struct TCoverage {
    std::int64_t Size = 0;               // bytes
    long long Set = 0;                   // non-zero records of half-square codes
    long long SetElsewhere = 0;          // non-zero records of numbers that are no square's code
    std::map<int, long long> PerPrimary; // primary square (4 digits) -> non-zero records
};

// Reads an open table (its data regions only; holes are skipped unread). False with a message
// when it cannot be read.
bool ReadCoverage(const TolveraUnit::TTableFile& file, TCoverage& coverage, QString& error);

// True for the number of a valid half-square code (digits in range; not checked against the
// table's range).
bool IsHalfSquareCode(int code);

} // namespace TableBuild
