// Where the table starts and which columns hold the position: the rule, record by record, for
// lists shaped as clients send them (a title and blank rows above the header, names with units,
// one column for both coordinates), and the refusals that name what was found.

#include "sites/Columns.h"
#include "sites/HeaderNames.h"
#include "sites/TextEncoding.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Sites;

namespace {

// What one run of the finder leaves behind. `Find` fills it by position, so the order of the
// members must stay state, layout, error. `State` has to be read first: the table test compares
// `Found` for decided lists alone, and asks for a text in `Error` when the list was refused.
struct Outcome {
    LayoutFinder::State State;
    Layout Found;
    QString Error;
};

// The records (comma-separated; "" is a blank record) offered as a batch offers them.
Outcome Find(const std::vector<std::string>& records, const ColumnChoice& choice = {}) {
    // Declared before the finder that is given it, so it is destroyed after the finder. The
    // records are UTF-8, as the Japanese names in the cases are.
    TextCodec codec(Encoding::Utf8);
    LayoutFinder finder(choice, codec);
    std::vector<Field> fields;
    // Starting at `NeedMore` lets the first record through the loop's condition, and sends an
    // empty list straight to `End()`.
    LayoutFinder::State state = LayoutFinder::State::NeedMore;
    // Stops at the first record that settles the matter, so records after a decision or a refusal
    // are not offered.
    for (std::size_t i = 0; i < records.size() && state == LayoutFinder::State::NeedMore; ++i) {
        // Quotes keep a comma inside a field: the header `site,"lat, lon"` has to arrive as two
        // fields, or the cases with one column for both would see three columns.
        SplitFields(records[i], ',', fields);
        state = finder.Offer(fields);
    }
    // The records ran out with the question still open, so the finder must settle with what it
    // has. An empty list is decided here as columns 0 and 1 without a header; calling `End()`
    // after an earlier decision is avoided.
    if (state == LayoutFinder::State::NeedMore)
        state = finder.End();
    return {state, finder.Result(), finder.Error()};
}

// Latitude comes first, whatever the order in the list. Numbers count from 1 while the layout
// counts from 0, so `Numbered("3", "2")` is expected as latitude 2 and longitude 1. The texts may
// also be header names: "Z" finds the column `z`.
ColumnChoice Numbered(const char* lat, const char* lon) {
    ColumnChoice choice;
    choice.Latitude = lat;
    choice.Longitude = lon;
    return choice;
}

// The row counts from 1 and blank records count too: with "title", "", "lat,lon", row 2 is the
// blank one and is refused. Row 3 below two other records gives a `Lead` of 2.
ColumnChoice HeaderRow(std::size_t row) {
    ColumnChoice choice;
    choice.HeaderRow = row;
    return choice;
}

// Turns off the use of an address in place of a position: the list headed 現場名,住所 is decided under
// the default choice and refused under this one.
ColumnChoice NoGeocoding() {
    ColumnChoice choice;
    choice.Geocode = Sites::GeocodeChoice::Off;
    return choice;
}

// Means "no address column" in the table below. It is the largest `std::size_t`, which no column
// index reaches, so an empty optional can be compared as a plain number.
constexpr std::size_t None = static_cast<std::size_t>(-1);

TEST(Columns, WhereTheTableStartsAndThePositionsColumns) {
    using State = LayoutFinder::State;
    // The last three members have defaults, so short cases may leave them out. They are filled by
    // position: a case that expects an address column must spell out `Lead` and `Combined` as
    // well.
    const struct {
        const char* Name;
        std::vector<std::string> Records;
        ColumnChoice Choice;
        State Result;
        bool Header;
        // The two positions count from 0; `Columns` is the width of the table. The zeros in
        // refused cases are not compared.
        std::size_t Latitude, Longitude, Columns;
        // Records above the header, blank ones included: a title and a blank row give 2. It stays
        // 0 for the list starting with "a,,", whose first row is data although its position is
        // empty.
        std::size_t Lead = 0;
        // One column serves for both coordinates, so latitude and longitude hold the same index.
        // This is also expected when the address column takes the place of the position.
        bool Combined = false;
        // Expected even where the list has coordinates of its own: 住所 beside 緯度 and 経度 is still
        // reported, as column 4.
        std::size_t Address = None;
    } cases[] = {
        {"no header", {"35.6895,139.6917", "35,139"}, {}, State::Decided, false, 0, 1, 2},
        {"no header, positions typed in degrees and minutes",
         {"35°41'22.2\"N,139°41'30.1\"E", "35,139"},
         {},
         State::Decided,
         false,
         0,
         1,
         2},
        {"Japanese names among others, the address kept",
         {"No,現場名,緯度,経度,住所", "1,a,35,139,b"},
         {},
         State::Decided,
         true,
         2,
         3,
         5,
         0,
         false,
         4},
        {"any case, full-width", {"ＬＯＮ,Latitude", "139,35"}, {}, State::Decided, true, 1, 0, 2},
        {"a title and a blank row above the header",
         {"現場一覧（2026年12月）", "", "No,名称,北緯,東経", "1,本社ビル新築工事,35,139"},
         {},
         State::Decided,
         true,
         2,
         3,
         4,
         2},
        {"units and datums in brackets",
         {"緯度(WGS84),経度［度］", "35,139"},
         {},
         State::Decided,
         true,
         0,
         1,
         2},
        {"abbreviations with a point",
         {"Site,Lat.,Long.", "a,35,139"},
         {},
         State::Decided,
         true,
         1,
         2,
         3},
        {"one column for both",
         {"現場名,緯度経度", "a,\"35.6895, 139.6917\""},
         {},
         State::Decided,
         true,
         1,
         1,
         2,
         0,
         true},
        {"one column for both, named lat,lon",
         {"site,\"lat, lon\"", "a,35.6895 139.6917"},
         {},
         State::Decided,
         true,
         1,
         1,
         2,
         0,
         true},
        {"the header's row named",
         {"title", "a,b", "lat,lon"},
         HeaderRow(3),
         State::Decided,
         true,
         0,
         1,
         2,
         2},
        {"the header's row named, its columns numbered",
         {"title", "x,y,z", "1,139,35"},
         [] {
             // Neither helper sets both the columns and the header's row, so the choice is put
             // together here. Row 2 leaves one record above it, hence a `Lead` of 1.
             ColumnChoice c = Numbered("3", "2");
             c.HeaderRow = 2;
             return c;
         }(),
         State::Decided,
         true,
         2,
         1,
         3,
         1},
        {"chosen by number",
         {"a,139,35", "b,139,35"},
         Numbered("3", "2"),
         State::Decided,
         false,
         2,
         1,
         3},
        {"chosen by number, a header of names",
         {"x,y,z", "1,139,35"},
         Numbered("3", "2"),
         State::Decided,
         true,
         2,
         1,
         3},
        {"chosen by number below a title and a blank row",
         {"title", "", "x,y,z", "1,139,35"},
         Numbered("3", "2"),
         State::Decided,
         true,
         2,
         1,
         3,
         2},
        {"chosen by number below a title padded to the columns",
         {"title,,", ",,", "x,y,z", "1,139,35", "2,139,35"},
         Numbered("3", "2"),
         State::Decided,
         true,
         2,
         1,
         3,
         2},
        {"chosen by number, no header, the first row's position empty",
         {"a,,", "b,139,35", "c,139,35"},
         Numbered("3", "2"),
         State::Decided,
         false,
         2,
         1,
         3},
        {"chosen by name below a title",
         {"title", "x,y,z", "1,139,35"},
         Numbered("Z", "y"),
         State::Decided,
         true,
         2,
         1,
         3,
         1},
        {"full-width digits without a header",
         {"３５．６８９５,１３９．６９１７", "35,139"},
         {},
         State::Decided,
         false,
         0,
         1,
         2},
        {"an empty list", {}, {}, State::Decided, false, 0, 1, 2},
        // Refused: the program does not guess which columns hold the position.
        {"names that name no position",
         {"site,where", "35,139"},
         {},
         State::Refused,
         false,
         0,
         0,
         0},
        {"a name, then a number", {"abc,139.6917", "35,139"}, {}, State::Refused, false, 0, 0, 0},
        {"a title, no header",
         {"現場一覧", "No,現場名,X座標", "1,a,3"},
         {},
         State::Refused,
         false,
         0,
         0,
         0},
        // Placed by its address (the address column stands for the position).
        {"an address but no position",
         {"現場名,住所", "a,東京都"},
         {},
         State::Decided,
         true,
         1,
         1,
         2,
         0,
         true,
         1},
        {"an address but no position, and no geocoding",
         {"現場名,住所", "a,東京都"},
         NoGeocoding(),
         State::Refused,
         false,
         0,
         0,
         0},
        {"a chosen name missing",
         {"x,y,z", "1,139,35"},
         Numbered("w", "y"),
         State::Refused,
         false,
         0,
         0,
         0},
        {"the same column twice", {"a,b"}, Numbered("1", "1"), State::Refused, false, 0, 0, 0},
        {"two latitude columns",
         {"lat,lon,latitude", "35,139,35"},
         {},
         State::Refused,
         false,
         0,
         0,
         0},
        {"no longitude column", {"緯度,name", "35,x"}, {}, State::Refused, false, 0, 0, 0},
        {"a number beyond the header",
         {"lat,lon", "35,139"},
         Numbered("1", "5"),
         State::Refused,
         false,
         0,
         0,
         0},
        {"the header's row blank",
         {"title", "", "lat,lon"},
         HeaderRow(2),
         State::Refused,
         false,
         0,
         0,
         0},
        {"the header's row beyond the list",
         {"lat,lon"},
         HeaderRow(4),
         State::Refused,
         false,
         0,
         0,
         0},
        {"the header's row naming nothing",
         {"lat,lon", "a,b"},
         HeaderRow(2),
         State::Refused,
         false,
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        // All cases fail on the same lines below; the name tells which one it was.
        SCOPED_TRACE(c.Name);
        const Outcome outcome = Find(c.Records, c.Choice);
        // An unexpected state ends the whole test, leaving the later cases unrun, since comparing
        // the layout would mean little. The finder's own message is printed to show why it
        // refused.
        ASSERT_EQ(outcome.State, c.Result) << outcome.Error.toStdString();
        if (c.Result == State::Refused) {
            // Any text will do here; the wording is checked in the next test.
            EXPECT_FALSE(outcome.Error.isEmpty());
            continue;
        }
        EXPECT_EQ(outcome.Found.Header, c.Header);
        EXPECT_EQ(outcome.Found.Latitude, c.Latitude);
        EXPECT_EQ(outcome.Found.Longitude, c.Longitude);
        EXPECT_EQ(outcome.Found.Columns, c.Columns);
        EXPECT_EQ(outcome.Found.Lead, c.Lead);
        EXPECT_EQ(outcome.Found.Combined, c.Combined);
        EXPECT_EQ(outcome.Found.Address.value_or(None), c.Address);
    }
}

// A refusal names what was found, so that the user can name the right column.
TEST(Columns, ARefusalNamesWhatWasFound) {
    // Both headers claiming the latitude are named, as the list spells them.
    EXPECT_TRUE(Find({"lat,lon,latitude"}).Error.contains(QStringLiteral("lat and latitude")));
    // With a latitude but no longitude, the whole header is listed in its order.
    EXPECT_TRUE(Find({"No,緯度,住所"}).Error.contains(QStringLiteral("No, 緯度, 住所")));
    EXPECT_TRUE(
        Find({"x,y,z", "1,2,3"}, Numbered("w", "y")).Error.contains(QStringLiteral("x, y, z")));
    // The widest row is the likely header, not the title above it.
    const QString noHeader = Find({"現場一覧", "", "No,現場名,X座標,Y座標", "1,a,3,4"}).Error;
    // The data row below is as wide as the header, four fields each, so among equally wide rows
    // the earlier one has to be listed.
    EXPECT_TRUE(noHeader.contains(QStringLiteral("No, 現場名, X座標, Y座標")))
        << noHeader.toStdString();
    EXPECT_TRUE(noHeader.contains(QStringLiteral("--header-row")));
}

// Header names as clients write them; the roles they are read as.
TEST(Columns, HeaderNamesAsClientsWriteThem) {
    // Asks `RoleOfName` directly, without a finder. A unit in brackets after a name is ignored,
    // but a name wholly in brackets, as "(緯度)", is `Other`. So is "latitude2": beginning with a
    // known name is not enough.
    const struct {
        const char* Name;
        ColumnRole Role;
    } cases[] = {
        {"緯度", ColumnRole::Latitude},
        {"北緯", ColumnRole::Latitude},
        {"緯度(WGS84)", ColumnRole::Latitude},
        {"緯度（世界測地系）", ColumnRole::Latitude},
        {" LAT ", ColumnRole::Latitude},
        {"Lat.", ColumnRole::Latitude},
        {"ｌａｔｉｔｕｄｅ", ColumnRole::Latitude},
        {"latitude [deg]", ColumnRole::Latitude},
        {"経度［度］", ColumnRole::Longitude},
        {"東経", ColumnRole::Longitude},
        {"Long.", ColumnRole::Longitude},
        {"lng", ColumnRole::Longitude},
        {"LONGITUDE", ColumnRole::Longitude},
        {"緯度経度", ColumnRole::Position},
        {"座標", ColumnRole::Position},
        {"位置", ColumnRole::Position},
        {"lat,lon", ColumnRole::Position},
        {"Lat, Lon", ColumnRole::Position},
        {"住所", ColumnRole::Address},
        {"所在地", ColumnRole::Address},
        {"Address", ColumnRole::Address},
        {"現場名", ColumnRole::Other},
        {"X", ColumnRole::Other},
        {"latitude2", ColumnRole::Other},
        {"(緯度)", ColumnRole::Other},
    };
    // `EXPECT_EQ` carries on after a failure, so one run shows each name that was misread.
    for (const auto& c : cases)
        EXPECT_EQ(RoleOfName(QString::fromUtf8(c.Name)), c.Role) << c.Name;
}

} // namespace
