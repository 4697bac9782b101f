// The one rule for the service's base address, and settings read as text whatever their form.

#include "hazard/ServiceSettings.h"
#include "tests/support/TempSettings.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

TEST(ServiceAddress, TheRuleNormalisesWhatItCanUseAndRefusesTheRest) {
    struct Case {
        const char* stored;
        const char* url; // what is asked
        bool refused;
    } const cases[] = {
        {"", "https://www.j-shis.bosai.go.jp", false},
        {"   ", "https://www.j-shis.bosai.go.jp", false},
        {" http://127.0.0.1:8080/ ", "http://127.0.0.1:8080", false},
        {"127.0.0.1:9000//", "http://127.0.0.1:9000", false},
        {"https://proxy.example.jp/jshis", "https://proxy.example.jp/jshis", false},
        {"HTTP://Example.JP", "HTTP://Example.JP", false},
        // What a request to it would send somewhere else than the user meant.
        {"http://127.0.0.1:8080/%zz", "https://www.j-shis.bosai.go.jp", true},
        {"ftp://files.example.jp", "https://www.j-shis.bosai.go.jp", true},
        {"https:///path", "https://www.j-shis.bosai.go.jp", true},
        {"http://user:secret@example.jp", "https://www.j-shis.bosai.go.jp", true},
        {"http://example.jp/?key=1", "https://www.j-shis.bosai.go.jp", true},
        {"http://example.jp/#top", "https://www.j-shis.bosai.go.jp", true},
        {"javascript:alert(1)", "https://www.j-shis.bosai.go.jp", true},
        {"http://exa mple.jp", "https://www.j-shis.bosai.go.jp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const Hazard::ServiceAddress address =
            Hazard::ServiceAddressFrom(QString::fromUtf8(c.stored));
        EXPECT_EQ(address.Url.toStdString(), c.url);
        if (c.refused)
            EXPECT_EQ(address.Problem.toStdString(),
                      QStringLiteral("service/baseUrl の値「%1」は使えないため既定値を使います")
                          .arg(QString::fromUtf8(c.stored))
                          .toStdString());
        else
            EXPECT_TRUE(address.Problem.isEmpty()) << address.Problem.toStdString();
    }
}

// The settings file as a user writes it by hand: an unquoted value with a comma is a list to
// QSettings, a quoted one a text; both are read as the text, and a value of another kind is
// noted as one that cannot be used.
TEST(SettingText, AValueIsReadAsTextWhateverItsStoredForm) {
    TestSupport::TempSettings store;
    struct Case {
        const char* line;
        const char* text;
        bool usable;
    } const cases[] = {
        {"tileUrl=http://h/wms?bbox=1,2,3,4", "http://h/wms?bbox=1,2,3,4", true},
        {"tileUrl=\"http://h/wms?bbox=1, 2\"", "http://h/wms?bbox=1, 2", true},
        {"tileUrl=http://h/std/{z}/{x}/{y}.png", "http://h/std/{z}/{x}/{y}.png", true},
        {"tileUrl=@Rect(0 0 1 1)", "@QRect(…)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        store.WriteFile(QByteArray("[map]\n") + c.line + "\n");
        const QSettings settings(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
        QString text;
        EXPECT_EQ(Hazard::SettingText(settings, QStringLiteral("map/tileUrl"), text), c.usable);
        EXPECT_EQ(text.toStdString(), c.text);
    }
    QString missing = QStringLiteral("x");
    const QSettings settings(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
    EXPECT_TRUE(Hazard::SettingText(settings, QStringLiteral("map/none"), missing));
    EXPECT_TRUE(missing.isEmpty());
}

// The base address stored unquoted with a comma is no address: refused with the notice, never
// asked, whatever the store made of it.
TEST(ServiceAddress, ACommaInTheStoredBaseAddressIsRefusedWithTheNotice) {
    TestSupport::TempSettings store;
    store.WriteFile("[service]\nbaseUrl=http://127.0.0.1:8080,http://127.0.0.1:8081\n");
    const Hazard::ServiceAddress address = Hazard::ReadServiceAddress();
    EXPECT_EQ(address.Url.toStdString(), "https://www.j-shis.bosai.go.jp");
    EXPECT_EQ(address.Problem.toStdString(),
              "service/baseUrl の値「http://127.0.0.1:8080,http://127.0.0.1:8081」は使えないため"
              "既定値を使います");
}

} // namespace
