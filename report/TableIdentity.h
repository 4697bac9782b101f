#pragma once
// Which table a report's factors come from, as the page states it: the file's name, size and
// date, and the rule it was built with when the file keeps it.

#include <QString>

namespace Report {

struct TTableIdentity {
    bool Used = false; // false: no table, no factor
    QString Name;      // the file's name, without its folder
    QString Path;      // in full
    qint64 Size = 0;   // bytes
    QString Modified;  // the file's date, ISO 8601, local time
    QString Rule;      // "centre", "max", "mean"; empty when the file keeps no rule
};

TTableIdentity IdentifyTable(const QString& path);

} // namespace Report
