#pragma once
// What a header's name says a column holds, as clients name their columns: 緯度 / 北緯 / lat /
// latitude, 経度 / 東経 / lon / lng / long / longitude, one column for both (緯度経度, 座標, 位置,
// "lat,lon"), or the site's address (住所, 所在地, address). Names are compared in their plain
// form: full-width letters and digits made half-width, any case, blanks around dropped, and a
// unit or datum in brackets at the end dropped with a final point ("緯度(WGS84)", "経度［度］",
// "Lat.").

#include <QString>

namespace Sites {

enum class ColumnRole { Other, Latitude, Longitude, Position, Address };

ColumnRole RoleOfName(const QString& name);

// A name in the plain form it is compared in.
QString PlainName(const QString& name);

} // namespace Sites
