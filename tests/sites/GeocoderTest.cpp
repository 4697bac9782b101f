// Addresses to positions: the address search's replies read (and refused when partly wrong),
// the hits judged against the address, every text asked once, answers kept between runs, and a
// service that fails or refuses leaving the addresses for a later run.

#include "sites/Geocoder.h"
#include "sites/AddressSearchReply.h"
#include "sites/GeocodeCache.h"
#include "tests/support/FakeAddressSearch.h"
#include "tests/support/FakeHazardService.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Sites::AddressHit;
using Sites::Geocode;
using Sites::GeocodeLevel;
using TestSupport::FakeAddressHit;
using TestSupport::FakeHazardService;
using TestSupport::FakeReply;

QString U(const char* text) {
    return QString::fromUtf8(text);
}

// --- the reply -------------------------------------------------------------------------------

TEST(AddressReply, ReadsEveryHitInOrder) {
    // The test's hits name latitude first, while the reply's JSON puts longitude first, so the
    // checks below also catch a reader that swaps the two.
    const std::string body = TestSupport::AddressSearchBody(
        {{35.689488, 139.691706, "東京都新宿区西新宿二丁目"}, {35.1, 136.9, "愛知県名古屋市"}});
    std::vector<AddressHit> hits;
    QString error;
    ASSERT_TRUE(Sites::ReadAddressReply(body, hits, error)) << error.toStdString();
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_DOUBLE_EQ(hits[0].Latitude, 35.689488);
    EXPECT_DOUBLE_EQ(hits[0].Longitude, 139.691706);
    EXPECT_EQ(hits[0].Title, U("東京都新宿区西新宿二丁目"));
    EXPECT_EQ(hits[1].Title, U("愛知県名古屋市"));
    // An empty array is a valid reply meaning no hits. Reading it must also clear the two hits
    // left from the reply before.
    ASSERT_TRUE(Sites::ReadAddressReply("[]", hits, error));
    EXPECT_TRUE(hits.empty());
}

TEST(AddressReply, RefusesAReplyThatIsPartlyWrong) {
    // Besides text that is no JSON array, these hold a pair with one number, numbers given as
    // strings, a latitude of 95, a geometry that is not a point, a missing title and an array that
    // is never closed.
    const char* const replies[] = {
        "",
        "<html>busy</html>",
        "{\"type\":\"FeatureCollection\",\"features\":[]}",
        "[{\"geometry\":{\"coordinates\":[139.7],\"type\":\"Point\"},\"properties\":{\"title\":"
        "\"x\"}}]",
        "[{\"geometry\":{\"coordinates\":[\"139.7\",\"35.6\"],\"type\":\"Point\"},"
        "\"properties\":{\"title\":\"x\"}}]",
        "[{\"geometry\":{\"coordinates\":[139.7,95],\"type\":\"Point\"},\"properties\":{"
        "\"title\":\"x\"}}]",
        "[{\"geometry\":{\"coordinates\":[[139.7,35.6]],\"type\":\"LineString\"},"
        "\"properties\":{\"title\":\"x\"}}]",
        "[{\"geometry\":{\"coordinates\":[139.7,35.6],\"type\":\"Point\"},\"properties\":{}}]",
        // A good hit and a bad one: none is taken.
        "[{\"geometry\":{\"coordinates\":[139.7,35.6],\"type\":\"Point\"},\"properties\":{"
        "\"title\":\"東京都\"}},3]",
        "[{\"geometry\":{\"coordinates\":[139.7,35.6],\"type\":\"Point\"},\"properties\":{"
        "\"title\":\"東京都\"}}",
    };
    for (const char* reply : replies) {
        // The vector starts with an old hit, so that a refused reply which leaves earlier
        // positions in place fails the test.
        std::vector<AddressHit> hits{{1, 2, U("old")}};
        QString error;
        EXPECT_FALSE(Sites::ReadAddressReply(reply, hits, error)) << reply;
        EXPECT_TRUE(hits.empty()) << reply;
        EXPECT_FALSE(error.isEmpty()) << reply;
    }
}

// --- the judgement ---------------------------------------------------------------------------

struct JudgeCase {
    const char* Name;
    // A case that expects Found must list the winning hit last, because the test takes the
    // expected latitude from there.
    std::vector<AddressHit> Hits;
    Geocode::Kind Result;
    GeocodeLevel Level;
    // Also filled for refusals: the title of the hit that was judged, or empty when there was
    // none.
    const char* Match;
    const char* Reason; // a part of it
};

// Holds no state; TEST_P needs a fixture class that knows the type of its parameter.
class Judgement : public testing::TestWithParam<JudgeCase> {};

TEST_P(Judgement, NeverGuessesAPosition) {
    const JudgeCase& c = GetParam();
    // Every case is judged against the same address with Town as the coarsest level accepted, so
    // hits at block or chome level pass and a municipality or prefecture does not.
    const Geocode g = Sites::JudgeHits(Sites::ParseAddress(U("東京都新宿区西新宿2-8-1")), c.Hits,
                                       GeocodeLevel::Town);
    EXPECT_EQ(g.Result, c.Result);
    EXPECT_EQ(g.Level, c.Level);
    EXPECT_EQ(g.Match, U(c.Match));
    // An empty expected reason is contained in any text, so this line proves nothing for the found
    // cases; the check inside the branch below does.
    EXPECT_TRUE(g.Reason.contains(U(c.Reason))) << g.Reason.toStdString();
    if (c.Result == Geocode::Kind::Found) {
        // In the "finest" case this is 35.6895, the chome's latitude, and not the 35.69 of the
        // ward that stands first in the reply.
        EXPECT_EQ(g.Latitude, c.Hits.back().Latitude);
        EXPECT_TRUE(g.Reason.isEmpty());
    }
}

// The last argument names the tests after the cases. GoogleTest accepts only letters, digits and
// underscores in such names, so a case's Name must keep to them.
INSTANTIATE_TEST_SUITE_P(
    Hits, Judgement,
    testing::Values(
        JudgeCase{"block",
                  {{35.6896, 139.6922, U("東京都新宿区西新宿二丁目8番")}},
                  Geocode::Kind::Found,
                  GeocodeLevel::Block,
                  "東京都新宿区西新宿二丁目8番",
                  ""},
        // The finest hit wins, wherever it stands in the reply.
        JudgeCase{"finest",
                  {{35.69, 139.70, U("東京都新宿区")},
                   {35.6895, 139.6917, U("東京都新宿区西新宿二丁目")}},
                  Geocode::Kind::Found,
                  GeocodeLevel::Chome,
                  "東京都新宿区西新宿二丁目",
                  ""},
        // The service's duplicates of one place are one match.
        JudgeCase{"duplicates",
                  {{35.6895, 139.6917, U("東京都新宿区西新宿二丁目")},
                   {35.6895, 139.6917, U("東京都新宿区西新宿二丁目")}},
                  Geocode::Kind::Found,
                  GeocodeLevel::Chome,
                  "東京都新宿区西新宿二丁目",
                  ""},
        JudgeCase{"nothing", {}, Geocode::Kind::Refused, GeocodeLevel::None, "", "found nothing"},
        JudgeCase{"elsewhere",
                  {{34.4, 132.4, U("広島県広島市中区")}},
                  Geocode::Kind::Refused,
                  GeocodeLevel::None,
                  "広島県広島市中区",
                  "only other places"},
        JudgeCase{"municipality",
                  {{35.69, 139.70, U("東京都新宿区")}},
                  Geocode::Kind::Refused,
                  GeocodeLevel::Municipality,
                  "東京都新宿区",
                  "市区町村"},
        JudgeCase{"prefecture",
                  {{35.68, 139.69, U("東京都")}},
                  Geocode::Kind::Refused,
                  GeocodeLevel::Prefecture,
                  "東京都",
                  "都道府県"},
        JudgeCase{"several",
                  {{35.6895, 139.6917, U("東京都新宿区西新宿二丁目")},
                   {35.7000, 139.7100, U("東京都新宿区西新宿二丁目")}},
                  Geocode::Kind::Refused,
                  GeocodeLevel::Chome,
                  "東京都新宿区西新宿二丁目",
                  "several places"}),
    [](const testing::TestParamInfo<JudgeCase>& info) { return std::string(info.param.Name); });

TEST(Judgement, TheLeastLevelAskedSetsTheBar) {
    const Sites::AddressParts address = Sites::ParseAddress(U("東京都新宿区西新宿2-8-1"));
    // One hit is judged twice with only the bar moved: a town is good enough for Town but too
    // coarse for Chome.
    const std::vector<AddressHit> town{{35.69, 139.69, U("東京都新宿区西新宿")}};
    EXPECT_EQ(Sites::JudgeHits(address, town, GeocodeLevel::Town).Result, Geocode::Kind::Found);
    EXPECT_EQ(Sites::JudgeHits(address, town, GeocodeLevel::Chome).Result, Geocode::Kind::Refused);
    // The same kind of hit that is refused as "municipality" above is found here, because the
    // caller has asked for no more than that.
    const std::vector<AddressHit> city{{35.69, 139.70, U("東京都新宿区")}};
    EXPECT_EQ(Sites::JudgeHits(address, city, GeocodeLevel::Municipality).Result,
              Geocode::Kind::Found);
}

// --- the cache -------------------------------------------------------------------------------

TEST(GeocodeCache, KeepsAnswersBetweenRunsAndSkipsWhatItCannotRead) {
    QTemporaryDir folder;
    // The folder "sub" does not exist yet, so the first store succeeds only if the cache creates
    // it.
    const std::string path = (folder.path() + "/sub/address-search.jsonl").toStdString();
    const QString url = U("http://search/?q=");
    {
        // The scope ends this cache before the file is damaged and read again, so what the next
        // one knows can only come from the file.
        Sites::GeocodeCache cache(path);
        EXPECT_EQ(cache.Size(), 0u);
        ASSERT_TRUE(cache.Store(url, U("東京都新宿区西新宿2-8-1"),
                                {{35.689488, 139.691706, U("東京都新宿区西新宿二丁目")}}));
        // No hits is an answer too and is kept. Find later returns a pointer to an empty list for
        // it, while a null pointer means that the question has no stored answer.
        ASSERT_TRUE(cache.Store(url, U("どこか"), {}));
    }
    // Another program's text, and a line cut short by a run that was killed.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::Append));
    // The cut line has no line feed at its end, yet the answer stored after it further down must
    // be readable in the next load, so the two must not run together.
    file.write("not json\n{\"url\":\"http://search/?q=\",\"q\":\"cut\",\"hits\":[[35");
    file.close();
    {
        Sites::GeocodeCache cache(path);
        // The size counts the questions answered, not the lines in the file; the two unreadable
        // lines add nothing.
        EXPECT_EQ(cache.Size(), 2u);
        const std::vector<AddressHit>* hits = cache.Find(url, U("東京都新宿区西新宿2-8-1"));
        ASSERT_NE(hits, nullptr);
        ASSERT_EQ(hits->size(), 1u);
        EXPECT_EQ(hits->front().Latitude, 35.689488); // every bit of the double back
        EXPECT_EQ(hits->front().Title, U("東京都新宿区西新宿二丁目"));
        ASSERT_NE(cache.Find(url, U("どこか")), nullptr);
        EXPECT_TRUE(cache.Find(url, U("どこか"))->empty());
        // The search address is part of the key, so the answer of one service is not given for
        // another.
        EXPECT_EQ(cache.Find(U("http://other/?q="), U("どこか")), nullptr);
        EXPECT_EQ(cache.Find(url, U("cut")), nullptr);
        // A later answer to the same question stands.
        ASSERT_TRUE(cache.Store(url, U("どこか"), {{36, 140, U("茨城県")}}));
    }
    Sites::GeocodeCache cache(path);
    // Still two questions: the second answer replaces the first. Its single hit tells them apart,
    // since the first answer had none.
    EXPECT_EQ(cache.Size(), 2u);
    ASSERT_NE(cache.Find(url, U("どこか")), nullptr);
    EXPECT_EQ(cache.Find(url, U("どこか"))->size(), 1u);
}

// --- the geocoder against a fake search ------------------------------------------------------

class GeocoderAgainstFake : public testing::Test {
protected:
    // Runs before each test, and is called again by hand in the failure test to put the working
    // search back.
    void SetUp() override {
        Service.SetHandler(TestSupport::AddressSearchHandler({
            {"東京都新宿区西新宿2-8-1", {{35.689634, 139.692101, "東京都新宿区西新宿二丁目8番"}}},
            {"東京都新宿区", {{35.693825, 139.703356, "東京都新宿区"}}},
        }));
        // The query address ends in "q=", ready for the address to follow.
        Settings.SearchUrl = QString::fromStdString(Service.BaseUrl() + "/search?q=");
        // The gap and the backoff are cut to a millisecond so that the tests do not sit waiting
        // between requests.
        Settings.Gap = std::chrono::milliseconds(1);
        // The failure test relies on this number, both for the count of requests after a 503 and
        // for the wording "after 2 tries".
        Settings.Retry.Tries = 2;
        Settings.Retry.Backoff = std::chrono::milliseconds(1);
    }

    // Gives the same path throughout one test, so a second cache opened on it reads what the first
    // one stored. The temporary folder is new for each test.
    std::string CachePath() const { return (Folder.path() + "/cache.jsonl").toStdString(); }

    FakeHazardService Service;
    Sites::GeocodeSettings Settings;
    QTemporaryDir Folder;
};

TEST_F(GeocoderAgainstFake, AsksEachNormalisedAddressOnceAndNothingInALaterRun) {
    // Three spellings of one address: the chome as a kanji numeral, full-width digits, and a
    // postal code in front with a building name behind. All must come down to the first spelling,
    // so that one request serves the three.
    const char* const notations[] = {"東京都新宿区西新宿2-8-1", "東京都新宿区西新宿二丁目8-1",
                                     "〒160-0023 東京都新宿区西新宿２丁目８番１号 NSビル"};
    {
        Sites::GeocodeCache cache(CachePath());
        Sites::Geocoder geocoder(Settings, &cache);
        for (const char* address : notations) {
            const Geocode g = geocoder.Locate(U(address));
            EXPECT_EQ(g.Result, Geocode::Kind::Found) << address << g.Reason.toStdString();
            EXPECT_EQ(g.Latitude, 35.689634);
            EXPECT_EQ(g.Longitude, 139.692101);
            EXPECT_EQ(g.Level, GeocodeLevel::Block);
            EXPECT_EQ(g.Match, U("東京都新宿区西新宿二丁目8番"));
        }
        // The search does answer here, but only with the ward, which is too coarse for the level
        // asked by default. The refusal is a settled answer, so the second call below costs no
        // request.
        const Geocode coarse = geocoder.Locate(U("東京都新宿区"));
        EXPECT_EQ(coarse.Result, Geocode::Kind::Refused);
        EXPECT_EQ(coarse.Level, GeocodeLevel::Municipality);
        EXPECT_EQ(geocoder.Locate(U("東京都新宿区")).Result, Geocode::Kind::Refused);
        EXPECT_EQ(geocoder.Locate(U("どこにもない町1-1")).Result, Geocode::Kind::Refused);
        // A blank address is refused without asking the service.
        EXPECT_EQ(geocoder.Locate(U("  ")).Result, Geocode::Kind::Refused);
        // Seven calls make three requests: one for the three spellings, one for the ward asked
        // twice and one for the unknown place. The blank text makes none.
        EXPECT_EQ(geocoder.Requests(), 3u);
    }
    // The service sees the normalised text, in the order in which the addresses first came up.
    EXPECT_EQ(
        TestSupport::AskedAddresses(Service),
        (std::vector<std::string>{"東京都新宿区西新宿2-8-1", "東京都新宿区", "どこにもない町1-1"}));
    Service.ClearRequests();
    // A new cache on the same file with a new geocoder stands for a later run of the program. The
    // requests were cleared just before, so any counted from here on belong to this run.
    Sites::GeocodeCache cache(CachePath());
    Sites::Geocoder again(Settings, &cache);
    EXPECT_FALSE(again.NeedsAsking(U(notations[2])));
    EXPECT_EQ(again.Locate(U(notations[2])).Result, Geocode::Kind::Found);
    // The place that the search did not know is remembered as well, so it is refused again without
    // a request.
    EXPECT_EQ(again.Locate(U("どこにもない町1-1")).Result, Geocode::Kind::Refused);
    EXPECT_EQ(Service.RequestCount(), 0u);
    EXPECT_TRUE(again.NeedsAsking(U("東京都港区芝公園4-2-8")));
}

TEST_F(GeocoderAgainstFake, AFailureIsNotKeptAndALaterRunAsksAgain) {
    struct Case {
        const char* Name;
        FakeReply Reply;
        // A 503 is worth another try and uses up both. A reply that cannot be read, or a 403, ends
        // the matter after one.
        std::size_t Requests; // with two tries
        const char* Reason;
    } cases[] = {
        {"busy", FakeReply::Status(503, "Service Unavailable"), 2, "no answer after 2 tries"},
        {"broken", FakeReply::Ok("<html>"), 1, "no JSON array"},
        {"refused", FakeReply::Status(403, "Forbidden"), 1, "403"},
    };
    for (Case& c : cases) {
        Service.ClearRequests();
        // Each case has its own cache file, because the good answer stored at the end of one case
        // would otherwise serve the next and no request would be made.
        const std::string path = (Folder.path() + "/" + c.Name + ".jsonl").toStdString();
        Service.SetDefaultReply(c.Reply);
        // With the handler taken away, the default reply set above answers instead.
        Service.SetHandler({});
        {
            Sites::GeocodeCache cache(path);
            Sites::Geocoder geocoder(Settings, &cache);
            const Geocode g = geocoder.Locate(U("東京都新宿区西新宿2-8-1"));
            // NotAsked differs from Refused: the address got no verdict, so it stays open for a
            // later run.
            EXPECT_EQ(g.Result, Geocode::Kind::NotAsked) << c.Name;
            EXPECT_TRUE(g.Reason.contains(U(c.Reason))) << c.Name << g.Reason.toStdString();
            // Asked once in the run, however often the list names it.
            EXPECT_EQ(geocoder.Locate(U("東京都新宿区西新宿2-8-1")).Result,
                      Geocode::Kind::NotAsked);
            EXPECT_EQ(Service.RequestCount(), c.Requests) << c.Name;
        }
        SetUp(); // the search answers again
        Service.ClearRequests();
        Sites::GeocodeCache cache(path);
        Sites::Geocoder later(Settings, &cache);
        EXPECT_EQ(later.Locate(U("東京都新宿区西新宿2-8-1")).Result, Geocode::Kind::Found)
            << c.Name;
        // Exactly one request shows that the failure left nothing in the cache file; a stored
        // failure would have made it zero.
        EXPECT_EQ(Service.RequestCount(), 1u) << c.Name;
    }
}

TEST_F(GeocoderAgainstFake, ACacheThatCannotBeWrittenIsSaidOnceAndTheRunGoesOn) {
    // A cache whose folder is a file: nothing can be written there.
    QFile blocker(Folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Sites::GeocodeCache cache((Folder.path() + "/file/cache.jsonl").toStdString());
    QStringList notices;
    Settings.Retry.Notice = [&](const QString& notice) { notices << notice; };
    Sites::Geocoder geocoder(Settings, &cache);
    // The answer itself is good, so it is used although it cannot be stored.
    EXPECT_EQ(geocoder.Locate(U("東京都新宿区西新宿2-8-1")).Result, Geocode::Kind::Found);
    EXPECT_EQ(geocoder.Locate(U("東京都新宿区")).Result, Geocode::Kind::Refused);
    // Two answers could not be stored, but only the first failure is reported, so a long list does
    // not repeat the notice for every address.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].contains(QStringLiteral("cache.jsonl"))) << notices[0].toStdString();
}

TEST_F(GeocoderAgainstFake, WithoutASearchAddressNothingIsAsked) {
    Settings.SearchUrl.clear();
    // The cache may be null; the geocoder then works without answers from earlier runs.
    Sites::Geocoder geocoder(Settings, nullptr);
    const Geocode g = geocoder.Locate(U("東京都新宿区西新宿2-8-1"));
    EXPECT_EQ(g.Result, Geocode::Kind::NotAsked);
    EXPECT_TRUE(g.Reason.contains(QStringLiteral("no address search"))) << g.Reason.toStdString();
    EXPECT_EQ(geocoder.Requests(), 0u);
    EXPECT_EQ(Service.RequestCount(), 0u);
}

TEST_F(GeocoderAgainstFake, ARefusalStopsTheRunAndTheStopIsSaid) {
    Service.SetHandler({});
    Service.SetDefaultReply(FakeReply::Status(403, "Forbidden"));
    QStringList notices;
    Settings.Retry.Notice = [&](const QString& notice) { notices << notice; };
    Sites::Geocoder geocoder(Settings, nullptr);
    EXPECT_EQ(geocoder.Locate(U("東京都新宿区西新宿2-8-1")).Result, Geocode::Kind::NotAsked);
    // A different address, so the result cannot be a repeat of the first one's. It is turned away
    // because the service refused the run, without a request of its own.
    const Geocode next = geocoder.Locate(U("東京都港区芝公園4-2-8"));
    EXPECT_EQ(next.Result, Geocode::Kind::NotAsked);
    EXPECT_TRUE(next.Reason.contains(U("not asked"))) << next.Reason.toStdString();
    EXPECT_EQ(Service.RequestCount(), 1u);
    // One notice for the stop, not one for each address left over.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(geocoder.StopReason().contains(U("--resume")));
}

} // namespace
