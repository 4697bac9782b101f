// Fetching for the map page: one request on the network at a time, the latest waiting one asked
// next, and every kind of outcome.

#include "site_panel/LatestFetch.h"
#include "tests/support/FakeHazardService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace {

using namespace TolveraUnit;
using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using namespace std::chrono_literals;

// Runs a TLatestFetch against a fake service on this machine and checks which requests reach it,
// in what order, and what outcome each kind of reply becomes. Outcomes come back through callbacks
// while the Qt event loop runs, so the tests call WaitFor, which processes events until its
// condition holds or 30 seconds have passed, and then looks at the condition once more. The
// callbacks write to local variables by reference, so a test waits for them before it reads the
// results. main creates the QCoreApplication first, as the event loop needs it.
bool WaitFor(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(30000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

TEST(LatestFetch, OnlyTheLatestOfTheWaitingRequestsIsMade) {
    FakeHazardService service;
    // The reply repeats the address as its body, so an answer shows which request it belongs to.
    // The 300 ms delay keeps /1 on the network while the other three are handed in.
    service.SetHandler([](const TestSupport::RecordedRequest& r) {
        return FakeReply::Ok(r.target).WithDelay(300ms);
    });
    TLatestFetch fetch;
    std::vector<std::string> answers;
    // No events are processed inside this loop. /1 starts, /2 waits, /3 takes the place of /2, and
    // /4 that of /3.
    for (const char* path : {"/1", "/2", "/3", "/4"})
        fetch.Fetch(service.BaseUrl() + path, [&answers](const TFetchOutcome& o) {
            answers.push_back(o.Kind == TFetchOutcome::TKind::Body         ? o.Body
                              : o.Kind == TFetchOutcome::TKind::Superseded ? "superseded"
                                                                           : "other");
        });
    // Four answers for four calls: a request that gave way is also answered. Those two come first,
    // since they need not wait for /1, which is left to finish.
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 4; }));
    // /2 and /3 gave way to /4 while /1 was on the network, and were never asked.
    EXPECT_EQ(answers, (std::vector<std::string>{"superseded", "superseded", "/1", "/4"}));
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/1");
    EXPECT_EQ(requests[1].target, "/4");
    // One after the other, over one connection.
    EXPECT_EQ(requests[1].connection, requests[0].connection);
}

TEST(LatestFetch, AQuestionOfSeveralAddressesAsksThemInTurnUntilALaterOneWaits) {
    FakeHazardService service;
    service.SetHandler([](const TestSupport::RecordedRequest& r) {
        return FakeReply::Ok(r.target).WithDelay(300ms);
    });
    TLatestFetch fetch;
    using TAnswers = std::vector<std::string>;
    std::vector<TAnswers> answers;
    // Makes one inner list per question, in the order of its addresses; the outer list keeps the
    // order in which the questions were answered.
    const auto keep = [&answers](const std::vector<TFetchOutcome>& outcomes) {
        TAnswers said;
        for (const TFetchOutcome& o : outcomes)
            said.push_back(o.Kind == TFetchOutcome::TKind::Body         ? o.Body
                           : o.Kind == TFetchOutcome::TKind::Superseded ? "superseded"
                                                                        : "other");
        answers.push_back(said);
    };
    const std::string base = service.BaseUrl();
    // Alone, both addresses are asked, one after the other.
    fetch.FetchAll({base + "/a30", base + "/a50"}, keep);
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 1; }));
    EXPECT_EQ(answers[0], (TAnswers{"/a30", "/a50"}));
    // Overtaken while its first address is on the network: the second is never asked; of the two
    // that wait, the later is asked whole.
    answers.clear();
    // Forgets /a30 and /a50, so the list compared at the end holds only what the three overlapping
    // questions asked.
    service.ClearRequests();
    // /b30 goes out and the c question waits until d replaces it, so c is answered first, with
    // both addresses superseded. When /b30 is back, d is waiting, so /b50 is dropped while the
    // body of /b30 is kept. Then d is asked in full.
    fetch.FetchAll({base + "/b30", base + "/b50"}, keep);
    fetch.FetchAll({base + "/c30", base + "/c50"}, keep);
    fetch.FetchAll({base + "/d30", base + "/d50"}, keep);
    ASSERT_TRUE(WaitFor([&] { return answers.size() == 3; }));
    EXPECT_EQ(answers,
              (std::vector<TAnswers>{
                  {"superseded", "superseded"}, {"/b30", "superseded"}, {"/d30", "/d50"}}));
    std::vector<std::string> asked;
    for (const TestSupport::RecordedRequest& r : service.Requests())
        asked.push_back(r.target);
    EXPECT_EQ(asked, (std::vector<std::string>{"/b30", "/d30", "/d50"}));
}

TEST(LatestFetch, EveryOutcome) {
    FakeHazardService service;
    // Replies are handed out in the order queued, and the loop below waits for one outcome before
    // it asks again. This order must therefore match the rows of expected.
    service.QueueReply(FakeReply::Status(404, "Not Found", "{}"));
    service.QueueReply(FakeReply::Status(503, "Service Unavailable"));
    // The redirect is not followed: the 302 itself is the outcome.
    service.QueueReply(FakeReply::Redirect(302, "http://elsewhere.invalid/"));
    service.QueueReply(FakeReply::Ok("late").WithDelay(3s));
    service.QueueReply(FakeReply::ResetMidBody("0123456789", 4));
    TLatestFetch fetch;
    // The late reply takes 3 s, longer than both limits, so it must end as TimedOut.
    fetch.SetLimits(1000ms, 1500ms);
    // Status is 0 where no complete reply arrived. The connection reset within the body counts as
    // Failed; the part received is not passed off as a body.
    struct Expected {
        TFetchOutcome::TKind kind;
        long status;
    } expected[] = {{TFetchOutcome::TKind::Status, 404},
                    {TFetchOutcome::TKind::Status, 503},
                    {TFetchOutcome::TKind::Status, 302},
                    {TFetchOutcome::TKind::TimedOut, 0},
                    {TFetchOutcome::TKind::Failed, 0}};
    // One TLatestFetch serves all rows, so it must still work after a time-out.
    for (const Expected& e : expected) {
        std::optional<TFetchOutcome> got;
        fetch.Fetch(service.BaseUrl() + "/x", [&got](const TFetchOutcome& o) { got = o; });
        ASSERT_TRUE(WaitFor([&] { return got.has_value(); }));
        EXPECT_EQ(got->Kind, e.kind) << e.status;
        EXPECT_EQ(got->Status, e.status);
    }
    std::optional<TFetchOutcome> refused;
    // Nothing listens on this port, so the connection itself fails.
    fetch.Fetch("http://127.0.0.1:" + std::to_string(FakeHazardService::UnusedPort()) + "/x",
                [&refused](const TFetchOutcome& o) { refused = o; });
    ASSERT_TRUE(WaitFor([&] { return refused.has_value(); }));
    EXPECT_EQ(refused->Kind, TFetchOutcome::TKind::Failed);
}

TEST(LatestFetch, AsksForGeoJson) {
    FakeHazardService service;
    service.SetDefaultReply(FakeReply::Ok("{}"));
    TLatestFetch fetch;
    bool done = false;
    fetch.Fetch(service.BaseUrl() + "/x", [&done](const TFetchOutcome&) { done = true; });
    ASSERT_TRUE(WaitFor([&] { return done; }));
    ASSERT_EQ(service.RequestCount(), 1u);
    // A missing header reads as "" and fails the comparison.
    EXPECT_EQ(service.Requests()[0].Header("Accept").value_or(""),
              "application/geo+json, application/json, */*");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
