// The addresses handed to the map page: defaults, the user's own, and values that cannot be used.

#include "browser/PageSettings.h"
#include "tests/support/TempSettings.h"

#include <gtest/gtest.h>

namespace {

using namespace TolveraUnit;

TEST(PageSettings, DefaultsAreGsisServicesAndTheHazardService) {
    const TPageSettings s = PageSettingsFrom({}, {}, {});
    EXPECT_EQ(s.ServiceBaseUrl, "https://www.j-shis.bosai.go.jp");
    EXPECT_EQ(s.TileUrl, "https://cyberjapandata.gsi.go.jp/xyz/std/{z}/{x}/{y}.png");
    EXPECT_EQ(s.PaleTileUrl, "https://cyberjapandata.gsi.go.jp/xyz/pale/{z}/{x}/{y}.png");
    EXPECT_EQ(s.PhotoTileUrl, "https://cyberjapandata.gsi.go.jp/xyz/seamlessphoto/{z}/{x}/{y}.jpg");
    EXPECT_EQ(s.AddressSearchUrl, "https://msearch.gsi.go.jp/address-search/AddressSearch?q=");
    EXPECT_TRUE(s.Problems.isEmpty());
}

TEST(PageSettings, ThePaleAndPhotoMapsComeFromTheStandardMapsFolder) {
    struct Case {
        const char* tileUrl;
        const char* pale;
    } cases[] = {
        {"http://127.0.0.1:8080/xyz/std/{z}/{x}/{y}.png",
         "http://127.0.0.1:8080/xyz/pale/{z}/{x}/{y}.png"},
        {"https://tiles.example.jp/gsi/std/{z}/{x}/{y}.png?key=1",
         "https://tiles.example.jp/gsi/pale/{z}/{x}/{y}.png"},
        {"https://tiles.example.jp/{z}/{x}/{y}.png",
         "https://tiles.example.jp/pale/{z}/{x}/{y}.png"},
    };
    for (const Case& c : cases) {
        const TPageSettings s = PageSettingsFrom({}, QString::fromLatin1(c.tileUrl), {});
        EXPECT_EQ(s.TileUrl, QString::fromLatin1(c.tileUrl));
        EXPECT_EQ(s.PaleTileUrl, QString::fromLatin1(c.pale)) << c.tileUrl;
        EXPECT_TRUE(s.Problems.isEmpty()) << c.tileUrl;
    }
}

TEST(PageSettings, AValueThatCannotBeUsedIsTheDefaultAndSaysSo) {
    struct Case {
        const char* base;
        const char* tiles;
        const char* search;
        const char* problemKey;
    } cases[] = {
        {"ftp://files.example.jp", "", "", "service/baseUrl"},
        {"https:///path", "", "", "service/baseUrl"},
        {"", "https://tiles.example.jp/std/{z}/{x}.png", "", "map/tileUrl"},
        {"", "javascript:alert(1)//{z}/{x}/{y}", "", "map/tileUrl"},
        {"", "file:///etc/{z}/{x}/{y}", "", "map/tileUrl"},
        {"", "https://user:secret@tiles.example.jp/{z}/{x}/{y}.png", "", "map/tileUrl"},
        {"", "", "data:text/html,hi", "map/addressSearchUrl"},
        {"", "", "search?q=", "map/addressSearchUrl"},
    };
    const TPageSettings defaults = PageSettingsFrom({}, {}, {});
    for (const Case& c : cases) {
        const TPageSettings s =
            PageSettingsFrom(QString::fromLatin1(c.base), QString::fromLatin1(c.tiles),
                             QString::fromLatin1(c.search));
        EXPECT_EQ(s.ServiceBaseUrl, defaults.ServiceBaseUrl) << c.problemKey;
        EXPECT_EQ(s.TileUrl, defaults.TileUrl) << c.problemKey;
        EXPECT_EQ(s.AddressSearchUrl, defaults.AddressSearchUrl) << c.problemKey;
        ASSERT_EQ(s.Problems.size(), 1) << c.problemKey;
        EXPECT_TRUE(s.Problems[0].startsWith(QLatin1String(c.problemKey))) << c.problemKey;
    }
}

TEST(PageSettings, ReadFromTheSettingsStoreAsTheLookupReadsTheServiceAddress) {
    TestSupport::TempSettings store(QStringLiteral("127.0.0.1:9000/"));
    store.SetValue(QStringLiteral("map/tileUrl"),
                   QStringLiteral("http://127.0.0.1:9001/t/std/{z}/{x}/{y}.png"));
    store.SetValue(QStringLiteral("map/addressSearchUrl"),
                   QStringLiteral("http://127.0.0.1:9002/s?q="));
    const TPageSettings s = ReadPageSettings();
    EXPECT_EQ(s.ServiceBaseUrl, "http://127.0.0.1:9000");
    EXPECT_EQ(s.PhotoTileUrl, "http://127.0.0.1:9001/t/seamlessphoto/{z}/{x}/{y}.jpg");
    EXPECT_EQ(s.AddressSearchUrl, "http://127.0.0.1:9002/s?q=");
}

} // namespace
