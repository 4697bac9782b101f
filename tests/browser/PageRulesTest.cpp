// What the map page may load, decided without an engine.

#include "browser/PageRules.h"

#include <gtest/gtest.h>

using TolveraUnit::TMapPageRules;

namespace {

TMapPageRules RulesFor(const QString& mapPage) {
    TMapPageRules rules;
    rules.SetHome(QUrl::fromLocalFile(mapPage));
    return rules;
}

TEST(MapPageRules, TheFirstAddressIsTheOnlyDocumentOfTheMainFrame) {
    TMapPageRules rules = RulesFor("/opt/tolvera/Tolvera.html");
    rules.SetHome(QUrl::fromLocalFile("/tmp/other.html"));
    EXPECT_EQ(rules.MapPage(), QUrl("file:///opt/tolvera/Tolvera.html"));
    struct Case {
        const char* url;
        bool shown;
    };
    const Case cases[] = {
        {"file:///opt/tolvera/Tolvera.html", true},
        {"file:///opt/tolvera/Tolvera.html#here", true},
        {"file:///opt/tolvera/Tolvera.html?x=1", false},
        {"file:///opt/tolvera/other.html", false},
        {"file:///tmp/other.html", false},
        {"https://example.com/", false},
        {"about:blank", false},
        {"data:text/html,x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules.MayShowInMainFrame(QUrl(c.url)), c.shown) << c.url;

    // A web address as the first one: no map page, and no local file for it.
    TMapPageRules web;
    web.SetHome(QUrl("http://127.0.0.1:8080/Tolvera.html"));
    EXPECT_TRUE(web.MapPage().isEmpty());
    EXPECT_TRUE(web.MayShowInMainFrame(QUrl("http://127.0.0.1:8080/Tolvera.html")));
    EXPECT_FALSE(web.MayLoad(QUrl("file:///opt/tolvera/leaflet.js")));
}

TEST(MapPageRules, LocalFilesComeOnlyFromThePagesFolder) {
    const TMapPageRules rules = RulesFor("/opt/tolvera/Tolvera.html");
    struct Case {
        const char* url;
        bool loaded;
    };
    const Case cases[] = {
        {"file:///opt/tolvera/leaflet.js", true},
        {"file:///opt/tolvera/images/marker-icon.png", true},
        {"file:///opt/tolvera/images/../leaflet.css", true},
        {"file:///opt/tolvera/", false},
        {"file:///etc/hostname", false},
        {"file:///opt/tolvera/../../etc/hostname", false},
        {"file:///opt/tolvera/%2e%2e/x", false},
        {"file:///opt/tolvera2/x.js", false},
        {"file:///opt/tolvera", false},
        {"file://server/opt/tolvera/leaflet.js", false},
        {"https://cyberjapandata.gsi.go.jp/xyz/std/5/28/12.png", true},
        {"http://127.0.0.1:8080/search?q=x", true},
        {"wss://example.com/socket", true},
        {"data:image/png;base64,AAAA", true},
        {"blob:file:///0b8e5c4f-2c7e-4f6e-9a4f-3b1e2f4d5c6a", true},
        {"about:srcdoc", true},
        {"tolvera://map/ground?lat=35.6&lon=139.7", true},
        {"ftp://example.com/x", false},
        {"qrc:/html/page.html", false},
        {"filesystem:file:///temporary/x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules.MayLoad(QUrl(c.url)), c.loaded) << c.url;
}

} // namespace
