#pragma once
// The sites of a report as the batch wrote them: the batch's output (UTF-8, the list's own
// columns, then the columns it appends) read back into one record a site, so that the report
// shows exactly what a lookup of the same list writes.

#include "report/CurvePlot.h"
#include "report/MapFigure.h"

#include <QString>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace Report {

struct TSiteRecord {
    // The data row of the list it came from, counted from 0 as the batch counts them (blank rows
    // included): what ties the row's hazard curves to it.
    std::size_t Row = 0;
    // The list's own cells, header and value, as entered.
    std::vector<std::pair<QString, QString>> Entered;
    // The appended columns by name ("mesh_code", "jshis_v1", "t30_i45_ps", "status" ...).
    std::vector<std::pair<QString, QString>> Appended;

    // The hazard curves asked for the site, in the order asked; empty when none were asked.
    std::vector<TPlotCurve> Curves;

    // The service's 250 m cell that the values are for: its ring (WGS 84) and code; empty when
    // the service gave none or was not asked.
    std::vector<TLatLon> CellRing;
    QString CellCode;
    // The maps of the site's page, in the order shown; none when no maps were made.
    std::vector<TMapFigure> Maps;

    // An appended column's value; empty when the batch wrote none or has no such column.
    QString Value(std::string_view column) const;
    // Sets an appended column's value, adding the column when the batch wrote none.
    void SetValue(std::string_view column, const QString& value);
};

// The records of a batch output: `text` is the whole output, `delimiter` its delimiter. The
// appended columns begin at the header's last "lat_used" (a list's places may add columns of
// their own after it); blank rows are skipped
// (but counted in each record's Row).
std::vector<TSiteRecord> ReadBatchOutput(std::string_view text, char delimiter);

} // namespace Report
