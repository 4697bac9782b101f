// Many sites at once: the window's arithmetic digit for digit, nothing outside Japan with a code
// (and a hint at the likely mistake), "no data" told apart from a factor, and tables that are no
// whole tables told from those that are.

#include "mesh/SiteLookup.h"
#include "mesh/MeshTable.h"
#include "mesh/TableCheck.h"
#include "tests/mesh/TestTables.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

using namespace TolveraUnit;

namespace {

TEST(SiteLookup, OutsideJapanSaysWhyAndHintsAtTheMistake) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float Lat, Lon;
        bool Inside;
        // A message without a hint ends in "154)". The text is matched at the end, so an unwanted
        // hint after it fails the row.
        const char* Hint; // the message's end; "" for none
    } cases[] = {
        {35.6895f, 139.6917f, true, ""},
        {20.0f, 122.0f, true, ""},
        {46.0f, 154.0f, true, ""},
        {19.9999f, 139.0f, false, "154)"},
        {35.0f, 154.0001f, false, "154)"},
        {-35.6895f, 139.6917f, false, "a minus sign too many?"},
        {35.6895f, -139.6917f, false, "a minus sign too many?"},
        {-35.6895f, -139.6917f, false, "a minus sign too many?"},
        {139.6917f, 35.6895f, false, "latitude and longitude swapped?"},
        {-139.6917f, 35.6895f, false, "latitude and longitude swapped, and a minus sign too many?"},
        {91.0f, 139.0f, false, "154)"},
        {nan, 139.0f, false, "154)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Lat) + ", " + std::to_string(c.Lon));
        EXPECT_EQ(Mesh::InJapan(c.Lat, c.Lon), c.Inside);
        Mesh::Site site;
        const TLatLon position{c.Lat, c.Lon};
        // No table is passed, so a row depends on the position alone, and HasCode must agree with
        // InJapan.
        Mesh::LookUpSites(&position, 1, nullptr, &site);
        EXPECT_EQ(Mesh::HasCode(site), c.Inside);
        if (c.Inside)
            continue;
        EXPECT_EQ(site.Status, Mesh::SiteStatus::OutsideJapan);
        EXPECT_EQ(site.Code, 0u);
        const QString message = Mesh::SiteMessage({c.Lat, c.Lon}, site);
        EXPECT_TRUE(message.endsWith(QString::fromUtf8(c.Hint))) << message.toStdString();
    }
    // Neither number has an exact float, so the message must round back to the four decimals that
    // were typed.
    EXPECT_TRUE(Mesh::OutsideJapanMessage(-35.6895f, 139.6917f)
                    .startsWith(QStringLiteral("latitude -35.6895, longitude 139.6917 ")));
}

// The batch's codes are the window's (WgsToTokyo, HalfMeshCode) for positions all over Japan.
TEST(SiteLookup, CodesAreTheWindowsDigitForDigit) {
    // The fixed seed repeats the same positions on each run with the same standard library, so a
    // reported difference can be reproduced.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> lat(20.0f, 46.0f), lon(122.0f, 154.0f);
    std::vector<TLatLon> positions(20000);
    for (TLatLon& p : positions)
        p = {lat(random), lon(random)};
    std::vector<Mesh::Site> sites(positions.size());
    Mesh::SiteLocator locator;
    locator.Locate(positions.data(), positions.size(), sites.data());
    std::size_t differences = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        TLatLon tokyo{};
        WgsToTokyo(positions[i], tokyo);
        char digits[HalfMeshCodeLength];
        Mesh::CodeDigits(sites[i].Code, digits);
        // The Tokyo coordinates are compared exactly, without a tolerance: a difference in the
        // last bit can push a position near an edge into the neighbouring half square and so
        // change its code.
        const bool same =
            sites[i].Status == Mesh::SiteStatus::Located && sites[i].Tokyo.Lat == tokyo.Lat &&
            sites[i].Tokyo.Lon == tokyo.Lon &&
            QString::fromLatin1(digits, HalfMeshCodeLength) == HalfMeshCode(tokyo.Lat, tokyo.Lon);
        // The count goes up for each mismatch, but only the first ten are printed.
        if (!same && ++differences <= 10)
            ADD_FAILURE() << positions[i].Lat << ", " << positions[i].Lon;
    }
    EXPECT_EQ(differences, 0u);
}

// A record of 0, a code outside the table's range: no data, not a factor of 0.
TEST(SiteLookup, NoDataIsToldApartFromAFactor) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("500Mesh.dat"));
    // The neighbouring record holds 1, so a lookup that is one record off reads a wrong factor
    // instead of passing as no data.
    ASSERT_TRUE(TestTables::WriteTable(path, FullTableSize, {{533945252, 12345}, {533945251, 1}}));
    TMeshTable table(path);
    // The three take different paths: a written record, a record left at zero in the sparse file,
    // and a code below the table's first.
    const TLatLon positions[] = {{35.6895f, 139.6917f}, {35.0f, 135.0f}, {20.0f, 122.0f}};
    Mesh::Site sites[3];
    ASSERT_TRUE(Mesh::LookUpSites(positions, 3, &table, sites));
    EXPECT_EQ(sites[0].Status, Mesh::SiteStatus::Factor);
    // This is the raw record, in ten-thousandths: 12345 stands for a factor of 1.2345.
    EXPECT_EQ(sites[0].Record, 12345);
    EXPECT_EQ(sites[1].Status, Mesh::SiteStatus::NoData);
    // 20 N, 122 E in the Tokyo Datum lies just south of the table's first square.
    EXPECT_LT(sites[2].Code, static_cast<std::uint32_t>(FirstTableCode));
    EXPECT_EQ(sites[2].Status, Mesh::SiteStatus::NoData);
}

// JudgeTable gets size and first bytes as arguments, so the rows need no files; CheckTable is then
// tried on real ones.
TEST(TableCheck, OnlyAWholeTableIsATable) {
    const std::string zeros(100, '\0');
    const struct {
        const char* Name;
        std::int64_t Size;
        std::string Head;
        bool Full;
        // A fragment the reason must contain; the empty one matches whatever the reason says.
        const char* Reason;
    } cases[] = {
        {"whole", FullTableSize, zeros, true, ""},
        {"empty", 0, "", false, "empty"},
        {"cut short", FullTableSize - 1, zeros, false, "786,400,001 bytes"},
        {"too long", FullTableSize + 2, zeros, false, "786,400,004 bytes"},
        {"a page", 47, "<!DOCTYPE html>\n<html>", false, "text"},
        {"a CSV file in CP932", 20, "\x88\xDC\x93\x78,\x8C\x6F\x93\x78\r\n", false, "text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Mesh::TableVerdict verdict = Mesh::JudgeTable(c.Size, c.Head);
        EXPECT_EQ(verdict.Full, c.Full);
        EXPECT_TRUE(verdict.Reason.contains(QString::fromLatin1(c.Reason)))
            << verdict.Reason.toStdString();
        // Each refusal must also name the size a whole table has, even where the reason is that
        // the content is text.
        if (!c.Full) {
            EXPECT_TRUE(verdict.Reason.contains(QStringLiteral("786,400,002")));
        }
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("500Mesh.dat"));
    // A full-size table without a single record set still passes.
    ASSERT_TRUE(TestTables::WriteTable(path, FullTableSize, {}));
    EXPECT_TRUE(Mesh::CheckTable(path).Full);
    ASSERT_TRUE(TestTables::WriteTable(path, 1000, {}));
    EXPECT_FALSE(Mesh::CheckTable(path).Full);
    // A missing file must give a verdict that is not full; an exception would fail the test.
    EXPECT_FALSE(Mesh::CheckTable(dir.filePath(QStringLiteral("missing"))).Full);
}

} // namespace
