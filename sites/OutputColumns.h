#pragma once
// The columns a batch appends to every record of a site list, defined once for the header and
// the rows, the local batch and the remote one:
//
//   tokyo_lat, tokyo_lon  the position in the Tokyo Datum (float32, nine significant digits)
//   mesh_code             the 9-digit half-mesh code
//   factor                the table's factor, four decimals; empty without one
//   jshis_v1 ...          the hazard service's factor per model version asked (--remote)
//   status                ok, no_data, error or unanswered (RowStatus)
//   error                 why the row has no code, or which service values are missing

#include "sites/SiteRows.h"

#include <string>
#include <string_view>
#include <vector>

namespace Sites {

enum class RowStatus {
    Ok,         // a code, and the factor when a table is read
    NoData,     // a code, but the table holds no data for it: the factor is empty
    Error,      // no code: the error column says why
    Unanswered, // the service did not give every value: a later --resume asks again
};

// "ok", "no_data", "error", "unanswered": fixed, never translated, for scripts to read.
std::string_view StatusText(RowStatus status);

// The status of a row of the local columns.
RowStatus LocalStatus(const SiteRow& row);

// A Tokyo Datum coordinate as the columns hold it: the float32 with nine significant digits,
// enough to tell every float32 apart.
void AppendCoordinate(std::string& out, float value);

// "jshis_v2".
std::string ServiceColumn(int version);

// The appended columns' names, in order, for the service versions asked (none: a local batch).
std::vector<std::string> AppendedColumns(const std::vector<int>& versions);

} // namespace Sites
