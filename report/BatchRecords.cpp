/*
 * Parses batch output back into site records. Rows are passed over until one holds a "lat_used"
 * cell; that row becomes the header, and each later row that isn't blank becomes a record. The
 * header's last "lat_used" divides a row into Entered and Appended, and Value and SetValue work on
 * Appended alone.
 */
#include "report/BatchRecords.h"

#include "sites/CsvFields.h"

#include <algorithm>

namespace Report {

// The first match wins, here as in SetValue, so with duplicate names both use the same entry.
QString TSiteRecord::Value(std::string_view column) const {
    const QString name = QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()));
    for (const auto& [key, value] : Appended)
        if (key == name)
            return value;
    return {};
}

void TSiteRecord::SetValue(std::string_view column, const QString& value) {
    const QString name = QString::fromUtf8(column.data(), static_cast<qsizetype>(column.size()));
    for (auto& [key, old] : Appended)
        if (key == name) {
            old = value;
            return;
        }
    Appended.emplace_back(name, value);
}

namespace {

std::vector<QString> RowCells(std::string_view row, char delimiter) {
    // With CRLF line ends the '\r' would otherwise stick to the last cell, and a last column's
    // name would no longer match.
    if (!row.empty() && row.back() == '\r')
        row.remove_suffix(1);
    std::vector<Sites::Field> fields;
    Sites::SplitFields(row, delimiter, fields);
    std::vector<QString> cells;
    cells.reserve(fields.size());
    for (const Sites::Field& field : fields)
        cells.push_back(QString::fromStdString(Sites::Unquoted(field)));
    return cells;
}

// A row of delimiters alone is blank too, as is one without cells.
bool IsBlank(const std::vector<QString>& cells) {
    for (const QString& cell : cells)
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

std::vector<TSiteRecord> ReadBatchOutput(std::string_view text, char delimiter) {
    // A byte order mark left in place would become part of the first cell.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<TSiteRecord> records;
    std::vector<QString> header;
    bool first = true;
    std::size_t row = 0;
    for (std::size_t start = 0; start < text.size();) {
        bool needMore = false;
        const std::size_t end = Sites::RowEnd(text, start, delimiter, true, needMore);
        const std::vector<QString> cells = RowCells(text.substr(start, end - start), delimiter);
        start = end + 1;
        if (first) {
            // Title rows above the list's header come through as they are: the header is the
            // row the batch appended its column names to.
            if (std::find(cells.begin(), cells.end(), QStringLiteral("lat_used")) != cells.end()) {
                header = cells;
                first = false;
            }
            continue;
        }
        // Counted before the blank test: data, blank, data gives records with Row 0 and 2.
        const std::size_t dataRow = row++;
        if (IsBlank(cells))
            continue;
        TSiteRecord record;
        record.Row = dataRow;
        const auto firstAppended =
            std::find(header.rbegin(), header.rend(), QStringLiteral("lat_used"));
        // The index of the last "lat_used". For name, lat_used, lat_used, status the reverse
        // search stops one step in, so own = 4 - 1 - 1 = 2, and the list's own lat_used stays in
        // Entered.
        const std::size_t own =
            firstAppended == header.rend() ? header.size() : header.rend() - firstAppended - 1;
        // Driven by the header: a short row is filled up with empty values, and cells beyond the
        // header are dropped.
        for (std::size_t i = 0; i < header.size(); ++i) {
            const QString value = i < cells.size() ? cells[i] : QString();
            (i < own ? record.Entered : record.Appended).emplace_back(header[i], value);
        }
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace Report
