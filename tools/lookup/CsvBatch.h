#pragma once
// The batch lookup: lines of "latitude,longitude" in, the same columns plus the results out.

#include <cstddef>
#include <string>

namespace TolveraUnit {
class TMeshTable;
}

namespace Lookup {

struct TBatchOutcome {
    std::size_t Rows = 0;   // data lines (header and empty lines not counted)
    std::size_t Errors = 0; // rows with a message in the error column
    bool ReadFailed = false;
    bool WriteFailed = false;
    std::string SystemError; // the system's description when reading or writing failed
};

// Reads CSV from the input descriptor and writes the result CSV to the output descriptor.
// Input: one position per line, "latitude,longitude" in decimal degrees (WGS 84) with "." as the
// decimal separator; LF or CR LF; a UTF-8 byte order mark and one header line (a first line in
// which no field is a number) allowed; fields may be enclosed in double quotes; empty lines are
// skipped. Output: latitude, longitude (as given), tokyo_lat, tokyo_lon, mesh_code, factor, error.
// A line that cannot be looked up gets its message in the error column and the batch goes on.
TBatchOutcome RunCsvBatch(int input, int output, TolveraUnit::TMeshTable* table);

} // namespace Lookup
