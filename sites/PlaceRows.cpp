#include "sites/PlaceRows.h"

#include "rtl/DecimalText.h"
#include "rtl/SysUtils.h"
#include "sites/GeocodeCache.h"
#include "sites/PlaneCoordinates.h"

#include <QCoreApplication>
#include <QSet>
#include <charconv>
#include <memory>

namespace Sites {

namespace {

std::string Shortest(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string Utf8(std::string_view text) {
    return std::string(text);
}

// The rows that took part: not blank, as many fields as the header.
bool Readable(const SiteRow& row) {
    return row.Fault != RowFault::Blank && row.Fault != RowFault::FieldCount;
}

bool ToFloat32(double latitude, double longitude, Mesh::TLatLon& position) {
    return SysUtils::TryStoreFloat32(latitude, position.Lat) &&
           SysUtils::TryStoreFloat32(longitude, position.Lon);
}

void ByAddress(const Layout& layout, const CsvFormat& format, const PlaceChoice& choice,
               SiteRow* rows, std::size_t count, PlaceResults& results) {
    std::unique_ptr<GeocodeCache> cache;
    if (!choice.CachePath.empty())
        cache = std::make_unique<GeocodeCache>(choice.CachePath);
    Geocoder geocoder(choice.Geocoding, cache.get());
    TextCodec codec(format.TextEncoding);
    std::vector<QString> addresses(count);
    std::vector<Field> fields;
    QSet<QString> toAsk;
    for (std::size_t k = 0; k < count; ++k) {
        if (!Readable(rows[k]))
            continue;
        SplitFields(rows[k].Text, format.Delimiter, fields);
        addresses[k] = codec.Decode(Unquoted(fields[*layout.Address]));
        if (geocoder.NeedsAsking(addresses[k]))
            toAsk.insert(ParseAddress(addresses[k]).Query);
    }
    std::size_t asked = 0;
    if (!toAsk.isEmpty() && choice.Asking)
        choice.Asking();
    for (std::size_t k = 0; k < count; ++k) {
        if (!Readable(rows[k]))
            continue;
        const bool asks = geocoder.NeedsAsking(addresses[k]);
        const Geocode g = geocoder.Locate(addresses[k]);
        if (asks && choice.Progress)
            choice.Progress(++asked, static_cast<std::size_t>(toAsk.size()));
        SiteRow& row = rows[k];
        row.Converted = false;
        std::vector<std::string>& texts = results.Texts[k];
        texts = {std::string(), std::string(), g.Match.toStdString(), Utf8(LevelText(g.Level))};
        if (g.Result == Geocode::Kind::Found && ToFloat32(g.Latitude, g.Longitude, row.Position)) {
            texts[0] = Shortest(g.Latitude);
            texts[1] = Shortest(g.Longitude);
            row.Fault = RowFault::None;
            row.Converted = true;
            continue;
        }
        row.Fault = RowFault::Place;
        results.Errors[k] = g.Reason;
        results.Unanswered[k] = g.Result == Geocode::Kind::NotAsked;
    }
    results.Requests = geocoder.Requests();
    results.StopReason = geocoder.StopReason();
}

void ByPlane(const Layout& layout, const CsvFormat& format, SiteRow* rows, std::size_t count,
             PlaceResults& results) {
    // One conversion per zone the list uses, made when first needed.
    std::unique_ptr<PlaneConverter> converters[LastPlaneZone + 1];
    TextCodec codec(format.TextEncoding);
    std::vector<Field> fields;
    for (std::size_t k = 0; k < count; ++k) {
        SiteRow& row = rows[k];
        if (!Readable(row))
            continue;
        SplitFields(row.Text, format.Delimiter, fields);
        int zone = layout.PlaneZone;
        if (layout.ZoneColumn && zone == 0) {
            const QString named = codec.Decode(Unquoted(fields[*layout.ZoneColumn]));
            zone = ZoneNamed(named);
            if (zone == 0) {
                row.Fault = RowFault::Place;
                results.Errors[k] =
                    QCoreApplication::translate(
                        "tolvera-lookup", "'%1' is no zone of the plane coordinates (1 to 19)")
                        .arg(named);
                continue;
            }
        }
        if (!converters[zone])
            converters[zone] = std::make_unique<PlaneConverter>(zone);
        const PlaneConverter& converter = *converters[zone];
        long double x = 0, y = 0;
        row.Converted = false;
        // A coordinate that is no number keeps the reader's fault, and its message.
        if (!SysUtils::ReadDecimal(fields[layout.Latitude].Value, '.', x)) {
            row.Fault = RowFault::LatitudeNotNumber;
            continue;
        }
        if (!SysUtils::ReadDecimal(fields[layout.Longitude].Value, '.', y)) {
            row.Fault = RowFault::LongitudeNotNumber;
            continue;
        }
        double latitude = 0, longitude = 0;
        QString why;
        if (!converter.Convert(static_cast<double>(x), static_cast<double>(y), latitude, longitude,
                               &why) ||
            !ToFloat32(latitude, longitude, row.Position)) {
            row.Fault = RowFault::Place;
            results.Errors[k] = why;
            continue;
        }
        results.Texts[k] = {Shortest(latitude), Shortest(longitude)};
        row.Fault = RowFault::None;
        row.Converted = true;
    }
}

// The rows' datums: the 測地系 column's, or the list's (--datum).
void InTheirDatum(const Layout& layout, const CsvFormat& format, Datum listDatum, SiteRow* rows,
                  std::size_t count, PlaceResults& results) {
    TextCodec codec(format.TextEncoding);
    std::vector<Field> fields;
    std::vector<std::size_t> read;
    std::vector<Mesh::TLatLon> tokyo;
    for (std::size_t k = 0; k < count; ++k) {
        if (!Readable(rows[k]))
            continue;
        Datum datum = listDatum;
        if (layout.DatumColumn) {
            SplitFields(rows[k].Text, format.Delimiter, fields);
            const QString named = codec.Decode(Unquoted(fields[*layout.DatumColumn]));
            // A blank cell is the list's datum.
            if (!named.trimmed().isEmpty()) {
                const std::optional<Datum> found = DatumNamed(named);
                if (!found) {
                    rows[k].Fault = RowFault::Place;
                    rows[k].Site = Mesh::Site{};
                    results.Errors[k] =
                        QCoreApplication::translate(
                            "tolvera-lookup", "'%1' is no datum this program reads (日本測地系 / "
                                              "tokyo, or 世界測地系 / wgs84)")
                            .arg(named);
                    continue;
                }
                datum = *found;
            }
        }
        results.Texts[k] = {Utf8(DatumText(datum))};
        if (datum != Datum::Tokyo || rows[k].Fault != RowFault::None)
            continue;
        read.push_back(k);
        tokyo.push_back(rows[k].Position);
    }
    std::vector<Mesh::Site> sites(read.size());
    std::vector<Mesh::TLatLon> wgs(read.size());
    LocateTokyoPositions(tokyo.data(), tokyo.size(), sites.data(), wgs.data());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SiteRow& row = rows[read[i]];
        row.Site = sites[i];
        if (!Mesh::HasCode(sites[i]))
            continue; // its message names the position as given
        row.Position = wgs[i];
        row.Converted = true;
    }
}

} // namespace

bool NeedsPlaces(const Layout& layout, const PlaceChoice& choice) {
    return layout.Place != PlaceKind::Position || choice.ListDatum == Datum::Tokyo ||
           layout.DatumColumn.has_value();
}

std::vector<std::string> PlaceColumns(const Layout& layout, const PlaceChoice& choice) {
    if (layout.Place == PlaceKind::Address)
        return {"geocoded_lat", "geocoded_lon", "geocode_match", "geocode_level"};
    if (layout.Place == PlaceKind::Plane)
        return {"converted_lat", "converted_lon"};
    if (layout.Place == PlaceKind::Position &&
        (choice.ListDatum == Datum::Tokyo || layout.DatumColumn))
        return {"datum"};
    return {};
}

void ResolvePlaces(const Layout& layout, const CsvFormat& format, const PlaceChoice& choice,
                   SiteRow* rows, std::size_t count, PlaceResults& results) {
    const std::size_t columns = PlaceColumns(layout, choice).size();
    results.Texts.assign(count, std::vector<std::string>(columns));
    results.Errors.assign(count, QString());
    results.Unanswered.assign(count, false);
    if (layout.Place == PlaceKind::Position) {
        InTheirDatum(layout, format, choice.ListDatum, rows, count, results);
        return;
    }
    if (layout.Place == PlaceKind::Address)
        ByAddress(layout, format, choice, rows, count, results);
    else
        ByPlane(layout, format, rows, count, results);
    // The positions found, located as any list's.
    std::vector<std::size_t> placed;
    std::vector<Mesh::TLatLon> positions;
    for (std::size_t k = 0; k < count; ++k) {
        if (Readable(rows[k]) && rows[k].Fault == RowFault::None) {
            placed.push_back(k);
            positions.push_back(rows[k].Position);
        }
    }
    std::vector<Mesh::Site> sites(placed.size());
    Mesh::SiteLocator().Locate(positions.data(), positions.size(), sites.data());
    for (std::size_t i = 0; i < placed.size(); ++i)
        rows[placed[i]].Site = sites[i];
}

} // namespace Sites
