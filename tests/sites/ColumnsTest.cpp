// Which row is a header and which columns hold the position: the rule, row by row.

#include "sites/Columns.h"
#include "sites/TextEncoding.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Sites;

namespace {

struct Outcome {
    LayoutFinder::State State;
    Layout Found;
    QString Error;
};

// The rows (comma-separated) offered as a batch offers them, the end after the last.
Outcome Find(const std::vector<std::string>& rows, const ColumnChoice& choice = {}) {
    TextCodec codec(Encoding::Utf8);
    LayoutFinder finder(choice, codec);
    std::vector<Field> fields;
    SplitFields(rows.front(), ',', fields);
    LayoutFinder::State state = finder.First(fields);
    for (std::size_t i = 1; i < rows.size() && state == LayoutFinder::State::NeedMore; ++i)
        state = finder.Next(SplitFields(rows[i], ',', nullptr, 0));
    if (state == LayoutFinder::State::NeedMore)
        state = finder.End();
    return {state, finder.Result(), finder.Error()};
}

TEST(Columns, TheHeaderRuleAndThePositionsColumns) {
    using State = LayoutFinder::State;
    const struct {
        const char* Name;
        std::vector<std::string> Rows;
        ColumnChoice Choice;
        State Result;
        bool Header;
        std::size_t Latitude, Longitude, Columns;
    } cases[] = {
        {"no header", {"35.6895,139.6917", "35,139"}, {}, State::Decided, false, 0, 1, 2},
        {"Japanese names among others",
         {"No,現場名,緯度,経度,住所", "1,a,35,139,b"},
         {},
         State::Decided,
         true,
         2,
         3,
         5},
        {"any case, full-width", {"ＬＯＮ,Latitude", "139,35"}, {}, State::Decided, true, 1, 0, 2},
        {"names that fit every row",
         {"site,where", "35,139", "36,140"},
         {},
         State::Decided,
         true,
         0,
         1,
         2},
        {"names alone", {"site,where"}, {}, State::Decided, true, 0, 1, 2},
        {"names that do not fit a row",
         {"site,where", "35,139", "36,140,x"},
         {},
         State::Decided,
         false,
         0,
         1,
         2},
        {"a name, then a number", {"abc,139.6917", "35,139"}, {}, State::Decided, false, 0, 1, 2},
        {"a number, then a name", {"35.6895,abc", "35,139"}, {}, State::Decided, false, 0, 1, 2},
        {"full-width digits",
         {"３５．６８９５,１３９．６９１７", "35,139"},
         {},
         State::Decided,
         false,
         0,
         1,
         2},
        {"a signed point number", {"x,-.5", "35,139"}, {}, State::Decided, false, 0, 1, 2},
        {"one field without a header", {"35.6895", "35"}, {}, State::Decided, false, 0, 1, 2},
        {"chosen by number", {"a,139,35", "b,139,35"}, {"3", "2"}, State::Decided, false, 2, 1, 3},
        {"chosen by name", {"x,y,z", "1,139,35"}, {"Z", "y"}, State::Decided, true, 2, 1, 3},
        {"a chosen name missing",
         {"x,y,z", "1,139,35"},
         {"w", "y"},
         State::Refused,
         false,
         0,
         0,
         0},
        {"the same column twice", {"a,b"}, {"1", "1"}, State::Refused, false, 0, 0, 0},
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
         {"1", "5"},
         State::Refused,
         false,
         0,
         0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Outcome outcome = Find(c.Rows, c.Choice);
        ASSERT_EQ(outcome.State, c.Result) << outcome.Error.toStdString();
        if (c.Result == State::Refused) {
            EXPECT_FALSE(outcome.Error.isEmpty());
            continue;
        }
        EXPECT_EQ(outcome.Found.Header, c.Header);
        EXPECT_EQ(outcome.Found.Latitude, c.Latitude);
        EXPECT_EQ(outcome.Found.Longitude, c.Longitude);
        EXPECT_EQ(outcome.Found.Columns, c.Columns);
    }
}

// A refusal names what was found, so that the user can name the right column.
TEST(Columns, ARefusalNamesWhatWasFound) {
    EXPECT_TRUE(Find({"lat,lon,latitude"}).Error.contains(QStringLiteral("lat and latitude")));
    EXPECT_TRUE(Find({"No,緯度,住所"}).Error.contains(QStringLiteral("No, 緯度, 住所")));
    EXPECT_TRUE(Find({"x,y"}, {"w", "y"}).Error.contains(QStringLiteral("x, y")));
}

} // namespace
