/*
 * Turns the rows of a list into positions and half-mesh codes when their place is an address, a
 * survey coordinate or a position in the Tokyo Datum, and fills the extra columns that show how.
 * ResolvePlaces sizes the results, then hands the rows to one pass per kind of place. Each pass
 * writes its outcome into the row (Fault, Position, Converted) and into the results at the same
 * index. Plane and address rows are located afterwards in two groups: those marked in `tokyo`
 * through LocateInTokyo, the others through SiteLocator. The passes share RowDatum, so a cell that
 * names no datum fails alike in every kind of list.
 */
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

// The shortest text that reads back as the same double, with a point as the decimal sign in any
// locale: 35.5 gives "35.5". It takes at most 24 characters, so 32 are enough and the result's
// error code needs no test. No terminating zero is written, hence the end pointer.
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

// False as soon as one of the two cannot be stored, so callers must not use the position then.
bool ToFloat32(double latitude, double longitude, Mesh::TLatLon& position) {
    return SysUtils::TryStoreFloat32(latitude, position.Lat) &&
           SysUtils::TryStoreFloat32(longitude, position.Lon);
}

// The row's datum: its 測地系 cell's (a blank cell: the list's). Nothing for a cell that names
// no datum: the row is an error then, with why.
std::optional<Datum> RowDatum(const Layout& layout, TextCodec& codec,
                              const std::vector<Field>& fields, Datum listDatum, SiteRow& row,
                              QString& error) {
    // Without a datum column `fields` is not read at all, which lets InTheirDatum pass it unsplit.
    if (!layout.DatumColumn)
        return listDatum;
    const QString named = codec.Decode(Unquoted(fields[*layout.DatumColumn]));
    if (named.trimmed().isEmpty())
        return listDatum;
    const std::optional<Datum> found = DatumNamed(named);
    if (!found) {
        // The site is cleared as well as the fault set, because a code located earlier from the
        // same numbers would otherwise stay on a row whose datum is unknown.
        row.Fault = RowFault::Place;
        row.Site = Mesh::Site{};
        error = QCoreApplication::translate("tolvera-lookup",
                                            "'%1' is no datum this program reads (日本測地系 / "
                                            "tokyo, or 世界測地系 / wgs84)")
                    .arg(named);
    }
    return found;
}

// An address has no datum of its own: the search gives its position in JGD2011 (WGS 84). A row
// that says its place is in the Tokyo Datum cannot be placed by its address.
QString TokyoAddressMessage() {
    return QCoreApplication::translate(
        "tolvera-lookup", "the row's datum is the Tokyo Datum, but its position would come from "
                          "its address, which the address search gives in JGD2011 (WGS 84): give "
                          "the row's latitude and longitude, or its datum as 世界測地系");
}

// Works in two passes: the first decodes every address and collects the distinct queries still to
// ask, the second locates them. The total given to Progress is therefore known before the first
// request, and Asking is called only when there is something to ask.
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
    // Rows whose datum forbids a position from the address are not asked.
    std::vector<bool> refused(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (!Readable(rows[k]))
            continue;
        SplitFields(rows[k].Text, format.Delimiter, fields);
        const std::optional<Datum> datum =
            RowDatum(layout, codec, fields, choice.ListDatum, rows[k], results.Errors[k]);
        if (datum == Datum::Tokyo) {
            rows[k].Fault = RowFault::Place;
            results.Errors[k] = TokyoAddressMessage();
        }
        // The condition must match the one in PlaceColumns: only then is the last text the
        // datum's. Without it back() would be geocode_level. A cell that names no datum leaves the
        // column empty.
        if (layout.DatumColumn || choice.ListDatum == Datum::Tokyo)
            results.Texts[k].back() = datum ? Utf8(DatumText(*datum)) : std::string();
        // An empty optional also differs from Wgs84, so this refuses both a Tokyo Datum row and
        // one whose datum could not be read. Both have their error by now.
        refused[k] = datum != Datum::Wgs84;
        if (refused[k])
            continue;
        addresses[k] = codec.Decode(Unquoted(fields[*layout.Address]));
        // The set holds parsed queries, not the cells' text, so two rows whose addresses parse to
        // the same query count once.
        if (geocoder.NeedsAsking(addresses[k]))
            toAsk.insert(ParseAddress(addresses[k]).Query);
    }
    std::size_t asked = 0;
    if (!toAsk.isEmpty() && choice.Asking)
        choice.Asking();
    for (std::size_t k = 0; k < count; ++k) {
        if (!Readable(rows[k]) || refused[k])
            continue;
        // Taken before Locate, since it tells whether this row's call is one to count as progress.
        const bool asks = geocoder.NeedsAsking(addresses[k]);
        const Geocode g = geocoder.Locate(addresses[k]);
        if (asks && choice.Progress)
            choice.Progress(++asked, static_cast<std::size_t>(toAsk.size()));
        SiteRow& row = rows[k];
        row.Converted = false;
        std::vector<std::string>& texts = results.Texts[k];
        texts[0] = texts[1] = std::string();
        // The match and its level are kept even when the row fails below, so the output shows what
        // the search found beside the reason it was not used.
        texts[2] = g.Match.toStdString();
        texts[3] = Utf8(LevelText(g.Level));
        if (g.Result == Geocode::Kind::Found && ToFloat32(g.Latitude, g.Longitude, row.Position)) {
            texts[0] = Shortest(g.Latitude);
            texts[1] = Shortest(g.Longitude);
            row.Fault = RowFault::None;
            row.Converted = true;
            continue;
        }
        // Reached when there is no usable position. Only NotAsked marks the row as unanswered, to
        // be asked by a later run; any other outcome is a plain error.
        row.Fault = RowFault::Place;
        results.Errors[k] = g.Reason;
        results.Unanswered[k] = g.Result == Geocode::Kind::NotAsked;
    }
    results.Requests = geocoder.Requests();
    results.StopReason = geocoder.StopReason();
}

// Survey coordinates to positions; a row in the Tokyo Datum gets its Tokyo position, marked in
// `tokyo`, for LocateTokyoPositions.
void ByPlane(const Layout& layout, const CsvFormat& format, Datum listDatum, SiteRow* rows,
             std::size_t count, PlaceResults& results, std::vector<bool>& tokyo) {
    // One conversion per zone and datum the list uses, made when first needed.
    std::unique_ptr<PlaneConverter> converters[2][LastPlaneZone + 1];
    TextCodec codec(format.TextEncoding);
    std::vector<Field> fields;
    // The same condition as in PlaceColumns, so that a row's texts stay as many as the column
    // names.
    const bool datumColumn = layout.DatumColumn || listDatum == Datum::Tokyo;
    for (std::size_t k = 0; k < count; ++k) {
        SiteRow& row = rows[k];
        if (!Readable(row))
            continue;
        SplitFields(row.Text, format.Delimiter, fields);
        const std::optional<Datum> datum =
            RowDatum(layout, codec, fields, listDatum, row, results.Errors[k]);
        if (!datum)
            continue;
        int zone = layout.PlaneZone;
        // A zone set for the whole list wins; the zone column is read only when that is 0.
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
        // The first index is 0 for WGS 84 and 1 for the Tokyo Datum, the second the zone itself,
        // so slot 0 of the zones is spare for valid zones. A converter that could not be set up is
        // kept too, and gives its error to every row that uses it.
        std::unique_ptr<PlaneConverter>& made = converters[*datum == Datum::Tokyo][zone];
        if (!made)
            made = std::make_unique<PlaneConverter>(zone, *datum);
        const PlaneConverter& converter = *made;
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
        // Replaces the blank texts set by ResolvePlaces, in the order of PlaceColumns. Rows that
        // fail earlier keep the blanks, so their columns still line up.
        results.Texts[k] = {Shortest(latitude), Shortest(longitude)};
        if (datumColumn)
            results.Texts[k].push_back(Utf8(DatumText(*datum)));
        // Clears the fault the row came with: metres read as degrees may have been judged out of
        // range before.
        row.Fault = RowFault::None;
        row.Converted = true;
        // Marked only after a successful conversion. The position is still in the Tokyo Datum
        // here, and the mark keeps it from being located as WGS 84.
        tokyo[k] = *datum == Datum::Tokyo;
    }
}

// The Tokyo Datum positions of the rows marked: their codes as given, the WGS 84 position the
// service is asked at.
void LocateInTokyo(SiteRow* rows, std::size_t count, const std::vector<bool>& tokyo) {
    // Holds the row index of each gathered position, since the batch call needs them side by side.
    // With rows 1 and 3 marked, `read` is {1, 3} and sites[1] belongs to row 3.
    std::vector<std::size_t> read;
    std::vector<Mesh::TLatLon> positions;
    for (std::size_t k = 0; k < count; ++k) {
        if (!tokyo[k] || rows[k].Fault != RowFault::None)
            continue;
        read.push_back(k);
        positions.push_back(rows[k].Position);
    }
    std::vector<Mesh::Site> sites(read.size());
    std::vector<Mesh::TLatLon> wgs(read.size());
    LocateTokyoPositions(positions.data(), positions.size(), sites.data(), wgs.data());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SiteRow& row = rows[read[i]];
        row.Site = sites[i];
        if (!Mesh::HasCode(sites[i]))
            continue; // its message names the position as given
        row.Position = wgs[i];
        row.Converted = true;
    }
}

// The rows' datums: the 測地系 column's, or the list's (--datum).
void InTheirDatum(const Layout& layout, const CsvFormat& format, Datum listDatum, SiteRow* rows,
                  std::size_t count, PlaceResults& results) {
    TextCodec codec(format.TextEncoding);
    std::vector<Field> fields;
    std::vector<bool> tokyo(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (!Readable(rows[k]))
            continue;
        if (layout.DatumColumn)
            SplitFields(rows[k].Text, format.Delimiter, fields);
        const std::optional<Datum> datum =
            RowDatum(layout, codec, fields, listDatum, rows[k], results.Errors[k]);
        if (!datum)
            continue;
        // Written even for a row whose coordinates are faulty; LocateInTokyo skips such a row by
        // its fault.
        results.Texts[k] = {Utf8(DatumText(*datum))};
        tokyo[k] = *datum == Datum::Tokyo;
    }
    LocateInTokyo(rows, count, tokyo);
}

} // namespace

// ResolvePlaces relies on this having been true: for a list of plain positions it writes one datum
// text per readable row, which has a column only when the list's datum is Tokyo or a datum column
// exists.
bool NeedsPlaces(const Layout& layout, const PlaceChoice& choice) {
    return layout.Place != PlaceKind::Position || choice.ListDatum == Datum::Tokyo ||
           layout.DatumColumn.has_value();
}

// The order here is the order in which ByAddress and ByPlane fill the texts, with the datum last;
// change them together.
std::vector<std::string> PlaceColumns(const Layout& layout, const PlaceChoice& choice) {
    const bool datum = choice.ListDatum == Datum::Tokyo || layout.DatumColumn;
    std::vector<std::string> columns;
    if (layout.Place == PlaceKind::Address)
        columns = {"geocoded_lat", "geocoded_lon", "geocode_match", "geocode_level"};
    else if (layout.Place == PlaceKind::Plane)
        columns = {"converted_lat", "converted_lon"};
    if (datum)
        columns.push_back("datum");
    return columns;
}

QString PlaceConflict(const Layout& layout, const PlaceChoice& choice) {
    if (layout.Place == PlaceKind::Address && choice.ListDatum == Datum::Tokyo)
        return QCoreApplication::translate(
            "tolvera-lookup", "--datum tokyo is for latitudes and longitudes or survey "
                              "coordinates; the list's positions come from its addresses, which "
                              "the address search gives in JGD2011 (WGS 84)");
    return {};
}

void ResolvePlaces(const Layout& layout, const CsvFormat& format, const PlaceChoice& choice,
                   SiteRow* rows, std::size_t count, PlaceResults& results) {
    const std::size_t columns = PlaceColumns(layout, choice).size();
    // Every row gets its full number of blank texts first, so blank, malformed and failed rows
    // still have a value for each column.
    results.Texts.assign(count, std::vector<std::string>(columns));
    results.Errors.assign(count, QString());
    results.Unanswered.assign(count, false);
    // WGS 84 rows of such a list keep the site they came with; only the Tokyo Datum ones are
    // located again.
    if (layout.Place == PlaceKind::Position) {
        InTheirDatum(layout, format, choice.ListDatum, rows, count, results);
        return;
    }
    std::vector<bool> tokyo(count);
    if (layout.Place == PlaceKind::Address)
        ByAddress(layout, format, choice, rows, count, results);
    else
        ByPlane(layout, format, choice.ListDatum, rows, count, results, tokyo);
    // For an address list no row is marked, so this changes nothing there.
    LocateInTokyo(rows, count, tokyo);
    // The WGS 84 positions found, located as any list's.
    std::vector<std::size_t> placed;
    std::vector<Mesh::TLatLon> positions;
    for (std::size_t k = 0; k < count; ++k) {
        // Failed rows are left out, as their position is not one to look up, and so are the Tokyo
        // Datum rows, which already have their site.
        if (Readable(rows[k]) && rows[k].Fault == RowFault::None && !tokyo[k]) {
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
