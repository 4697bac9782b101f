#include "hazard/HttpClient.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/ServiceFaults.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdlib.h>
#include <thread>

namespace {

using Hazard::EHttpError;
using Hazard::HttpClient;
using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using namespace std::chrono_literals;

const std::string Target = "/map/api/sstrct/V1/meshinfo.gml?position=139.699996948242,"
                           "35.5999984741211&epsg=4326";

// Short limits keep the failing cases quick; the defaults are seconds.
void Shorten(HttpClient& client) {
    client.Settings().connectTimeout = 1000ms;
    client.Settings().totalTimeout = 1500ms;
}

TEST(HttpClientTest, SendsExactlyTheRequestLineAndHeaders) {
    FakeHazardService service;
    service.SetDefaultReply(FakeReply::Ok("body"));
    HttpClient client;
    EXPECT_EQ(client.Get(service.BaseUrl() + Target), "body");

    ASSERT_EQ(service.RequestCount(), 1u);
    const auto req = service.Requests()[0];
    EXPECT_EQ(req.requestLine, "GET " + Target + " HTTP/1.1");
    std::vector<std::pair<std::string, std::string>> expected{
        {"Host", "127.0.0.1:" + std::to_string(service.Port())},
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"},
        {"Accept", "text/html, */*"},
        {"Accept-Encoding", "identity"}};
    EXPECT_EQ(req.headers, expected);
    EXPECT_TRUE(req.body.empty());
}

TEST(HttpClientTest, SendsTheTargetVerbatim) {
    FakeHazardService service;
    service.SetDefaultReply(FakeReply::Ok({}));
    HttpClient client;
    const std::string odd = "/a/../b/./c//d?x=%41&y=,;&z=%zz";
    client.Get(service.BaseUrl() + odd + "#fragment");
    ASSERT_EQ(service.RequestCount(), 1u);
    EXPECT_EQ(service.Requests()[0].target, odd);
}

TEST(HttpClientTest, SendsBackTheCookieOverTheSameConnection) {
    FakeHazardService service;
    service.QueueReply(FakeReply::Ok("one").WithHeader("Set-Cookie", "session=abc123; Path=/"));
    service.QueueReply(FakeReply::Ok("two"));
    HttpClient client;
    EXPECT_EQ(client.Get(service.BaseUrl() + "/map/api/sstrct/V1/x"), "one");
    EXPECT_EQ(client.Get(service.BaseUrl() + "/map/api/sstrct/V2/x"), "two");

    const auto reqs = service.Requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_FALSE(reqs[0].Header("Cookie"));
    EXPECT_EQ(reqs[1].Header("Cookie"), "session=abc123");
    EXPECT_EQ(reqs[1].connection, reqs[0].connection);
    EXPECT_EQ(reqs[1].indexOnConnection, 2);
    EXPECT_EQ(service.ConnectionCount(), 1);
}

// A lookup asks V1 and then V2: a cookie set without a Path belongs to the whole host, one with a
// Path keeps it.
TEST(HttpClientTest, TheSecondVersionCarriesTheCookiesOfTheFirstReply) {
    struct Case {
        std::vector<std::string> setCookies;
        std::optional<std::string> sent;
    };
    const Case cases[] = {
        {{"sid=abc"}, "sid=abc"},
        {{"sid=abc; HttpOnly; Max-Age=600"}, "sid=abc"},
        {{"sid=abc ;secure-ish=1"}, "sid=abc"},
        {{"sid=abc; Path=/"}, "sid=abc"},
        {{"sid=abc; path=/map/api"}, "sid=abc"},
        {{"sid=abc; Path=/map/api/sstrct/V1"}, std::nullopt},
        {{"a=1", "b=2; Path=/map/api/sstrct/V1/"}, "a=1"},
    };
    for (const Case& c : cases) {
        FakeHazardService service;
        FakeReply first = FakeReply::Ok("one");
        for (const std::string& value : c.setCookies)
            first.WithHeader("Set-Cookie", value);
        service.QueueReply(first);
        service.QueueReply(FakeReply::Ok("two"));
        HttpClient client;
        client.Get(service.BaseUrl() + Target);
        client.Get(service.BaseUrl() + "/map/api/sstrct/V2/meshinfo.gml?position=1,2&epsg=4326");
        ASSERT_EQ(service.RequestCount(), 2u);
        EXPECT_EQ(service.Requests()[1].Header("Cookie"), c.sent) << c.setCookies[0];
    }
}

TEST(HttpClientTest, ACookieDeletedWithoutAPathIsGoneEverywhere) {
    FakeHazardService service;
    service.QueueReply(FakeReply::Ok("one").WithHeader("Set-Cookie", "sid=abc"));
    service.QueueReply(FakeReply::Ok("two").WithHeader("Set-Cookie", "sid=; Max-Age=0"));
    service.QueueReply(FakeReply::Ok("three"));
    HttpClient client;
    client.Get(service.BaseUrl() + Target);
    client.Get(service.BaseUrl() + "/map/api/sstrct/V2/meshinfo.gml");
    client.Get(service.BaseUrl() + Target);
    const auto reqs = service.Requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[1].Header("Cookie"), "sid=abc");
    EXPECT_FALSE(reqs[2].Header("Cookie"));
}

TEST(HttpClientTest, KeepsNoCookiesWhenNotAllowed) {
    FakeHazardService service;
    service.QueueReply(FakeReply::Ok("one").WithHeader("Set-Cookie", "session=abc123; Path=/"));
    service.QueueReply(FakeReply::Ok("two"));
    HttpClient client;
    client.Settings().allowCookies = false;
    client.Get(service.BaseUrl() + "/1");
    client.Get(service.BaseUrl() + "/2");
    ASSERT_EQ(service.RequestCount(), 2u);
    EXPECT_FALSE(service.Requests()[1].Header("Cookie"));
}

TEST(HttpClientTest, AcceptsAnySuccessStatus) {
    FakeHazardService service;
    service.QueueReply(FakeReply::Status(203, "Non-Authoritative Information", "x"));
    service.QueueReply(FakeReply::Status(204, "No Content"));
    HttpClient client;
    EXPECT_EQ(client.Get(service.BaseUrl() + "/"), "x");
    EXPECT_EQ(client.Get(service.BaseUrl() + "/"), "");
}

TEST(HttpClientTest, IgnoresProxyEnvironment) {
    FakeHazardService service;
    service.SetDefaultReply(FakeReply::Ok("direct"));
    const std::string proxy = "http://127.0.0.1:" + std::to_string(FakeHazardService::UnusedPort());
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        setenv(name, proxy.c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    HttpClient client;
    std::string body;
    EXPECT_NO_THROW(body = client.Get(service.BaseUrl() + "/"));
    for (const char* name : {"http_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"})
        unsetenv(name);
    EXPECT_EQ(body, "direct");
}

TEST(HttpClientTest, RefusesCredentialsInTheAddress) {
    FakeHazardService service;
    HttpClient client;
    const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(service.Port()) + "/";
    EXPECT_THROW(client.Get(url), EHttpError);
    EXPECT_EQ(service.ConnectionCount(), 0);
}

using TestSupport::ServiceFault;

class HttpClientFaults : public ::testing::TestWithParam<ServiceFault> {};

TEST_P(HttpClientFaults, EndInAnErrorWithTheStatusAndFollowNoRedirect) {
    const ServiceFault& fault = GetParam();
    FakeHazardService service;
    service.SetDefaultReply(fault.Reply);
    HttpClient client;
    Shorten(client);
    try {
        client.Get(fault.BaseUrl(service) + Target);
        ADD_FAILURE() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_EQ(e.Status(), fault.Status) << e.what();
        EXPECT_EQ(e.TimedOut(), fault.TimedOut) << e.what();
    }
    // One request where the service was reached: a redirect, even to this very service, is not
    // followed. TLS to a plain port never gets as far as a request.
    EXPECT_EQ(service.RequestCount(), fault.Place == ServiceFault::Where::Service ? 1u : 0u);
}

// Past the shortened total time-out.
INSTANTIATE_TEST_SUITE_P(Faults, HttpClientFaults,
                         ::testing::ValuesIn(TestSupport::ServiceFaults(4s)),
                         [](const auto& info) { return std::string(info.param.Name); });

const std::string Body = TestSupport::MeshInfoBody("1.21");

TEST(HttpClientTest, CapsTheBody) {
    FakeHazardService service;
    service.QueueReply(FakeReply::Ok(std::string(1000, 'x')));
    service.QueueReply(FakeReply::Ok(std::string(1001, 'x')));
    // Without a Content-Length the cap can only be seen while the body arrives.
    service.QueueReply(FakeReply::HugeBody(1000, false));
    service.QueueReply(FakeReply::HugeBody(1001, false));
    HttpClient client;
    client.Settings().maxBodyBytes = 1000;
    EXPECT_EQ(client.Get(service.BaseUrl() + "/").size(), 1000u);
    EXPECT_THROW(client.Get(service.BaseUrl() + "/"), EHttpError);
    EXPECT_EQ(client.Get(service.BaseUrl() + "/").size(), 1000u);
    EXPECT_THROW(client.Get(service.BaseUrl() + "/"), EHttpError);
}

TEST(HttpClientTest, CancelEndsTheRunningRequestAndEveryLaterOne) {
    FakeHazardService service;
    service.SetDefaultReply(FakeReply::Ok(Body).WithDelay(60s));
    HttpClient client;
    client.Settings().totalTimeout = 120s;
    std::thread canceller([&] {
        while (service.RequestCount() == 0)
            std::this_thread::sleep_for(10ms);
        client.Cancel();
    });
    try {
        client.Get(service.BaseUrl() + Target);
        ADD_FAILURE() << "no error";
    } catch (const EHttpError& e) {
        EXPECT_FALSE(e.TimedOut()) << e.what();
    }
    canceller.join();
    service.SetDefaultReply(FakeReply::Ok(Body));
    EXPECT_THROW(client.Get(service.BaseUrl() + Target), EHttpError);
    EXPECT_EQ(service.RequestCount(), 1u);
}

TEST(HttpClientTest, WorksAgainAfterAFailure) {
    FakeHazardService service;
    service.QueueReply(FakeReply::ResetMidBody(Body, 10));
    service.QueueReply(FakeReply::Ok("again"));
    HttpClient client;
    Shorten(client);
    EXPECT_THROW(client.Get(service.BaseUrl() + "/"), EHttpError);
    EXPECT_EQ(client.Get(service.BaseUrl() + "/"), "again");
}

TEST(RequestTargetOfTest, TakesPathAndQueryAsWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://h:1/a/b?c=d", "/a/b?c=d"}, {"http://h", "/"},
        {"http://h?q=1", "/?q=1"},          {"https://h/p#frag", "/p"},
        {"http://h/a/../b", "/a/../b"},     {"no-scheme/path", ""}};
    for (const auto& [url, target] : cases)
        EXPECT_EQ(Hazard::RequestTargetOf(url), target) << url;
}

TEST(FakeHazardServiceTest, AnswersQueueThenHandlerThenDefault) {
    FakeHazardService service;
    service.SetDefaultReply(FakeReply::Ok("default"));
    HttpClient client;
    EXPECT_EQ(client.Get(service.BaseUrl() + "/"), "default");
    service.SetHandler(
        [](const TestSupport::RecordedRequest& r) { return FakeReply::Ok(r.target); });
    service.QueueReply(FakeReply::Ok("queued"));
    EXPECT_EQ(client.Get(service.BaseUrl() + "/h"), "queued");
    EXPECT_EQ(client.Get(service.BaseUrl() + "/h"), "/h");
    service.SetHandler({});
    EXPECT_EQ(client.Get(service.BaseUrl() + "/"), "default");
    service.ClearRequests();
    EXPECT_EQ(service.RequestCount(), 0u);
}

} // namespace
