#include "sites/OutputColumns.h"

#include "rtl/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace Sites {

namespace {

// value in [1, 1000) (every coordinate in Japan) as std::to_chars(general, 9) writes it, or 0
// when the value is outside that range or the rounding carries into a tenth digit (to_chars then
// decides). Writes at most 10 characters. Two coordinates a row make the general formatter a
// large part of a batch's time.
//
// A float32 is m 2^e exactly (m < 2^24), so its nine significant digits are the integer
// m 10^k / 2^-e rounded half to even, for the k that leaves nine digits: exact in 64 bits, since
// m 10^k < 2^24 10^8 < 2^51. Fixed notation (the exponent is below 9), trailing zeros and a bare
// point dropped, as %g does.
std::size_t ShortNumber(float value, char* out) noexcept {
    if (!(value >= 1.0f && value < 1000.0f))
        return 0;
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint64_t mantissa = (bits & 0x7fffffu) | 0x800000u;
    const int shift = 150 - static_cast<int>(bits >> 23); // value = mantissa / 2^shift, 15..23
    const int integerDigits = value < 10.0f ? 1 : value < 100.0f ? 2 : 3;
    const int decimals = 9 - integerDigits;
    static constexpr std::uint64_t Powers[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};
    const std::uint64_t scaled = mantissa * Powers[decimals];
    std::uint64_t digits = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t(1) << shift) - 1);
    const std::uint64_t half = std::uint64_t(1) << (shift - 1);
    if (rest > half || (rest == half && (digits & 1)))
        ++digits;
    if (digits >= 1000000000u)
        return 0;
    char text[9];
    SysUtils::NineDigits(static_cast<std::uint32_t>(digits), text);
    int last = 8;
    while (last >= integerDigits && text[last] == '0')
        --last;
    std::memcpy(out, text, static_cast<std::size_t>(integerDigits));
    std::size_t length = static_cast<std::size_t>(integerDigits);
    if (last >= integerDigits) {
        out[length++] = '.';
        const auto decimalsShown = static_cast<std::size_t>(last + 1 - integerDigits);
        std::memcpy(out + length, text + integerDigits, decimalsShown);
        length += decimalsShown;
    }
    return length;
}

} // namespace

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
    if (!row.LookedUp() || row.Site.Status == Mesh::SiteStatus::TableCut)
        return RowStatus::Error;
    return row.Site.Status == Mesh::SiteStatus::NoData ? RowStatus::NoData : RowStatus::Ok;
}

void AppendCoordinate(std::string& out, float value) {
    char text[32];
    if (const std::size_t length = ShortNumber(value, text)) {
        out.append(text, length);
        return;
    }
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 9);
    out.append(text, result.ptr);
}

void AppendShortest(std::string& out, float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

namespace {

struct ModelFieldName {
    ModelField Field;
    std::string_view Word;     // as --fields names it
    std::string_view Property; // in the GeoJSON reply
    std::string_view Suffix;   // of the column, after "jshis_v<N>"
};

constexpr ModelFieldName ModelFieldNames[] = {
    {ModelField::Arv, "arv", "ARV", ""},
    {ModelField::Avs, "avs", "AVS", "_avs"},
    {ModelField::Jcode, "jcode", "JCODE", "_jcode"},
    {ModelField::Jname, "jname", "JNAME", "_jname"},
};

// The 30-year probabilities of seismic intensity 5-, 5+, 6- and 6+ or more; the column is the
// property's name in lower case.
constexpr std::string_view HazardProperties[] = {"T30_I45_PS", "T30_I50_PS", "T30_I55_PS",
                                                 "T30_I60_PS"};

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

} // namespace

std::optional<ModelField> ModelFieldNamed(std::string_view name) {
    for (const ModelFieldName& field : ModelFieldNames)
        if (field.Word == name)
            return field.Field;
    return std::nullopt;
}

std::optional<HazardModel> HazardModelNamed(std::string_view name) {
    if (name == "Y2024")
        return HazardModel::Y2024;
    return std::nullopt;
}

std::vector<ServiceRequest> ServiceRequests(const ServiceChoice& choice) {
    using Interface = ServiceRequest::Interface;
    const bool factorOnly = choice.Fields.size() == 1 && choice.Fields.front() == ModelField::Arv;
    std::vector<ServiceRequest> requests;
    for (const int version : choice.Versions) {
        ServiceRequest& request = requests.emplace_back();
        request.Asks = factorOnly ? Interface::ModelGml : Interface::ModelGeoJson;
        request.Version = version;
        const std::string column = "jshis_v" + std::to_string(version);
        for (const ModelFieldName& name : ModelFieldNames) {
            if (std::find(choice.Fields.begin(), choice.Fields.end(), name.Field) ==
                choice.Fields.end())
                continue;
            request.Properties.emplace_back(name.Property);
            request.Columns.push_back(column + std::string(name.Suffix));
        }
    }
    if (choice.Hazard == HazardModel::Y2024) {
        ServiceRequest& request = requests.emplace_back();
        request.Asks = Interface::HazardGeoJson;
        for (const std::string_view property : HazardProperties) {
            request.Properties.emplace_back(property);
            request.Columns.push_back(Lower(property));
        }
    }
    for (const Hazard::CurveRequest& curve : choice.Curves) {
        ServiceRequest& request = requests.emplace_back();
        request.Asks = Interface::HazardCurve;
        request.Curve = curve;
    }
    return requests;
}

std::vector<std::string> AppendedColumns(const ServiceChoice& choice) {
    std::vector<std::string> columns = {"lat_used",  "lon_used",  "tokyo_lat",
                                        "tokyo_lon", "mesh_code", "factor"};
    columns.insert(columns.end(), choice.PlaceColumns.begin(), choice.PlaceColumns.end());
    for (const ServiceRequest& request : ServiceRequests(choice))
        columns.insert(columns.end(), request.Columns.begin(), request.Columns.end());
    columns.push_back("status");
    columns.push_back("error");
    return columns;
}

} // namespace Sites
