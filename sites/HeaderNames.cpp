/*
 * Tells what a column holds from its header text. RoleOfName reduces the name to its plain form
 * with PlainName, then compares that whole form with fixed tables, latitude first and address
 * last, and answers Other when none holds it. No state is kept between calls.
 */
#include "sites/HeaderNames.h"

#include <algorithm>
#include <iterator>

namespace Sites {

namespace {

// Entries are compared as they stand with what PlainName returns, so those in these tables must
// already be in that form: "Lat" or "lat, lon" here would match nothing.
const char* const LatitudeNames[] = {"緯度", "北緯", "lat", "latitude"};
const char* const LongitudeNames[] = {"経度", "東経", "lon", "lng", "long", "longitude"};
const char* const PositionNames[] = {"緯度経度", "緯度・経度", "緯度,経度", "緯度/経度",
                                     "経緯度",   "座標",       "位置",      "位置座標",
                                     "lat,lon",  "lat/lon",    "latlon",    "lat lon",
                                     "lat,lng",  "lat/lng",    "latlng",    "coordinates"};
const char* const AddressNames[] = {"住所", "所在地", "address", "現場住所", "所在"};

template <std::size_t N> bool IsOneOf(const QString& plain, const char* const (&names)[N]) {
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* name) { return plain == QString::fromUtf8(name); });
}

// The bracket that opens the one the name ends with, or none.
QChar Opener(QChar closer) {
    // Full-width ） and ］ need no case: PlainName's NFKC step has already made them ) and ].
    switch (closer.unicode()) {
    case u')':
        return u'(';
    case u']':
        return u'[';
    case u'】':
        return u'【';
    case u'〕':
        return u'〔';
    case u'>':
        return u'<';
    default:
        return QChar();
    }
}

} // namespace

QString PlainName(const QString& name) {
    QString plain = name.normalized(QString::NormalizationForm_KC).trimmed().toCaseFolded();
    // "緯度(WGS84)", "経度 [度]", "lat (deg)": the unit or datum goes, as does a final point.
    while (!plain.isEmpty()) {
        const QChar opener = Opener(plain.back());
        const qsizetype open = opener.isNull() ? -1 : plain.lastIndexOf(opener);
        // Stops without a closing bracket or its opener, and also when the opener comes first, so
        // that "(lat)" is not cut to nothing. Otherwise the loop goes on: "lat (deg) [wgs84]"
        // loses both.
        if (open <= 0)
            break;
        plain = plain.left(open).trimmed();
    }
    if (plain.endsWith(u'.'))
        plain.chop(1);
    // "lat, lon" and "lat / lon" as "lat,lon" and "lat/lon".
    plain.replace(QStringLiteral(", "), QStringLiteral(","));
    plain.replace(QStringLiteral(" / "), QStringLiteral("/"));
    return plain;
}

ColumnRole RoleOfName(const QString& name) {
    const QString plain = PlainName(name);
    if (IsOneOf(plain, LatitudeNames))
        return ColumnRole::Latitude;
    if (IsOneOf(plain, LongitudeNames))
        return ColumnRole::Longitude;
    if (IsOneOf(plain, PositionNames))
        return ColumnRole::Position;
    if (IsOneOf(plain, AddressNames))
        return ColumnRole::Address;
    return ColumnRole::Other;
}

} // namespace Sites
