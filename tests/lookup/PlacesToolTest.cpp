// tolvera-lookup on lists whose places are no WGS 84 positions, run as a subprocess: a CP932
// list of addresses against a fake address search (positions, matches, levels; coarse and
// unknown addresses refused with their reasons; a second run asking nothing; an interrupted run
// resumed), a Tokyo Datum list, and a list of survey coordinates against PROJ's cs2cs; each kind
// also as an .xlsx workbook.

#include "mesh/MeshCode.h"
#include "tests/support/AddressList.h"
#include "tests/support/CsvLine.h"
#include "tests/support/FakeAddressSearch.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/GeoJsonReplies.h"
#include "tests/support/PythonScript.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TextConversion.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace {

using TestSupport::CsvFields;
using TestSupport::FakeHazardService;
using TestSupport::FakeReply;

// Exit stays -1 unless the process ended normally, so a crash cannot pass for one of the codes the
// tests expect: 1 when some rows are errors, 2 for refused options, 5 for a run that stopped
// early.
struct ToolRun {
    int Exit = -1;
    std::string Err;
};

// Googletest builds a new fixture for each test, so a test starts with an empty folder, and thus
// an empty cache, and with no recorded requests. Runs within one test share all of it, which is
// what the second-run and resume tests rely on. The search address is not set here: a test with
// addresses puts the fake's URL in Settings before its first Run.
class PlacesTool : public testing::Test {
protected:
    // Runs the tool with the address search pointed at the fake and the cache in a folder of
    // the test's own.
    ToolRun Run(const QStringList& arguments) {
        // Starts from the caller's environment so that the tool still finds its libraries and
        // PATH; what would let the user's own files or language in is overridden below.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"),
                           Folder.filePath(QStringLiteral("data")));
        // The folder lives as long as the fixture, so a later Run in the same test finds the
        // answers an earlier one stored.
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           Folder.filePath(QStringLiteral("cache")));
        // Values given to Settings.SetValue reach the tool through this directory, so they must be
        // set before Run.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Settings.ConfigDir());
        // LC_ALL and LC_MESSAGES take precedence over LANG, and LANGUAGE picks translations. Left
        // in place they could turn the messages into another language, and the tests search for
        // English text such as "Tokyo Datum".
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TOLVERA_LOOKUP_PATH), arguments);
        // Ends the tool's standard input, so a read from it would meet end of file instead of
        // waiting for the timeout.
        process.closeWriteChannel();
        // This blocks the test's thread without running its event loop, so the fakes have to
        // answer from another thread. State that a handler shares with the test must therefore be
        // thread-safe, like the atomic counter of the resume test.
        process.waitForFinished(120000);
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardError().toStdString()};
    }

    // The rows of the list's output, the list written under `name` and run with no options; some
    // of its rows are errors.
    std::vector<std::map<std::string, std::string>> WithErrorRows(const char* name,
                                                                  const QByteArray& list) {
        // Each call uses the same output name, so a later call in one test replaces the earlier
        // result. The checks here are EXPECT, as ASSERT needs a void function; after a failure the
        // rows may be missing, which is why callers assert the row count before they index.
        const QString out = Folder.filePath(QStringLiteral("out.csv"));
        const ToolRun run = Run({"--csv", Write(name, list), "-o", out});
        EXPECT_EQ(run.Exit, 1) << run.Err;
        return Rows(Read(out));
    }

    // Writes the bytes as they are, so the caller picks the encoding: UTF-8 as the literals stand,
    // or CP932 through TestSupport::Cp932. An existing file of that name is replaced.
    QString Write(const char* name, const QByteArray& bytes) {
        const QString path = Folder.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    // The list as a workbook written by openpyxl: each CSV field a cell, a number as a number.
    QString Workbook(const char* name, const QByteArray& utf8Csv) {
        const QString csv = Write("workbook-source.csv", utf8Csv);
        const QString path = Folder.filePath(QString::fromLatin1(name));
        // Whatever Python's float() accepts becomes a number cell, so "-7000.000" is stored as
        // -7000.0 and its trailing zeros are lost; "abc" and a blank field raise ValueError and
        // stay text. Tests that run on both forms therefore compare such cells as numbers, not as
        // the text of the list.
        const char* script = R"(
import csv, sys, openpyxl
def cell(text):
    try:
        return float(text)
    except ValueError:
        return text
book = openpyxl.Workbook()
for row in csv.reader(open(sys.argv[1], encoding='utf-8', newline='')):
    book.active.append([cell(text) for text in row])
book.save(sys.argv[2])
)";
        // The script prints nothing when it succeeds, so the expected output is empty.
        EXPECT_EQ(Python(script, {csv, path}), QString());
        return path;
    }

    // The list as given, or as a workbook of the same cells.
    QString List(const char* name, const QByteArray& utf8Csv, bool workbook) {
        // The temporary string behind c_str() lives until the end of the full expression, long
        // enough for the call that uses the pointer.
        return workbook ? Workbook((std::string(name) + ".xlsx").c_str(), utf8Csv)
                        : Write((std::string(name) + ".csv").c_str(), utf8Csv);
    }

    static QString Python(const char* script, const QStringList& arguments) {
        return TestSupport::RunPython(script, arguments);
    }

    // A file that cannot be opened gives empty bytes, from which Rows makes no rows; the test then
    // fails at its row count instead of crashing.
    static QByteArray Read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The output's rows as name -> value maps, the header naming the fields.
    static std::vector<std::map<std::string, std::string>> Rows(const QByteArray& utf8) {
        // Splitting at line feeds before parsing means that a quoted field must not contain a line
        // break. The bytes must be UTF-8 by now, because names and values are compared with the
        // UTF-8 literals of the tests; a CP932 result goes through FromCp932 first.
        const QList<QByteArray> lines = utf8.split('\n');
        std::vector<std::string> names;
        std::vector<std::map<std::string, std::string>> rows;
        for (QByteArray line : lines) {
            if (names.empty() && line.startsWith("\xEF\xBB\xBF"))
                line.remove(0, 3); // a workbook's result written as CSV
            if (line.endsWith('\r'))
                line.chop(1);
            // The line feed at the end of the file leaves an empty last piece, which is no row.
            if (line.isEmpty())
                continue;
            const std::vector<std::string> fields = CsvFields(line.toStdString());
            if (names.empty()) {
                names = fields;
                continue;
            }
            auto& row = rows.emplace_back();
            // A row shorter than the header lacks its last names: at() then throws, while
            // operator[] on a copy reads an empty string. Fields beyond the header are dropped.
            for (std::size_t i = 0; i < fields.size() && i < names.size(); ++i)
                row[names[i]] = fields[i];
        }
        return rows;
    }

    // Holds the lists, the results, and the tool's data and cache; QTemporaryDir removes it with
    // the fixture.
    QTemporaryDir Folder;
    FakeHazardService Search;
    TestSupport::TempSettings Settings;
};

using TestSupport::AddressList;
const auto& Answers = TestSupport::AddressListAnswers();

// Each row of AddressList as the test double answers it.
void CheckAddressRows(const std::vector<std::map<std::string, std::string>>& rows) {
    const auto& ExpectedAddressRows = TestSupport::AddressListRows();
    // ASSERT leaves only this function, not the test that called it; it keeps the loop from
    // indexing past the expected rows.
    ASSERT_EQ(rows.size(), ExpectedAddressRows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // A copy, because operator[] is not available on a const map; with it a missing column
        // reads as empty and fails a comparison instead of throwing.
        auto row = rows[k];
        SCOPED_TRACE(row["No"]);
        EXPECT_EQ(row["status"], ExpectedAddressRows[k].Status);
        // Compared as text, so the number of decimals written counts too.
        EXPECT_EQ(row["geocoded_lat"], ExpectedAddressRows[k].Latitude);
        EXPECT_EQ(row["geocode_match"], ExpectedAddressRows[k].Match);
        EXPECT_EQ(row["geocode_level"], ExpectedAddressRows[k].Level);
        // The expected text need only be a part of the message, so the wording around it may
        // change.
        EXPECT_NE(row["error"].find(ExpectedAddressRows[k].Error), std::string::npos)
            << row["error"];
        // A position is never guessed: no code without one.
        EXPECT_EQ(row["mesh_code"].empty(), row["geocoded_lat"].empty());
        if (!row["geocoded_lat"].empty()) {
            // lat_used is a float32, whose values near latitude 35 lie 2^-18, about 3.8e-6
            // degrees, apart. Rounding alone can move it by half of that, so it cannot be held to
            // the six decimals of geocoded_lat exactly.
            EXPECT_NEAR(std::stod(row["lat_used"]), std::stod(row["geocoded_lat"]), 1e-5);
            EXPECT_EQ(row["mesh_code"].size(), 9u);
        }
    }
}

TEST_F(PlacesTool, AnAddressListGetsPositionsMatchesAndLevelsAndASecondRunAsksNothing) {
    Search.SetHandler(TestSupport::AddressSearchHandler(Answers));
    Settings.SetValue(QStringLiteral("map/addressSearchUrl"),
                      QString::fromStdString(Search.BaseUrl() + "/search?q="));
    // The list goes in as CP932 and its result comes out in the same encoding, hence the FromCp932
    // before Rows below.
    const QString list = Write("sites.csv", TestSupport::Cp932(AddressList));
    const QString out = Folder.filePath(QStringLiteral("out.csv"));
    const QStringList arguments = {"--csv", list, "-o", out, "--geocode-gap", "100"};
    const ToolRun first = Run(arguments);
    EXPECT_EQ(first.Exit, 1) << first.Err; // some rows are errors
    // One request per distinct address: row 6 is row 1 written otherwise.
    EXPECT_EQ(TestSupport::AskedAddresses(Search), TestSupport::AddressListQueries());
    const QByteArray written = Read(out);
    const auto rows = Rows(TestSupport::FromCp932(written));
    ASSERT_EQ(rows.size(), 6u);
    CheckAddressRows(rows);
    // The code of the first address is the code of its position, as the window gives it.
    char code[9];
    float lat = 35.689634f, lon = 139.692101f;
    TolveraUnit::TLatLon tokyo{};
    // Mesh codes are computed from Tokyo Datum positions, so the WGS 84 position of the first
    // address is converted before its digits are taken.
    ASSERT_TRUE(TolveraUnit::TryWgsToTokyo({lat, lon}, tokyo, nullptr));
    ASSERT_TRUE(TolveraUnit::HalfMeshCodeDigits(tokyo.Lat, tokyo.Lon, code, nullptr));
    EXPECT_EQ(rows[0].at("mesh_code"), std::string(code, 9));

    // Without this the count below would still include the first run's five requests.
    Search.ClearRequests();
    const ToolRun second = Run(arguments);
    EXPECT_EQ(second.Exit, 1) << second.Err;
    EXPECT_EQ(Search.RequestCount(), 0u);
    // Byte for byte the same file: an answer taken from the cache must be written just as a fresh
    // one.
    EXPECT_EQ(Read(out), written);
}

TEST_F(PlacesTool, AnInterruptedRunResumesAskingOnlyWhatWasNotAnswered) {
    // The search refuses after two answers, as a service does whose limit is reached.
    auto answered = std::make_shared<std::atomic<int>>(0);
    const auto handler = TestSupport::AddressSearchHandler(Answers);
    Search.SetHandler([=](const TestSupport::RecordedRequest& request) {
        // The count goes up before the comparison, so requests 1 and 2 are answered and the third
        // gets the 403.
        return ++*answered > 2 ? FakeReply::Status(403, "Forbidden") : handler(request);
    });
    Settings.SetValue(QStringLiteral("map/addressSearchUrl"),
                      QString::fromStdString(Search.BaseUrl() + "/search?q="));
    const QString list = Write("sites.csv", TestSupport::Cp932(AddressList));
    const QString out = Folder.filePath(QStringLiteral("out.csv"));
    const ToolRun stopped = Run({"--csv", list, "-o", out, "--geocode-gap", "100"});
    EXPECT_EQ(stopped.Exit, 5) << stopped.Err;
    EXPECT_NE(stopped.Err.find("--resume"), std::string::npos) << stopped.Err;
    auto rows = Rows(TestSupport::FromCp932(Read(out)));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0]["status"], "ok");
    EXPECT_EQ(rows[1]["status"], "ok");
    // The third address was refused and the next two were not tried, yet all three rows read
    // "unanswered" and not "error": that status leaves them to a later --resume.
    for (const std::size_t k : {2u, 3u, 4u})
        EXPECT_EQ(rows[k]["status"], "unanswered") << k << rows[k]["error"];
    // Two answers and the one refusal. The run stops there and does not go on to the remaining
    // addresses.
    EXPECT_EQ(Search.RequestCount(), 3u);

    *answered = -100;
    Search.ClearRequests();
    // No -o here: the file named by --resume is both the earlier result and the place of the new
    // one, as the read of the same path below shows.
    const ToolRun resumed = Run({"--csv", list, "--resume", out, "--geocode-gap", "100"});
    // Now each address has its answer, but three of the answers make error rows, so the code is 1
    // and no longer 5.
    EXPECT_EQ(resumed.Exit, 1) << resumed.Err;
    EXPECT_EQ(
        TestSupport::AskedAddresses(Search),
        (std::vector<std::string>{"東京都新宿区", "どこにもない町1-1", "東京都府中市宮町1-1"}));
    rows = Rows(TestSupport::FromCp932(Read(out)));
    ASSERT_EQ(rows.size(), 6u);
    const char* const statuses[] = {"ok", "ok", "error", "error", "error", "ok"};
    for (std::size_t k = 0; k < rows.size(); ++k)
        EXPECT_EQ(rows[k]["status"], statuses[k]) << k;
}

TEST_F(PlacesTool, AWorkbookOfAddressesGetsTheSamePositionsAndTheCacheServesItsSecondRun) {
    Search.SetHandler(TestSupport::AddressSearchHandler(Answers));
    Settings.SetValue(QStringLiteral("map/addressSearchUrl"),
                      QString::fromStdString(Search.BaseUrl() + "/search?q="));
    const QString book = Workbook("sites.xlsx", AddressList);
    const QString out = Folder.filePath(QStringLiteral("out.csv"));
    const ToolRun first = Run({"--csv", book, "-o", out, "--geocode-gap", "100"});
    EXPECT_EQ(first.Exit, 1) << first.Err;
    // Six rows but five distinct addresses, as in the CP932 list.
    EXPECT_EQ(Search.RequestCount(), 5u);
    // No FromCp932 here: a workbook's result written as CSV is UTF-8 with a byte order mark, which
    // Rows strips.
    CheckAddressRows(Rows(Read(out)));

    // The result as a workbook: the places' columns among the appended ones, a position a number.
    Search.ClearRequests();
    // The extension of the output name selects a workbook. The different output does not matter to
    // the cache, so the search is still not asked.
    const QString saved = Folder.filePath(QStringLiteral("out.xlsx"));
    const ToolRun second = Run({"--csv", book, "-o", saved, "--geocode-gap", "100"});
    EXPECT_EQ(second.Exit, 1) << second.Err;
    EXPECT_EQ(Search.RequestCount(), 0u);
    // The first three columns are the list's own, so header[3:] is what the tool appended, in
    // order. Row 2 of the sheet is the first address; the type name in the output proves that its
    // latitude is a number cell and not text.
    const char* script = R"(
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
header = [c.value for c in sheet[1]]
print(header[3:])
cells = dict(zip(header, [c.value for c in sheet[2]]))
print(type(cells['geocoded_lat']).__name__, cells['geocoded_lat'], cells['geocode_level'])
)";
    EXPECT_EQ(Python(script, {saved}).toStdString(),
              "['lat_used', 'lon_used', 'tokyo_lat', 'tokyo_lon', 'mesh_code', 'factor', "
              "'geocoded_lat', 'geocoded_lon', 'geocode_match', 'geocode_level', 'status', "
              "'error']\nfloat 35.689634 番地/号\n");
}

TEST_F(PlacesTool, ATokyoDatumListGivesTheCodesOfTheTokyoPositionsThemselves) {
    for (const bool workbook : {false, true}) {
        SCOPED_TRACE(workbook ? "workbook" : "CSV");
        const QString list =
            List("tokyo",
                 "名称,緯度,経度\n都庁,35.6862755,139.694901\n札幌,43.0648,141.3500\n"
                 "那覇,26.2155,127.6820\n海外,-35.68,139.69\n",
                 workbook);
        const QString out = Folder.filePath(QStringLiteral("out.csv"));
        const ToolRun run = Run({"--csv", list, "-o", out, "--datum", "tokyo"});
        EXPECT_EQ(run.Exit, 1) << run.Err; // the last is outside Japan
        const auto rows = Rows(Read(out));
        ASSERT_EQ(rows.size(), 4u);
        for (std::size_t k = 0; k < 3; ++k) {
            auto row = rows[k];
            // Parsed rather than compared as text, since the workbook pass may write 141.3500 as
            // 141.35.
            const float lat = std::stof(row["緯度"]), lon = std::stof(row["経度"]);
            char code[9];
            ASSERT_TRUE(TolveraUnit::HalfMeshCodeDigits(lat, lon, code, nullptr));
            EXPECT_EQ(row["mesh_code"], std::string(code, 9)) << k;
            EXPECT_EQ(row["datum"], "tokyo");
            // Exact equality of floats: the input position must come through untouched, with
            // enough digits written to read back the same float32.
            EXPECT_EQ(std::stof(row["tokyo_lat"]), lat);
            EXPECT_EQ(std::stof(row["tokyo_lon"]), lon);
            // The WGS 84 position the service is asked at: the window's conversion takes it back.
            TolveraUnit::TLatLon back{};
            ASSERT_TRUE(TolveraUnit::TryWgsToTokyo(
                {std::stof(row["lat_used"]), std::stof(row["lon_used"])}, back, nullptr));
            // The tolerances follow the float32 spacing: about 3.8e-6 degrees for latitudes from
            // 32 to 64, but about 1.5e-5 for longitudes from 128 to 256, so longitude needs the
            // wider one.
            EXPECT_NEAR(back.Lat, lat, 1e-5);
            EXPECT_NEAR(back.Lon, lon, 2e-5);
        }
        EXPECT_EQ(rows[0].at("mesh_code"),
                  "533945252"); // the window's example, WGS 84 35.6895, 139.6917
        EXPECT_EQ(rows[3].at("status"), "error");
    }
}

TEST_F(PlacesTool, AZoneNineListGivesPositionsWithinAMillimetreOfCs2cs) {
    for (const bool workbook : {false, true}) {
        SCOPED_TRACE(workbook ? "workbook" : "CSV");
        // Five points inside the zone's reach, then two rows that must fail for different reasons:
        // one 900 km east of the origin and one whose X is no number.
        const QString list = List("plane",
                                  "点名,X,Y\nA,-7000.000,-30000.000\nB,-35000.123,-6000.5\n"
                                  "C,50000,80000\nD,0,0\nE,-12345.678,23456.789\n"
                                  "遠い,0,900000\n数でない,abc,1\n",
                                  workbook);
        const QString out = Folder.filePath(QStringLiteral("out.csv"));
        const ToolRun run = Run({"--csv", list, "-o", out, "--plane", "IX"});
        EXPECT_EQ(run.Exit, 1) << run.Err;
        const auto rows = Rows(Read(out));
        ASSERT_EQ(rows.size(), 7u);
        QProcess cs2cs;
        // EPSG:6677 is zone IX of JGD2011 and EPSG:6668 its latitude and longitude. In the axis
        // order of these codes X is the northing and comes first, as in the list, and latitude
        // comes first in the answer. The -f format asks for decimal degrees in place of degrees,
        // minutes and seconds.
        cs2cs.start(QStringLiteral("cs2cs"),
                    {QStringLiteral("EPSG:6677"), QStringLiteral("EPSG:6668"), QStringLiteral("-f"),
                     QStringLiteral("%.12f")});
        // Feeds the X and Y of the tool's own output, so both sides convert the same digits even
        // after a workbook has reformatted them. One process takes the five points and answers one
        // line for each, in order.
        for (std::size_t k = 0; k < 5; ++k)
            cs2cs.write(QByteArray::fromStdString(rows[k].at("X") + " " + rows[k].at("Y") + "\n"));
        cs2cs.closeWriteChannel();
        ASSERT_TRUE(cs2cs.waitForFinished(30000));
        const QList<QByteArray> lines = cs2cs.readAllStandardOutput().split('\n');
        for (std::size_t k = 0; k < 5; ++k) {
            auto row = rows[k];
            const QList<QByteArray> expected =
                lines[static_cast<qsizetype>(k)].simplified().split(' ');
            const double lat = std::stod(row["converted_lat"]),
                         lon = std::stod(row["converted_lon"]);
            // Turns degrees into metres at about 111320 m per degree; a degree of longitude is
            // shorter by the cosine of the latitude. The 0.001 m limit is about 9e-9 degrees, far
            // finer than a float32 can hold, so it is converted_lat and converted_lon that are
            // measured and not lat_used.
            const double north = (lat - expected[0].toDouble()) * 111320.0;
            const double east =
                (lon - expected[1].toDouble()) * 111320.0 * std::cos(lat * M_PI / 180);
            EXPECT_LT(std::hypot(north, east), 0.001) << row["点名"];
            EXPECT_EQ(row["status"], "ok") << row["error"];
            EXPECT_NEAR(std::stod(row["lat_used"]), lat, 4e-6); // the float32 looked up
        }
        EXPECT_EQ(rows[5].at("status"), "error");
        // The message must name what was wrong: the zone for the distant point, the cell's text
        // for the other.
        EXPECT_NE(rows[5].at("error").find("zone IX"), std::string::npos) << rows[5].at("error");
        EXPECT_EQ(rows[6].at("status"), "error");
        EXPECT_NE(rows[6].at("error").find("abc"), std::string::npos) << rows[6].at("error");
    }
}

} // namespace

namespace {

TEST_F(PlacesTool, ADatumColumnGivesEachRowItsDatum) {
    const auto rows = WithErrorRows("mixed.csv", "名称,緯度,経度,測地系\n"
                                                 "旧,35.6862755,139.694901,日本測地系\n"
                                                 "新,35.6895,139.6917,世界測地系\n"
                                                 "空,35.6895,139.6917,\n"
                                                 "謎,35.6895,139.6917,NAD27\n");
    ASSERT_EQ(rows.size(), 4u);
    // The Tokyo position of the window's example and the WGS 84 one it came from: one code.
    EXPECT_EQ(rows[0].at("mesh_code"), "533945252");
    // The datum column reports how the row was read, in the option's words, not the text of the
    // cell.
    EXPECT_EQ(rows[0].at("datum"), "tokyo");
    EXPECT_EQ(rows[1].at("mesh_code"), "533945252");
    EXPECT_EQ(rows[1].at("datum"), "wgs84");
    EXPECT_EQ(rows[2].at("datum"), "wgs84"); // a blank cell: the list's datum
    EXPECT_EQ(rows[3].at("status"), "error");
    // An unknown datum is refused with its name, not read in the list's datum as a blank cell is.
    EXPECT_NE(rows[3].at("error").find("NAD27"), std::string::npos) << rows[3].at("error");
}

TEST_F(PlacesTool, AZoneColumnGivesEachRowItsZone) {
    // The zone may be an Arabic number, Latin letters or the single character Ⅸ. A and B have the
    // same coordinates in zones 9 and 10, so ignoring the column would put one of them in the
    // wrong place. The plane system has 19 zones, which makes 20 an error.
    const auto rows = WithErrorRows("zones.csv", "点名,系,X,Y\nA,9,-7000,-30000\nB,X,-7000,-30000\n"
                                                 "C,Ⅸ,100,200\nD,20,0,0\n");
    ASSERT_EQ(rows.size(), 4u);
    const struct {
        const char* Zone;
        std::size_t Row;
    } checked[] = {{"EPSG:6677", 0}, {"EPSG:6678", 1}, {"EPSG:6677", 2}};
    for (const auto& c : checked) {
        // A process for each row, since the source zone is an argument of cs2cs and cannot change
        // between input lines.
        QProcess cs2cs;
        cs2cs.start(QStringLiteral("cs2cs"),
                    {QString::fromLatin1(c.Zone), QStringLiteral("EPSG:6668"), QStringLiteral("-f"),
                     QStringLiteral("%.12f")});
        const auto& row = rows[c.Row];
        cs2cs.write(QByteArray::fromStdString(row.at("X") + " " + row.at("Y") + "\n"));
        cs2cs.closeWriteChannel();
        ASSERT_TRUE(cs2cs.waitForFinished(30000));
        const QList<QByteArray> expected = cs2cs.readAllStandardOutput().simplified().split(' ');
        // Guards the two indexes below when cs2cs printed nothing, for example because it does not
        // know the code.
        ASSERT_GE(expected.size(), 2);
        // 1e-8 degrees of latitude is about 1.1 mm on the ground.
        EXPECT_NEAR(std::stod(row.at("converted_lat")), expected[0].toDouble(), 1e-8) << c.Row;
        EXPECT_NEAR(std::stod(row.at("converted_lon")), expected[1].toDouble(), 1e-8) << c.Row;
    }
    EXPECT_EQ(rows[3].at("status"), "error");
    EXPECT_NE(rows[3].at("error").find("'20'"), std::string::npos) << rows[3].at("error");
}

} // namespace

namespace {

// cs2cs's latitude and longitude for one survey coordinate.
std::pair<double, double> Cs2csPoint(const char* from, const char* to, const std::string& x,
                                     const std::string& y) {
    QProcess cs2cs;
    cs2cs.start(QStringLiteral("cs2cs"), {QString::fromLatin1(from), QString::fromLatin1(to),
                                          QStringLiteral("-f"), QStringLiteral("%.12f")});
    cs2cs.write(QByteArray::fromStdString(x + " " + y + "\n"));
    cs2cs.closeWriteChannel();
    EXPECT_TRUE(cs2cs.waitForFinished(30000));
    const QList<QByteArray> fields = cs2cs.readAllStandardOutput().simplified().split(' ');
    // Without an answer the point is 0, 0, far from Japan, so the caller's comparison fails
    // instead of reading past the end of the list.
    return fields.size() >= 2 ? std::pair{fields[0].toDouble(), fields[1].toDouble()}
                              : std::pair{0.0, 0.0};
}

TEST_F(PlacesTool, ADatumColumnReadsSurveyCoordinatesInTheRowsDatum) {
    // The same coordinates in JGD2011's zone IX and in the Tokyo Datum's: two places about
    // 400 m apart, each with its own code.
    const auto rows = WithErrorRows("datums.csv", "点名,系,X,Y,測地系\n"
                                                  "新,9,-7000,-30000,世界測地系\n"
                                                  "旧,9,-7000,-30000,日本測地系\n"
                                                  "空,9,-7000,-30000,\n"
                                                  "謎,9,-7000,-30000,NAD27\n");
    ASSERT_EQ(rows.size(), 4u);
    // EPSG:30169 is zone IX of the Tokyo Datum and EPSG:4301 its latitude and longitude. Both ends
    // of the conversion stay in the row's datum, so converted_lat and converted_lon are expected
    // there too, not shifted to JGD2011.
    const struct {
        std::size_t Row;
        const char* From;
        const char* To;
        const char* Datum;
        bool Tokyo;
    } checked[] = {{0, "EPSG:6677", "EPSG:6668", "wgs84", false},
                   {1, "EPSG:30169", "EPSG:4301", "tokyo", true},
                   {2, "EPSG:6677", "EPSG:6668", "wgs84", false}};
    for (const auto& c : checked) {
        SCOPED_TRACE(c.Row);
        const auto& row = rows[c.Row];
        const auto [lat, lon] = Cs2csPoint(c.From, c.To, row.at("X"), row.at("Y"));
        EXPECT_NEAR(std::stod(row.at("converted_lat")), lat, 1e-8);
        EXPECT_NEAR(std::stod(row.at("converted_lon")), lon, 1e-8);
        EXPECT_EQ(row.at("datum"), c.Datum);
        // A Tokyo Datum position's code is its own; a JGD2011 one's after the window's conversion.
        const float flat = static_cast<float>(lat), flon = static_cast<float>(lon);
        // Starts as the row's own position, which stands for a Tokyo Datum row; for the others the
        // conversion overwrites it.
        TolveraUnit::TLatLon tokyo{flat, flon};
        if (!c.Tokyo) {
            ASSERT_TRUE(TolveraUnit::TryWgsToTokyo({flat, flon}, tokyo, nullptr));
        }
        char code[9];
        ASSERT_TRUE(TolveraUnit::HalfMeshCodeDigits(tokyo.Lat, tokyo.Lon, code, nullptr));
        EXPECT_EQ(row.at("mesh_code"), std::string(code, 9));
        EXPECT_EQ(row.at("status"), "ok") << row.at("error");
    }
    // Equal codes here would mean that the datum column had no effect on the X and Y.
    EXPECT_NE(rows[1].at("mesh_code"), rows[0].at("mesh_code"));
    EXPECT_EQ(rows[3].at("status"), "error");
    EXPECT_NE(rows[3].at("error").find("NAD27"), std::string::npos) << rows[3].at("error");
}

TEST_F(PlacesTool, AnAddressHasNoDatumToReadItIn) {
    Search.SetHandler(TestSupport::AddressSearchHandler(Answers));
    Settings.SetValue(QStringLiteral("map/addressSearchUrl"),
                      QString::fromStdString(Search.BaseUrl() + "/search?q="));
    const QString list = Write("addresses.csv", "No,住所,測地系\n"
                                                "1,東京都新宿区西新宿二丁目8-1,世界測地系\n"
                                                "2,東京都港区芝公園4-2-8,日本測地系\n"
                                                "3,東京都港区芝公園4-2-8,\n");
    const QString out = Folder.filePath(QStringLiteral("out.csv"));
    const ToolRun run = Run({"--csv", list, "-o", out, "--geocode-gap", "100"});
    EXPECT_EQ(run.Exit, 1) << run.Err;
    const auto rows = Rows(Read(out));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].at("status"), "ok");
    EXPECT_EQ(rows[0].at("datum"), "wgs84");
    // A row that says Tokyo Datum gets no position from its address, and is not asked.
    EXPECT_EQ(rows[1].at("status"), "error");
    EXPECT_EQ(rows[1].at("geocoded_lat"), "");
    EXPECT_EQ(rows[1].at("mesh_code"), "");
    EXPECT_NE(rows[1].at("error").find("Tokyo Datum"), std::string::npos) << rows[1].at("error");
    EXPECT_EQ(rows[2].at("status"), "ok");
    EXPECT_EQ(TestSupport::AskedAddresses(Search),
              (std::vector<std::string>{"東京都新宿区西新宿2-8-1", "東京都港区芝公園4-2-8"}));

    // --datum tokyo cannot apply to addresses: refused, nothing written.
    QFile::remove(out);
    Search.ClearRequests();
    const ToolRun refused = Run({"--csv", list, "-o", out, "--datum", "tokyo"});
    // Exit 2 refuses the whole run because of its options, unlike the error rows above, which
    // leave the rest of the list to be answered.
    EXPECT_EQ(refused.Exit, 2) << refused.Err;
    EXPECT_NE(refused.Err.find("--datum tokyo"), std::string::npos) << refused.Err;
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(Search.RequestCount(), 0u);
}

} // namespace

namespace {

// The hazard service is asked for a workbook's places where the local batch places them: an
// address where the search found it, a Tokyo Datum position at the WGS 84 position whose
// conversion comes back to it, a survey coordinate where PROJ puts it.
TEST_F(PlacesTool, AWorkbooksPlacesAreAskedOfTheServiceWhereTheListPutsThem) {
    Search.SetHandler(TestSupport::AddressSearchHandler(Answers));
    Settings.SetValue(QStringLiteral("map/addressSearchUrl"),
                      QString::fromStdString(Search.BaseUrl() + "/search?q="));
    FakeHazardService service;
    // The same reply whatever the position, so the values in the result cannot show where the
    // service was asked; the recorded requests checked below do.
    service.SetHandler([](const TestSupport::RecordedRequest&) {
        return FakeReply::Ok(
            TestSupport::MeshInfoGeoJson({{"ARV", "1.5"}, {"AVS", "300"}}, {35, 139, 35.1, 139.1}));
    });
    const struct {
        const char* Name;
        const char* List;
        QStringList Options;
        std::size_t Asked; // rows with a position
    } cases[] = {
        {"addresses", AddressList, {"--geocode-gap", "100"}, 3},
        {"tokyo",
         "名称,緯度,経度\n都庁,35.6862755,139.694901\n札幌,43.0648,141.3500\n",
         {"--datum", "tokyo"},
         2},
        {"plane",
         "点名,X,Y\nA,-7000,-30000\nB,-35000.123,-6000.5\n遠い,0,900000\n",
         {"--plane", "IX"},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString book = Workbook((std::string(c.Name) + ".xlsx").c_str(), c.List);
        const QString local = Folder.filePath(QStringLiteral("local.csv"));
        // The local run supplies the expected codes and positions. Its exit code is not checked,
        // as it differs between the cases: two of the lists contain error rows and the Tokyo one
        // does not.
        Run(QStringList{"--csv", book, "-o", local} + c.Options);
        const auto expected = Rows(Read(local));
        // One service serves the three cases, so its count must start again for each.
        service.ClearRequests();
        const QString remote = Folder.filePath(QStringLiteral("remote.xlsx"));
        const ToolRun run = Run(QStringList{"--csv", book, "--remote", "--service",
                                            QString::fromStdString(service.BaseUrl()), "--versions",
                                            "4", "--fields", "arv,avs", "-o", remote} +
                                c.Options);
        // Error rows may make the code nonzero; what is ruled out is a refusal of the options.
        EXPECT_NE(run.Exit, 2) << run.Err;
        // Prints one line per data row with four cells joined by '|'. An empty cell is read as
        // None and printed as nothing, so each line still splits into four.
        const char* script = R"(
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
header = [c.value for c in sheet[1]]
for row in sheet.iter_rows(min_row=2, values_only=True):
    cells = dict(zip(header, row))
    print('|'.join('' if cells.get(k) is None else str(cells.get(k))
                   for k in ('mesh_code', 'lat_used', 'jshis_v4', 'status')))
)";
        const QStringList lines = Python(script, {remote}).trimmed().split(QLatin1Char('\n'));
        ASSERT_EQ(static_cast<std::size_t>(lines.size()), expected.size());
        std::size_t asked = 0;
        for (std::size_t k = 0; k < expected.size(); ++k) {
            const QStringList cells = lines[static_cast<qsizetype>(k)].split(QLatin1Char('|'));
            ASSERT_EQ(cells.size(), 4) << lines[static_cast<qsizetype>(k)].toStdString();
            const auto& row = expected[k];
            EXPECT_EQ(cells[0].toStdString(), row.at("mesh_code")) << k;
            // A row without a position ends as an error with no value from the service, and the
            // total at the end shows that no request was made for it.
            if (row.at("mesh_code").empty()) {
                EXPECT_EQ(cells[3].toStdString(), "error") << k;
                EXPECT_EQ(cells[2], QString()) << k;
                continue;
            }
            ++asked;
            EXPECT_EQ(cells[2], QStringLiteral("1.5")) << k;
            EXPECT_FLOAT_EQ(cells[1].toFloat(), std::stof(row.at("lat_used"))) << k;
            // The service was asked at that very position ("position=<lon>,<lat>&...").
            const float latitude = std::stof(row.at("lat_used"));
            const std::vector<TestSupport::RecordedRequest> requests = service.Requests();
            EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                                    [&](const TestSupport::RecordedRequest& request) {
                                        const std::size_t comma = request.target.find(',');
                                        // The first comma of the request ends the longitude; stof
                                        // reads the latitude after it and stops at the '&'. The
                                        // floats are compared exactly, so the request must carry
                                        // enough digits to give back the same float32.
                                        return comma != std::string::npos &&
                                               std::stof(request.target.substr(comma + 1)) ==
                                                   latitude;
                                    }))
                << k << " " << row.at("lat_used");
        }
        EXPECT_EQ(asked, c.Asked);
        // Equal to the number of placed rows: none asked twice, and nothing asked for the rows in
        // error.
        EXPECT_EQ(service.RequestCount(), c.Asked);
    }
}

} // namespace
