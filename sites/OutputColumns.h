#pragma once
// The columns a batch appends to every row of a site list, defined once for the header and
// the rows, the local batch and the remote one:
//
//   lat_used, lon_used    the WGS 84 position looked up (the float32's shortest text), when the
//                         list did not give it as two plain decimal numbers
//   tokyo_lat, tokyo_lon  the position in the Tokyo Datum (float32, nine significant digits)
//   mesh_code             the 9-digit half-mesh code
//   factor                the table's factor, four decimals; empty without one
//   jshis_v1 ...          the hazard service's factor per model version asked (--remote), each
//                         version's AVS30, landform code and name after it when asked
//                         (jshis_v4_avs, jshis_v4_jcode, jshis_v4_jname)
//   t30_i45_ps ...        the 2024 hazard's 30-year probabilities of intensity 5-, 5+, 6- and 6+
//                         or more (--hazard Y2024)
//   status                ok, no_data, error or unanswered (RowStatus)
//   error                 why the row has no code, or which service values are missing

#include "hazard/HazardCurve.h"
#include "sites/SiteRows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Sites {

enum class RowStatus {
    Ok,         // a code, and the factor when a table is read
    NoData,     // a code, but the table holds no data for it: the factor is empty
    Error,      // no code, or no factor from a table cut during the run: the error column says why
    Unanswered, // the service did not give every value: a later --resume asks again
};

// "ok", "no_data", "error", "unanswered": fixed, never translated, for scripts to read.
std::string_view StatusText(RowStatus status);

// The status of a row of the local columns.
RowStatus LocalStatus(const SiteRow& row);

// A Tokyo Datum coordinate as the columns hold it: the float32 with nine significant digits,
// enough to tell every float32 apart.
void AppendCoordinate(std::string& out, float value);

// A position's coordinate as the shortest text that reads back as the same float32.
void AppendShortest(std::string& out, float value);

// A value of the surface-ground model that the remote batch may ask for each version.
enum class ModelField : std::uint8_t {
    Arv,   // the amplification factor: "jshis_v4", as the window's boxes show it
    Avs,   // AVS30 in m/s: "jshis_v4_avs"
    Jcode, // the landform class's code: "jshis_v4_jcode"
    Jname, // the landform class's name: "jshis_v4_jname"
};

// A probabilistic hazard model whose 30-year probabilities the remote batch may add.
enum class HazardModel : std::uint8_t { None, Y2024 };

// "arv", "avs", "jcode", "jname" (as --fields names them); nothing for another word.
std::optional<ModelField> ModelFieldNamed(std::string_view name);

// "Y2024"; nothing for another name.
std::optional<HazardModel> HazardModelNamed(std::string_view name);

// What the remote batch asks of the hazard service for every row (no versions: a local batch).
struct ServiceChoice {
    std::vector<int> Versions;                       // ascending
    std::vector<ModelField> Fields{ModelField::Arv}; // any order: the columns follow ModelField's
    HazardModel Hazard = HazardModel::None;
    // The columns a list's places add (PlaceRows.h), before the service's.
    std::vector<std::string> PlaceColumns;
    // The hazard curves asked for every row (--curve): they add no column; their points go to a
    // file of their own (CurveFile.h).
    std::vector<Hazard::CurveRequest> Curves;
};

// One request a row needs, and the columns its answer fills.
struct ServiceRequest {
    enum class Interface : std::uint8_t {
        ModelGml,      // the window's request: the factor alone, cut out of the GML reply
        ModelGeoJson,  // every field of one model version from one GeoJSON reply
        HazardGeoJson, // the hazard model's probabilities from one GeoJSON reply
        HazardCurve,   // one hazard curve: no column; the answer's texts are the mesh code,
                       // then each point's level and probability
    };
    Interface Asks = Interface::ModelGml;
    int Version = 0;                     // the model version (ModelGml, ModelGeoJson)
    std::vector<std::string> Properties; // the GeoJSON properties read, one per column
    std::vector<std::string> Columns;    // the columns filled, in order
    Hazard::CurveRequest Curve;          // (HazardCurve)
};

// The requests for every row, in the order of their columns: one per model version (the
// window's GML request when only the factor is asked, so that the output is the window's
// value; else one GeoJSON request for every field), then one for the hazard model, then one per
// hazard curve.
std::vector<ServiceRequest> ServiceRequests(const ServiceChoice& choice);

// The appended columns' names, in order (an empty choice: a local batch): LocalColumnCount local
// ones, the service's (ServiceRequests' columns, in order), then status and error.
inline constexpr std::size_t LocalColumnCount = 6; // lat_used ... tokyo_lat ... factor
std::vector<std::string> AppendedColumns(const ServiceChoice& choice);

} // namespace Sites
