#include "sites/OutputColumns.h"

#include <charconv>

namespace Sites {

std::string_view StatusText(RowStatus status) {
    switch (status) {
    case RowStatus::Ok:
        return "ok";
    case RowStatus::NoData:
        return "no_data";
    case RowStatus::Error:
        return "error";
    case RowStatus::Unanswered:
        return "unanswered";
    }
    return "error";
}

RowStatus LocalStatus(const SiteRow& row) {
    if (!row.LookedUp())
        return RowStatus::Error;
    return row.Site.Status == Mesh::SiteStatus::NoData ? RowStatus::NoData : RowStatus::Ok;
}

void AppendCoordinate(std::string& out, float value) {
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9);
    out.append(text, result.ptr);
}

std::string ServiceColumn(int version) {
    return "jshis_v" + std::to_string(version);
}

std::vector<std::string> AppendedColumns(const std::vector<int>& versions) {
    std::vector<std::string> columns = {"tokyo_lat", "tokyo_lon", "mesh_code", "factor"};
    for (const int version : versions)
        columns.push_back(ServiceColumn(version));
    columns.push_back("status");
    columns.push_back("error");
    return columns;
}

} // namespace Sites
