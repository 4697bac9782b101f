// Positions as clients type them: full-width forms, degrees-minutes-seconds, hemisphere letters,
// and both coordinates in one cell; the texts no form reads stay refused.

#include "sites/PositionText.h"
#include "sites/SiteRows.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Sites;

namespace {

// Checks the position readers with two tables: ReadCoordinateText takes one coordinate and its
// axis, ReadPositionCell takes a cell that should hold both. Each loop compares the verdict or
// fault first and looks at the numbers only where the reading is expected to succeed. SCOPED_TRACE
// puts the text of the case into a failure message. Dms is the value shared by the
// degree-minute-second cases: 35 + 0.68333 + 0.00617 = 35.6895. The L suffix matters, because 41 /
// 60 in integers would be 0.
constexpr long double Dms = 35 + 41 / 60.0L + 22.2L / 3600;

// A letter of the same axis but the other side (S, W, 南緯) gives OtherHemisphere, while a letter of
// the other axis gives NotNumber. Minutes and seconds stay below 60, only the last part may have a
// fraction, and a minus sign goes with neither minutes nor a letter.
TEST(PositionText, CoordinatesInTheFormsClientsType) {
    const struct {
        const char* Text;
        Axis Of;
        PositionVerdict Verdict;
        // Compared only for Read; the 0 in the refused cases is never looked at.
        long double Value;
    } cases[] = {
        {"35.6895", Axis::Latitude, PositionVerdict::Read, 35.6895L},
        {"３５．６８９５", Axis::Latitude, PositionVerdict::Read, 35.6895L},
        {"－３５．５", Axis::Latitude, PositionVerdict::Read, -35.5L},
        {"−35.5", Axis::Latitude, PositionVerdict::Read, -35.5L},
        {"‐35.5", Axis::Latitude, PositionVerdict::Read, -35.5L},
        {"35°41'22.2\"N", Axis::Latitude, PositionVerdict::Read, Dms},
        {"35°41′22.2″", Axis::Latitude, PositionVerdict::Read, Dms},
        {"35度41分22.2秒", Axis::Latitude, PositionVerdict::Read, Dms},
        {"３５度４１分２２．２秒", Axis::Latitude, PositionVerdict::Read, Dms},
        {"北緯35度41分22.2秒", Axis::Latitude, PositionVerdict::Read, Dms},
        {"N35°41'22.2\"", Axis::Latitude, PositionVerdict::Read, Dms},
        {"35° 41' 22.2\" N", Axis::Latitude, PositionVerdict::Read, Dms},
        {"35:41:22.2", Axis::Latitude, PositionVerdict::Read, Dms},
        {"35°41'", Axis::Latitude, PositionVerdict::Read, 35 + 41 / 60.0L},
        {"35°41.37'", Axis::Latitude, PositionVerdict::Read, 35 + 41.37L / 60},
        {"35.6895°", Axis::Latitude, PositionVerdict::Read, 35.6895L},
        {"139°41'30.1\"E", Axis::Longitude, PositionVerdict::Read, 139 + 41 / 60.0L + 30.1L / 3600},
        {"東経139度41分30.1秒", Axis::Longitude, PositionVerdict::Read,
         139 + 41 / 60.0L + 30.1L / 3600},
        {"35°41'22.2\"S", Axis::Latitude, PositionVerdict::OtherHemisphere, 0},
        {"南緯35度", Axis::Latitude, PositionVerdict::OtherHemisphere, 0},
        {"139°41'30.1\"W", Axis::Longitude, PositionVerdict::OtherHemisphere, 0},
        {"35°41'22.2\"E", Axis::Latitude, PositionVerdict::NotNumber, 0},
        {"139°41'30.1\"N", Axis::Longitude, PositionVerdict::NotNumber, 0},
        {"35°61'22\"", Axis::Latitude, PositionVerdict::NotNumber, 0},
        {"35°41'60\"", Axis::Latitude, PositionVerdict::NotNumber, 0},
        {"35.5°41'", Axis::Latitude, PositionVerdict::NotNumber, 0},
        {"-35°41'", Axis::Latitude, PositionVerdict::NotNumber, 0},
        {"N-35.5", Axis::Latitude, PositionVerdict::NotNumber, 0},
        {"35'41°", Axis::Latitude, PositionVerdict::NotNumber, 0},
        {"35°41'22\"10", Axis::Latitude, PositionVerdict::NotNumber, 0},
        {"本社ビル", Axis::Latitude, PositionVerdict::NotNumber, 0},
        {"", Axis::Latitude, PositionVerdict::NotNumber, 0},
        {"°", Axis::Latitude, PositionVerdict::NotNumber, 0},
        {"NE", Axis::Latitude, PositionVerdict::NotNumber, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // No case expects -1, so a reader that reports Read without storing a value fails the
        // comparison.
        long double value = -1;
        // A wrong verdict ends the whole test here, so the cases after it do not run.
        ASSERT_EQ(ReadCoordinateText(QString::fromUtf8(c.Text), c.Of, value), c.Verdict);
        if (c.Verdict == PositionVerdict::Read) {
            // The tolerance leaves room for rounding when minutes and seconds are summed.
            EXPECT_NEAR(static_cast<double>(value), static_cast<double>(c.Value), 1e-12);
        }
    }
}

// Blanks both separate coordinates and occur inside one, as in 35° 41' 22.2" N. A lone coordinate
// or a third number is reported against the latitude, and 1e39 overflows because a float ends near
// 3.4e38.
TEST(PositionText, BothCoordinatesInOneCell) {
    const struct {
        const char* Cell;
        RowFault Fault;
        float Lat, Lon;
    } cases[] = {
        {"35.6895, 139.6917", RowFault::None, 35.6895f, 139.6917f},
        {"35.6895 139.6917", RowFault::None, 35.6895f, 139.6917f},
        {"３５．６８９５，１３９．６９１７", RowFault::None, 35.6895f, 139.6917f},
        {"35.6895;139.6917", RowFault::None, 35.6895f, 139.6917f},
        {"35°41'22.2\"N 139°41'30.1\"E", RowFault::None, static_cast<float>(Dms),
         static_cast<float>(139 + 41 / 60.0L + 30.1L / 3600)},
        {"35° 41' 22.2\" N 139° 41' 30.1\" E", RowFault::None, static_cast<float>(Dms),
         static_cast<float>(139 + 41 / 60.0L + 30.1L / 3600)},
        {"N35.6895 E139.6917", RowFault::None, 35.6895f, 139.6917f},
        {"35.6895", RowFault::LatitudeNotNumber, 0, 0},
        {"35.6895, 139.6917, 10", RowFault::LatitudeNotNumber, 0, 0},
        {"35.6895, abc", RowFault::LongitudeNotNumber, 0, 0},
        {"35.6895 S, 139.6917", RowFault::LatitudeOtherHemisphere, 0, 0},
        {"1e39, 139", RowFault::Overflow, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Cell);
        Mesh::TLatLon position{};
        ASSERT_EQ(ReadPositionCell(QString::fromUtf8(c.Cell), position), c.Fault);
        if (c.Fault == RowFault::None) {
            // Exact equality is meant: the reader has to arrive at the same float as the expected
            // value.
            EXPECT_EQ(position.Lat, c.Lat);
            EXPECT_EQ(position.Lon, c.Lon);
        }
    }
}

} // namespace
