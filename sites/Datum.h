#pragma once
// The datum a list's positions are given in. Older surveys give them in the Tokyo Datum
// (日本測地系); their half-mesh code is that of the position as given, with no round trip
// through WGS 84, and the hazard service is asked at the WGS 84 position that the inverse of the
// program's own conversion gives (Mesh::TokyoToWgs), so that the service's cell and the table's
// square are those the window would show for the same place.

#include "mesh/SiteLookup.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <string_view>

namespace Sites {

enum class Datum : std::uint8_t {
    Wgs84, // WGS 84, JGD2000 and JGD2011 alike (centimetres apart): the window's datum
    Tokyo, // the Tokyo Datum
};

// "wgs84" or "tokyo" (as --datum names them): the datum's word in the output.
std::string_view DatumText(Datum datum);

// A datum as lists write it: tokyo, 日本測地系, 旧日本測地系, 旧測地系, Tokyo Datum, TD; wgs84,
// WGS 84, 世界測地系, JGD2000, JGD2011 (any case, full-width or not, blanks ignored). Nothing for
// anything else.
std::optional<Datum> DatumNamed(const QString& text);

// Tokyo Datum positions to sites: sites[i].Tokyo is tokyo[i] itself, and its code is computed
// from it directly (the window's float32 steps); wgs[i] is the WGS 84 position, narrowed to
// float32, that the window's conversion takes to tokyo[i]. A position outside Japan (as the
// batch judges a WGS 84 one) gets no code, its message then naming the position as given.
void LocateTokyoPositions(const Mesh::TLatLon* tokyo, std::size_t count, Mesh::Site* sites,
                          Mesh::TLatLon* wgs);

} // namespace Sites
