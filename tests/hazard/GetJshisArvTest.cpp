#include "hazard/GetJshisArv.h"
#include "hazard/ServiceSettings.h"
#include "hazard/TIdHTTP.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/ServiceFaults.h"
#include "tests/support/TempSettings.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using TestSupport::MeshInfoBody;
using namespace std::chrono_literals;

QString Base(const FakeHazardService& service) {
    return QString::fromStdString(service.BaseUrl());
}

TEST(GetJshisArvTest, AsksVersionOneThenTwoOverOneConnectionWithTheCookie) {
    FakeHazardService service;
    auto byVersion = FakeHazardService::ArvByVersion("1.21", "1.35");
    service.SetHandler([byVersion](const TestSupport::RecordedRequest& r) {
        FakeReply reply = byVersion(r);
        if (r.indexOnConnection == 1)
            reply.WithHeader("Set-Cookie", "JSESSIONID=0A1B2C; Path=/");
        return reply;
    });
    TComponent owner;
    TIdHTTP* http = new TIdHTTP(&owner);

    EXPECT_EQ(Hazard::GetJshisArv(*http, Base(service), 1, 35.6f, 139.7f), "1.21");
    EXPECT_EQ(Hazard::GetJshisArv(*http, Base(service), 2, 35.6f, 139.7f), "1.35");

    const auto reqs = service.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].requestLine, "GET /map/api/sstrct/V1/meshinfo.gml?position=139.699996948242,"
                                   "35.5999984741211&epsg=4326 HTTP/1.1");
    EXPECT_EQ(reqs[1].requestLine, "GET /map/api/sstrct/V2/meshinfo.gml?position=139.699996948242,"
                                   "35.5999984741211&epsg=4326 HTTP/1.1");
    for (const auto& r : reqs) {
        EXPECT_EQ(r.Header("Accept"), "text/html, */*");
        EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
        EXPECT_EQ(r.Header("Accept-Encoding"), "identity");
        EXPECT_EQ(r.Header("Host"), "127.0.0.1:" + std::to_string(service.Port()));
        EXPECT_EQ(r.HeaderCount("Range") + r.HeaderCount("Authorization") +
                      r.HeaderCount("Proxy-Authorization") + r.HeaderCount("Expect"),
                  0);
    }
    EXPECT_FALSE(reqs[0].Header("Cookie"));
    EXPECT_EQ(reqs[1].Header("Cookie"), "JSESSIONID=0A1B2C");
    EXPECT_EQ(reqs[1].connection, reqs[0].connection);
}

struct ReplyCase {
    const char* name;
    FakeReply reply;
    QString arv;
};

void PrintTo(const ReplyCase& c, std::ostream* os) {
    *os << c.name;
}

class GetJshisArvReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(GetJshisArvReplyTest, ReturnsTheElementTextOrNothing) {
    FakeHazardService service;
    service.SetDefaultReply(GetParam().reply);
    TIdHTTP http(nullptr);
    http.SetConnectTimeout(1000);
    http.SetReadTimeout(1500);
    EXPECT_EQ(Hazard::GetJshisArv(http, Base(service), 1, 35.6f, 139.7f), GetParam().arv);
    // The request was made: the empty results come from the reply, not from the range test.
    EXPECT_EQ(service.RequestCount(), 1u);
}

const std::string Good = MeshInfoBody("1.21");

INSTANTIATE_TEST_SUITE_P(
    Replies, GetJshisArvReplyTest,
    ::testing::Values(
        ReplyCase{"value", FakeReply::Ok(Good), "1.21"},
        ReplyCase{"lf_lines_come_back_with_crlf", FakeReply::Ok(MeshInfoBody("1\n2")), "1\r\n2"},
        ReplyCase{"malformed_utf8", FakeReply::Ok(Good + "\xC0\xAF"), ""},
        ReplyCase{"shift_jis_body", FakeReply::Ok(MeshInfoBody("1.21") + "\x92\x6C"), ""},
        ReplyCase{"no_tags", FakeReply::Ok("<gml:FeatureCollection/>"), ""},
        ReplyCase{"closing_tag_first", FakeReply::Ok("</jshis:ARV>1.21<jshis:ARV>"), ""},
        ReplyCase{"empty_element", FakeReply::Ok(MeshInfoBody("")), ""}),
    [](const auto& info) { return std::string(info.param.name); });

using TestSupport::ServiceFault;

class GetJshisArvFaults : public ::testing::TestWithParam<ServiceFault> {};

TEST_P(GetJshisArvFaults, EndInTheEmptyText) {
    const ServiceFault& fault = GetParam();
    FakeHazardService service;
    service.SetDefaultReply(fault.Reply);
    TIdHTTP http(nullptr);
    http.SetConnectTimeout(1000);
    http.SetReadTimeout(1500);
    EXPECT_EQ(
        Hazard::GetJshisArv(http, QString::fromStdString(fault.BaseUrl(service)), 1, 35.6f, 139.7f),
        "");
    // The request was made: the empty results come from the fault, not from the range test.
    if (fault.Place == ServiceFault::Where::Service) {
        EXPECT_EQ(service.RequestCount(), 1u);
    }
    if (fault.Place == ServiceFault::Where::TlsToPlainPort) {
        EXPECT_GE(service.ConnectionCount(), 1);
    }
}

// Past the 1.5 s limit set above.
INSTANTIATE_TEST_SUITE_P(Faults, GetJshisArvFaults,
                         ::testing::ValuesIn(TestSupport::ServiceFaults(4s)),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(GetJshisArvTest, WorksThroughABareClient) {
    FakeHazardService service;
    service.SetDefaultReply(FakeReply::Ok(Good));
    Hazard::HttpClient client;
    EXPECT_EQ(Hazard::GetJshisArv(client, Base(service), 2, 35.6f, 139.7f), "1.21");
}

struct PositionCase {
    int version;
    float latitude;
    float longitude;
    const char* target; // nullptr: no request
};

void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << "V" << c.version << " " << c.latitude << "," << c.longitude;
}

class GetJshisArvBoundsTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(GetJshisArvBoundsTest, AsksOnlyInsideTheServiceArea) {
    const PositionCase& c = GetParam();
    FakeHazardService service;
    service.SetDefaultReply(FakeReply::Ok(Good));
    TIdHTTP http(nullptr);
    const QString arv =
        Hazard::GetJshisArv(http, Base(service), c.version, c.latitude, c.longitude);
    if (c.target) {
        EXPECT_EQ(arv, "1.21");
        ASSERT_EQ(service.RequestCount(), 1u);
        EXPECT_EQ(service.Requests()[0].target, c.target);
    } else {
        EXPECT_EQ(arv, "");
        EXPECT_EQ(service.ConnectionCount(), 0);
        EXPECT_EQ(service.RequestCount(), 0u);
    }
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Positions, GetJshisArvBoundsTest,
    ::testing::Values(PositionCase{1, 20.0f, 139.5f,
                                   "/map/api/sstrct/V1/meshinfo.gml?position=139.5,20&epsg=4326"},
                      PositionCase{1, 46.0f, 139.5f,
                                   "/map/api/sstrct/V1/meshinfo.gml?position=139.5,46&epsg=4326"},
                      PositionCase{2, 35.5f, 122.0f,
                                   "/map/api/sstrct/V2/meshinfo.gml?position=122,35.5&epsg=4326"},
                      PositionCase{2, 35.5f, 154.0f,
                                   "/map/api/sstrct/V2/meshinfo.gml?position=154,35.5&epsg=4326"},
                      PositionCase{1, static_cast<float>(46.000001L), 139.5f,
                                   "/map/api/sstrct/V1/meshinfo.gml?position=139.5,46&epsg=4326"},
                      PositionCase{1, static_cast<float>(46.000002L), 139.5f, nullptr},
                      PositionCase{1, 19.99f, 139.5f, nullptr},
                      PositionCase{1, 35.5f, 154.01f, nullptr},
                      PositionCase{0, 35.5f, 139.5f, nullptr},
                      PositionCase{3, 35.5f, 139.5f, nullptr},
                      PositionCase{1, NaN, 139.5f, nullptr}, PositionCase{1, 35.5f, NaN, nullptr}));

TEST(ServiceBaseUrlTest, ComesFromTheSettingsStoreOrTheDefault) {
    TestSupport::TempSettings settings;
    EXPECT_EQ(Hazard::ServiceBaseUrl(), "https://www.j-shis.bosai.go.jp");
    settings.SetServiceBaseUrl(QStringLiteral("http://127.0.0.1:8123"));
    EXPECT_EQ(Hazard::ServiceBaseUrl(), "http://127.0.0.1:8123");
    settings.SetServiceBaseUrl(QStringLiteral("  "));
    EXPECT_EQ(Hazard::ServiceBaseUrl(), "https://www.j-shis.bosai.go.jp");
    settings.Remove(QStringLiteral("service/baseUrl"));
    EXPECT_EQ(Hazard::ServiceBaseUrl(), "https://www.j-shis.bosai.go.jp");
}

TEST(ServiceBaseUrlTest, PointsTheQueryAtTheFakeService) {
    FakeHazardService service;
    service.SetHandler(FakeHazardService::ArvByVersion("1.21", "1.35"));
    TestSupport::TempSettings settings(service.BaseUrl());
    TIdHTTP http(nullptr);
    EXPECT_EQ(Hazard::GetJshisArv(http, Hazard::ServiceBaseUrl(), 2, 35.6f, 139.7f), "1.35");
}

TEST(TIdHTTPTest, HoldsTheStoredSettingsAsProperties) {
    TComponent owner;
    auto* http = new TIdHTTP(&owner);
    http->SetName(QStringLiteral("IdHTTP1"));
    EXPECT_EQ(owner.FindComponent(QStringLiteral("IdHTTP1")), http);
    EXPECT_EQ(http->property("Accept").toString(), "text/html, */*");
    EXPECT_EQ(http->property("UserAgent").toString(), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_TRUE(http->property("AllowCookies").toBool());
    EXPECT_FALSE(http->property("HandleRedirects").toBool());
    // The window's limits, as the README promises them: 5 s to connect, 10 s per request.
    EXPECT_EQ(http->property("ConnectTimeout").toInt(), 5000);
    EXPECT_EQ(http->property("ReadTimeout").toInt(), 10000);
    // Fetching is no business of page script.
    EXPECT_EQ(http->metaObject()->indexOfMethod("Get(QString)"), -1);
    EXPECT_EQ(http->metaObject()->indexOfMethod("Get(std::string)"), -1);
}

// Page script can write these properties: what would put another header line on the request, or
// keep the window waiting past a minute, is refused and changes nothing.
TEST(TIdHTTPTest, RefusesControlCharactersInHeadersAndTimeOutsBeyondAMinute) {
    struct Case {
        const char* property;
        QVariant value;
    };
    const Case refused[] = {
        {"UserAgent", QStringLiteral("Probe\r\nX-Injected: 1")},
        {"UserAgent", QStringLiteral("Probe\nX-Injected: 1")},
        {"Accept", QStringLiteral("text/html\r")},
        {"Accept", QString::fromUtf16(u"a\0b", 3)},
        {"UserAgent", QStringLiteral("tab\there")},
        {"Accept", QStringLiteral("\x7f")},
        {"UserAgent", QString(QChar(0x85))},
        {"ConnectTimeout", 0},
        {"ConnectTimeout", -1},
        {"ConnectTimeout", 60001},
        {"ReadTimeout", 3600000},
        {"ReadTimeout", std::numeric_limits<int>::min()},
    };
    TIdHTTP http(nullptr);
    for (const Case& c : refused) {
        const QVariant before = http.property(c.property);
        EXPECT_THROW(http.setProperty(c.property, c.value), Exception) << c.property;
        EXPECT_EQ(http.property(c.property), before) << c.property;
    }
    const Case accepted[] = {
        {"ConnectTimeout", 1},
        {"ReadTimeout", 60000},
        {"UserAgent", QStringLiteral("Probe/1.0 (地盤)")},
    };
    for (const Case& c : accepted) {
        EXPECT_NO_THROW(http.setProperty(c.property, c.value)) << c.property;
        EXPECT_EQ(http.property(c.property), c.value) << c.property;
    }

    FakeHazardService service;
    service.SetDefaultReply(FakeReply::Ok(Good));
    http.SetConnectTimeout(5000);
    http.SetReadTimeout(5000);
    EXPECT_EQ(Hazard::GetJshisArv(http, Base(service), 1, 35.6f, 139.7f), "1.21");
    ASSERT_EQ(service.RequestCount(), 1u);
    EXPECT_FALSE(service.Requests()[0].Header("X-Injected"));
    EXPECT_EQ(service.Requests()[0].Header("Accept"), "text/html, */*");
}

TEST(TIdHTTPTest, SendsWhatItsPropertiesSay) {
    FakeHazardService service;
    service.SetDefaultReply(FakeReply::Ok(Good));
    TIdHTTP http(nullptr);
    http.setProperty("UserAgent", QStringLiteral("Probe/1.0"));
    http.setProperty("Accept", QStringLiteral("application/xml"));
    EXPECT_EQ(Hazard::GetJshisArv(http, Base(service), 1, 35.6f, 139.7f), "1.21");
    ASSERT_EQ(service.RequestCount(), 1u);
    EXPECT_EQ(service.Requests()[0].Header("User-Agent"), "Probe/1.0");
    EXPECT_EQ(service.Requests()[0].Header("Accept"), "application/xml");
}

} // namespace
