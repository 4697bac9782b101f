#pragma once
// The address search's reply, as GSI's AddressSearch writes it: a JSON array of GeoJSON point
// features, each with properties.title, the address it found, and its position as
// [longitude, latitude] in WGS 84 (JGD2011):
//
//   [{"geometry":{"coordinates":[139.691706,35.689488],"type":"Point"},"type":"Feature",
//     "properties":{"addressCode":"","title":"東京都新宿区西新宿二丁目"}}]
//
// An empty array: nothing found. Anything else is no reply this program reads, and no hit of it
// is taken: a position is never taken from a reply that is partly wrong.

#include <QString>
#include <string_view>
#include <vector>

namespace Sites {

struct AddressHit {
    double Latitude = 0;
    double Longitude = 0;
    QString Title;
};

// The hits of a reply, in its order; false with the reason when the reply is no array of point
// features with a position (finite, latitude within ±90, longitude within ±180) and a title.
bool ReadAddressReply(std::string_view body, std::vector<AddressHit>& hits, QString& error);

} // namespace Sites
