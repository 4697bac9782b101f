#pragma once
// The sites of a report as the batch wrote them: the batch's output (UTF-8, the list's own
// columns, then the columns it appends) read back into one record a site, so that the report
// shows exactly what a lookup of the same list writes.

#include <QString>
#include <string_view>
#include <utility>
#include <vector>

namespace Report {

struct TSiteRecord {
    // The list's own cells, header and value, as entered.
    std::vector<std::pair<QString, QString>> Entered;
    // The appended columns by name ("mesh_code", "jshis_v1", "t30_i45_ps", "status" ...).
    std::vector<std::pair<QString, QString>> Appended;

    // An appended column's value; empty when the batch wrote none or has no such column.
    QString Value(std::string_view column) const;
};

// The records of a batch output: `text` is the whole output, `delimiter` its delimiter. The
// appended columns begin at the header's last "lat_used" (a list's places may add columns of
// their own after it); blank rows are skipped.
std::vector<TSiteRecord> ReadBatchOutput(std::string_view text, char delimiter);

} // namespace Report
