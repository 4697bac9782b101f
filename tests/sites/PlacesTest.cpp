// Positions not given in WGS 84: survey coordinates (against PROJ's own command cs2cs on the
// same points) and Tokyo Datum positions (the codes of the positions themselves).

#include "mesh/MeshCode.h"
#include "mesh/TokyoToWgs.h"
#include "sites/Columns.h"
#include "sites/Datum.h"
#include "sites/PlaneCoordinates.h"
#include "sites/TextEncoding.h"

#include <QProcess>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

QString U(const char* text) {
    return QString::fromUtf8(text);
}

// X counts north and Y east, the reverse of the usual drawing axes, so x and y must not be swapped
// by habit when points are added.
struct PlanePoint {
    double X; // northing, m
    double Y; // easting, m
};

// cs2cs's latitudes and longitudes for the points, in the zone's axis order: JGD2011's zone to
// JGD2011, or the Tokyo Datum's zone to Tokyo Datum latitude and longitude.
std::vector<std::pair<double, double>> Cs2cs(int zone, const std::vector<PlanePoint>& points,
                                             Sites::Datum datum = Sites::Datum::Wgs84) {
    const bool tokyo = datum == Sites::Datum::Tokyo;
    QProcess cs2cs;
    // The zone's EPSG code is a base plus the zone number: zone 9 is 6668 + 9 = 6677 in JGD2011
    // and 30160 + 9 = 30169 in the Tokyo Datum. Source and target share a datum, so no datum shift
    // enters the comparison. Twelve decimals of a degree are far finer than the millimetre tested
    // for.
    cs2cs.start(QStringLiteral("cs2cs"),
                {QStringLiteral("EPSG:%1").arg((tokyo ? 30160 : 6668) + zone),
                 tokyo ? QStringLiteral("EPSG:4301") : QStringLiteral("EPSG:6668"),
                 QStringLiteral("-f"), QStringLiteral("%.12f")});
    QByteArray input;
    // Four decimals are sent, so a point with more would be a slightly different point for cs2cs
    // than for the converter.
    for (const PlanePoint& p : points)
        input += QByteArray::number(p.X, 'f', 4) + ' ' + QByteArray::number(p.Y, 'f', 4) + '\n';
    cs2cs.write(input);
    // The end of input tells cs2cs that no more points follow; without it the process would keep
    // reading and the wait below would run into its limit.
    cs2cs.closeWriteChannel();
    EXPECT_TRUE(cs2cs.waitForFinished(30000));
    std::vector<std::pair<double, double>> result;
    for (const QByteArray& line : cs2cs.readAllStandardOutput().split('\n')) {
        // Tabs and runs of blanks become single blanks before the split. The empty piece after the
        // last line feed has fewer than two fields and is skipped, and columns after the second
        // are not read.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 2)
            result.emplace_back(fields[0].toDouble(), fields[1].toDouble());
    }
    return result;
}

// The ground distance between two nearby positions, in metres.
double Metres(double lat1, double lon1, double lat2, double lon2) {
    constexpr double MetresPerDegree = 111320.0;
    const double north = (lat1 - lat2) * MetresPerDegree;
    // A degree of longitude shrinks with the cosine of the latitude: at 36° it is about 90,060 m
    // instead of 111,320 m. Treating the ground as flat is good enough for the tiny distances
    // compared here.
    const double east = (lon1 - lon2) * MetresPerDegree * std::cos(lat1 * M_PI / 180);
    return std::hypot(north, east);
}

TEST(PlaneCoordinates, ZoneNineAgreesWithCs2csWithinAMillimetreInEitherDatum) {
    for (const Sites::Datum datum : {Sites::Datum::Wgs84, Sites::Datum::Tokyo}) {
        SCOPED_TRACE(Sites::DatumText(datum));
        // The origin must stay first, because the checks after the loop read it at index 0.
        std::vector<PlanePoint> points = {
            {0, 0},           {-7000, -30000},   {-35000.123, -6000.5},
            {50000, 80000},   {-120000, 100000}, {150000.5, -60000.25},
            {-1.0005, 0.0005}};
        // A fixed seed, so that a failure can be repeated.
        std::mt19937 random(9);
        std::uniform_real_distribution<double> north(-150000, 200000), east(-90000, 110000);
        for (int i = 0; i < 200; ++i)
            points.push_back(
                {std::round(north(random) * 1e4) / 1e4, std::round(east(random) * 1e4) / 1e4});
        const auto expected = Cs2cs(9, points, datum);
        // Results are matched to points by index, so a missing line, or a cs2cs that did not
        // start, has to stop the test here.
        ASSERT_EQ(expected.size(), points.size());
        const Sites::PlaneConverter zone(9, datum);
        ASSERT_TRUE(zone.Error().isEmpty()) << zone.Error().toStdString();
        std::vector<double> x, y, lat(points.size()), lon(points.size());
        for (const PlanePoint& p : points) {
            x.push_back(p.X);
            y.push_back(p.Y);
        }
        // Convert fills a plain array of bool. A std::vector<bool> packs its values into bits and
        // has no such array to point to.
        auto ok = std::make_unique<bool[]>(points.size());
        zone.Convert(x.data(), y.data(), points.size(), lat.data(), lon.data(), ok.get());
        for (std::size_t i = 0; i < points.size(); ++i) {
            ASSERT_TRUE(ok[i]) << points[i].X << " " << points[i].Y;
            EXPECT_LT(Metres(lat[i], lon[i], expected[i].first, expected[i].second), 0.001)
                << points[i].X << " " << points[i].Y;
            // The single conversion must give exactly the same doubles as the batch, so it does
            // not matter which of the two a caller uses.
            double oneLat = 0, oneLon = 0;
            ASSERT_TRUE(zone.Convert(x[i], y[i], oneLat, oneLon));
            EXPECT_EQ(oneLat, lat[i]);
            EXPECT_EQ(oneLon, lon[i]);
        }
        // The origin of zone IX: 36°N, 139°50'E, in the zone's own datum.
        EXPECT_NEAR(lat[0], 36.0, 1e-12);
        // The minutes are sixtieths of a degree: 139°50' is 139.8333.
        EXPECT_NEAR(lon[0], 139.0 + 50.0 / 60, 1e-12);
    }
}

TEST(PlaneCoordinates, EveryZoneConvertsItsOrigin) {
    // The zones' origins (latitude, longitude in degrees and minutes) as the zones define them,
    // and whether the origin lies in the zone's area: those of V, XI, XVI, XVIII and XIX lie in
    // the sea beyond it, so that a coordinate of 0, 0 there is no site of the zone.
    const struct {
        double Lat, LonDegrees, LonMinutes;
        bool InArea;
    } origins[] = {
        {33, 129, 30, true},  {33, 131, 0, true},  {36, 132, 10, true},  {33, 133, 30, true},
        {36, 134, 20, false}, {36, 136, 0, true},  {36, 137, 10, true},  {36, 138, 30, true},
        {36, 139, 50, true},  {40, 140, 50, true}, {44, 140, 15, false}, {44, 142, 15, true},
        {44, 144, 15, true},  {26, 142, 0, true},  {26, 127, 30, true},  {26, 124, 0, false},
        {26, 131, 0, true},   {20, 136, 0, false}, {26, 154, 0, false}};
    for (int zone = Sites::FirstPlaneZone; zone <= Sites::LastPlaneZone; ++zone) {
        // Zones count from 1 and the table from 0: zone 9 is entry 8, with 36° and 139°50'. The
        // entries must therefore stay in zone order.
        const auto& origin = origins[zone - 1];
        const Sites::PlaneConverter converter(zone);
        ASSERT_TRUE(converter.Error().isEmpty()) << zone << converter.Error().toStdString();
        double lat = 0, lon = 0;
        QString why;
        // For the five zones whose origin lies outside their area the conversion must fail, even
        // though 0, 0 is a valid pair of numbers.
        ASSERT_EQ(converter.Convert(0, 0, lat, lon, &why), origin.InArea)
            << zone << why.toStdString();
        if (!origin.InArea)
            continue;
        EXPECT_NEAR(lat, origin.Lat, 1e-9) << zone;
        EXPECT_NEAR(lon, origin.LonDegrees + origin.LonMinutes / 60, 1e-9) << zone;
    }
}

TEST(PlaneCoordinates, ACoordinateOutsideItsZoneIsRefusedWithWhy) {
    const Sites::PlaneConverter zone(9);
    // Too far east, too far south, too far both ways, a number so large that the projection has no
    // use for it, and values that are not finite.
    const PlanePoint refused[] = {{0, 400000}, {-1000000, 0},     {5e6, 5e6},
                                  {1e300, 0},  {std::nan(""), 0}, {0, INFINITY}};
    for (const PlanePoint& p : refused) {
        // Both start at 1, so the NaN check proves that a refusal overwrites them and that no
        // earlier position can be taken for the result.
        double lat = 1, lon = 1;
        QString why;
        EXPECT_FALSE(zone.Convert(p.X, p.Y, lat, lon, &why)) << p.X << " " << p.Y;
        EXPECT_TRUE(std::isnan(lat) && std::isnan(lon));
        EXPECT_TRUE(why.contains(QStringLiteral("zone IX"))) << why.toStdString();
    }
    // The zones run from 1 to 19, so these are the numbers just outside and a negative one.
    // Building the converter does not throw; the error is kept, and Convert refuses with that same
    // text.
    for (const int number : {0, 20, -1}) {
        const Sites::PlaneConverter none(number);
        EXPECT_FALSE(none.Error().isEmpty());
        double lat = 0, lon = 0;
        QString why;
        EXPECT_FALSE(none.Convert(0, 0, lat, lon, &why));
        EXPECT_EQ(why, none.Error());
    }
}

TEST(PlaneCoordinates, ZonesAreNamedAsListsWriteThem) {
    // Zone 0 stands for "no zone". Letter case, surrounding blanks, full-width digits and the
    // single-character numeral are accepted, but not IXX, which is no proper Roman numeral, nor
    // the kanji for nine.
    const std::pair<const char*, int> names[] = {
        {"9", 9}, {"IX", 9}, {"ix", 9}, {"９", 9},  {"Ⅸ", 9}, {" 19 ", 19}, {"XIX", 19},
        {"1", 1}, {"0", 0},  {"20", 0}, {"IXX", 0}, {"", 0},  {"九", 0}};
    for (const auto& [text, zone] : names)
        EXPECT_EQ(Sites::ZoneNamed(U(text)), zone) << text;
    // The way back, from number to numeral, gives an empty text for a number that is no zone.
    EXPECT_EQ(Sites::ZoneNumeral(14), QStringLiteral("XIV"));
    EXPECT_TRUE(Sites::ZoneNumeral(20).isEmpty());
}

TEST(TokyoDatum, CodesComeFromTheTokyoPositionsThemselves) {
    std::vector<Mesh::TLatLon> tokyo = {
        {35.6862755f, 139.694901f}, {43.0f, 141.35f}, {26.2f, 127.68f}, {33.5f, 130.4f}};
    std::mt19937 random(22);
    // A box around Japan; every position drawn from it must get a code.
    std::uniform_real_distribution<float> lat(24.0f, 45.5f), lon(123.0f, 153.0f);
    for (int i = 0; i < 5000; ++i)
        tokyo.push_back({lat(random), lon(random)});
    // Positions right on a half square's edges, where only exact arithmetic decides.
    tokyo.push_back({35.6666667f, 139.75f});
    tokyo.push_back({36.0f, 140.0f});
    std::vector<Mesh::Site> sites(tokyo.size());
    std::vector<Mesh::TLatLon> wgs(tokyo.size());
    // The outputs are plain arrays filled in step with the input, so both must already have its
    // size.
    Sites::LocateTokyoPositions(tokyo.data(), tokyo.size(), sites.data(), wgs.data());
    for (std::size_t i = 0; i < tokyo.size(); ++i) {
        ASSERT_TRUE(Mesh::HasCode(sites[i])) << i;
        // The Tokyo position is kept bit for bit. Had it gone to WGS 84 and back, its last digits
        // could differ and put a point on an edge into the next square.
        EXPECT_EQ(sites[i].Tokyo.Lat, tokyo[i].Lat);
        EXPECT_EQ(sites[i].Tokyo.Lon, tokyo[i].Lon);
        char digits[9];
        // The code is worked out a second time from the Tokyo floats alone. The nine digits have
        // no terminating zero, hence the explicit length below.
        ASSERT_TRUE(TolveraUnit::HalfMeshCodeDigits(tokyo[i].Lat, tokyo[i].Lon, digits, nullptr));
        EXPECT_EQ(sites[i].Code, std::stoul(std::string(digits, 9))) << i;
        // The service is asked where the window's conversion lands on the Tokyo position.
        long double backLat = 0, backLon = 0;
        Mesh::WgsToTokyoExtended(wgs[i].Lat, wgs[i].Lon, backLat, backLon);
        // The tolerances follow the spacing of float32: near 35° neighbouring values lie about
        // 3.8e-6 apart, near 139° about 1.5e-5. The limits are thus about one step in latitude and
        // half a step in longitude.
        EXPECT_NEAR(static_cast<double>(backLat), tokyo[i].Lat, 4e-6) << i;
        EXPECT_NEAR(static_cast<double>(backLon), tokyo[i].Lon, 8e-6) << i;
    }
    // The first is the window's example: WGS 84 35.6895, 139.6917 is Tokyo 35.6862755, 139.694901.
    EXPECT_EQ(sites[0].Code, 533945252u);
    EXPECT_NEAR(wgs[0].Lat, 35.6895f, 1e-5);
    EXPECT_NEAR(wgs[0].Lon, 139.6917f, 1e-5);
}

TEST(TokyoDatum, APositionOutsideJapanHasNoCode) {
    // A southern latitude, a pair with latitude and longitude swapped, and a latitude that is not
    // a number.
    const Mesh::TLatLon tokyo[] = {{-35.68f, 139.69f}, {139.69f, 35.68f}, {NAN, 139.0f}};
    Mesh::Site sites[3];
    Mesh::TLatLon wgs[3];
    Sites::LocateTokyoPositions(tokyo, 3, sites, wgs);
    for (const Mesh::Site& site : sites) {
        EXPECT_FALSE(Mesh::HasCode(site));
        // The NaN gets the same status as the far positions, so a caller has one case to handle.
        EXPECT_EQ(site.Status, Mesh::SiteStatus::OutsideJapan);
    }
}

TEST(TokyoDatum, DatumsAreNamedAsListsWriteThem) {
    // Letter case, full-width letters and blanks make no difference. The JGD names count as WGS
    // 84. An empty or unknown name gives no value instead of a default, so the caller has to
    // decide what it means.
    const std::pair<const char*, std::optional<Sites::Datum>> names[] = {
        {"tokyo", Sites::Datum::Tokyo},
        {"日本測地系", Sites::Datum::Tokyo},
        {"旧日本測地系", Sites::Datum::Tokyo},
        {"Tokyo Datum", Sites::Datum::Tokyo},
        {"ＴＯＫＹＯ", Sites::Datum::Tokyo},
        {"世界測地系", Sites::Datum::Wgs84},
        {"WGS 84", Sites::Datum::Wgs84},
        {"JGD2011", Sites::Datum::Wgs84},
        {"jgd2000", Sites::Datum::Wgs84},
        {"", std::nullopt},
        {"NAD27", std::nullopt}};
    for (const auto& [text, datum] : names)
        EXPECT_EQ(Sites::DatumNamed(U(text)), datum) << text;
}

} // namespace

namespace {

// Offers the records one by one until the finder has decided, as a reader of a real list would. A
// given error is emptied when the layout is accepted, so one string can serve several calls. The
// result is returned after a refusal too, so the caller must look at the error first.
Sites::Layout LayoutOf(const std::vector<std::string>& records, const Sites::ColumnChoice& choice,
                       QString* error = nullptr) {
    Sites::TextCodec codec(Sites::Encoding::Utf8);
    Sites::LayoutFinder finder(choice, codec);
    std::vector<Sites::Field> fields;
    auto state = Sites::LayoutFinder::State::NeedMore;
    for (std::size_t i = 0; i < records.size() && state == Sites::LayoutFinder::State::NeedMore;
         ++i) {
        Sites::SplitFields(records[i], ',', fields);
        state = finder.Offer(fields);
    }
    // End is for a list that ran out while the finder still wanted records, and forces a decision
    // from what it has seen.
    if (state == Sites::LayoutFinder::State::NeedMore)
        state = finder.End();
    if (error)
        *error = state == Sites::LayoutFinder::State::Refused ? finder.Error() : QString();
    return finder.Result();
}

TEST(PlaceLayout, WhereEachRowsPlaceComesFrom) {
    using Sites::GeocodeChoice;
    using Sites::PlaceKind;
    const struct {
        const char* Name;
        std::vector<std::string> Records;
        GeocodeChoice Geocode;
        int Zone;
        PlaceKind Place; // with Position, a refusal when Refused is set
        bool Refused;
        // Column numbers from 0. With an address both name the address column; with survey
        // coordinates they name the X and the Y column, in that order, wherever these stand in the
        // list.
        std::size_t X, Y;
    } cases[] = {
        {"address only",
         {"No,住所", "1,東京都"},
         GeocodeChoice::Auto,
         0,
         PlaceKind::Address,
         false,
         1,
         1},
        {"address and positions",
         {"住所,緯度,経度", "東京都,35,139"},
         GeocodeChoice::Auto,
         0,
         PlaceKind::Position,
         false,
         1,
         2},
        {"--geocode over positions",
         {"住所,緯度,経度", "東京都,35,139"},
         GeocodeChoice::On,
         0,
         PlaceKind::Address,
         false,
         0,
         0},
        {"--geocode without an address",
         {"緯度,経度", "35,139"},
         GeocodeChoice::On,
         0,
         PlaceKind::Position,
         true,
         0,
         0},
        {"--no-geocode, address only",
         {"No,住所", "1,東京都"},
         GeocodeChoice::Off,
         0,
         PlaceKind::Position,
         true,
         0,
         0},
        {"--plane with X and Y",
         {"点名,Y座標,X座標(m)", "A,-30000,-7000"},
         GeocodeChoice::Auto,
         9,
         PlaceKind::Plane,
         false,
         2,
         1},
        {"a 系 column, no --plane",
         {"点名,系,X,Y", "A,9,1,2"},
         GeocodeChoice::Auto,
         0,
         PlaceKind::Plane,
         false,
         2,
         3},
        {"--plane without X",
         {"点名,Y", "A,1"},
         GeocodeChoice::Auto,
         9,
         PlaceKind::Position,
         true,
         0,
         0},
    };
    for (const auto& c : cases) {
        Sites::ColumnChoice choice;
        choice.Geocode = c.Geocode;
        choice.PlaneZone = c.Zone;
        QString error;
        const Sites::Layout layout = LayoutOf(c.Records, choice, &error);
        EXPECT_EQ(!error.isEmpty(), c.Refused) << c.Name << ": " << error.toStdString();
        if (c.Refused) {
            // The one refused case with a zone lacks its X column; the refused cases without a
            // zone must mention the address.
            EXPECT_TRUE(
                error.contains(c.Zone ? QStringLiteral("X column") : QStringLiteral("address")))
                << c.Name << ": " << error.toStdString();
            continue;
        }
        EXPECT_EQ(layout.Place, c.Place) << c.Name;
        // Survey coordinates share the fields of latitude and longitude: for "点名,Y座標,X座標(m)"
        // Latitude is 2, the X column, and Longitude is 1.
        EXPECT_EQ(layout.Latitude, c.X) << c.Name;
        EXPECT_EQ(layout.Longitude, c.Y) << c.Name;
        // With a 系 column the layout's own zone stays 0, since the zone is then given row by row.
        EXPECT_EQ(layout.PlaneZone, c.Place == PlaceKind::Plane ? c.Zone : 0) << c.Name;
    }
}

} // namespace

namespace {

// A front that shows positions only (the list window, a workbook) reads no places: an
// address-only list is refused as before, and 測地系 and 系 columns are other columns.
TEST(PlaceLayout, AFrontWithoutPlacesReadsPositionsOnly) {
    Sites::ColumnChoice choice;
    choice.ReadPlaces = false;
    QString error;
    LayoutOf({"No,住所", "1,東京都"}, choice, &error);
    EXPECT_TRUE(error.contains(QStringLiteral("no position columns"))) << error.toStdString();
    // The error still holds the refusal from the call before, so finding it empty below also shows
    // that an accepted layout clears it.
    const Sites::Layout datum = LayoutOf({"緯度,経度,測地系", "35,139,tokyo"}, choice, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(datum.Place, Sites::PlaceKind::Position);
    EXPECT_FALSE(datum.DatumColumn);
    LayoutOf({"点名,系,X,Y", "A,9,1,2"}, choice, &error);
    EXPECT_FALSE(error.isEmpty());
    // Even a zone chosen outright does not make X and Y readable while places are switched off.
    choice.PlaneZone = 9;
    LayoutOf({"点名,X,Y", "A,1,2"}, choice, &error);
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
