// The list window over lists whose places are no WGS 84 positions, as a user opens them: a CP932
// list of addresses found through a fake address search when 「すべて取得」 runs (positions,
// matches, levels and codes; coarse and unknown addresses with their reasons; a second opening
// served by the cache, asking nothing), a Tokyo Datum list once the column dialog says so, and a
// list of survey coordinates whose zone the dialog asks, against the command-line tool's output.

#include "listwindow/ColumnDialog.h"
#include "listwindow/Export.h"
#include "listwindow/FetchRun.h"
#include "listwindow/ListWindow.h"
#include "mesh/MeshCode.h"
#include "tests/listwindow/ListFiles.h"
#include "tests/support/AddressList.h"
#include "tests/support/CsvLine.h"
#include "tests/support/FakeAddressSearch.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/GeoJsonReplies.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TextConversion.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

namespace {

using TestSupport::FakeHazardService;
using TestSupport::FakeReply;

// Gives each test a fresh directory, two running instances of the same fake server and its own
// settings. One server plays the address search and the other the hazard service, so the requests
// to each can be counted apart. Cache, results and saved lists lie under FDir, and nothing in it
// carries over from one test to the next.
class ListPlaces : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        Search.SetHandler(TestSupport::AddressSearchHandler(TestSupport::AddressListAnswers()));
        Service.SetHandler([](const TestSupport::RecordedRequest& request) {
            // The two layers are told apart by the path asked alone. The reply doesn't depend on
            // the position, so the tests judge positions by their mesh codes and coordinates, not
            // by the values served.
            const bool hazard = request.target.find("/pshm/") != std::string::npos;
            return FakeReply::Ok(TestSupport::MeshInfoGeoJson(
                hazard ? std::vector<std::pair<std::string, std::string>>{{"T30_I45_PS", "0.91"},
                                                                          {"T30_I50_PS", "0.72"},
                                                                          {"T30_I55_PS", "0.33"},
                                                                          {"T30_I60_PS", "0.04"}}
                       : std::vector<std::pair<std::string, std::string>>{{"ARV", "1.25"},
                                                                          {"AVS", "300"},
                                                                          {"JCODE", "5"},
                                                                          {"JNAME", "台地"}},
                {35, 139, 35.1, 139.1}));
        });
    }

    // Writes the bytes unchanged, so the caller chooses the encoding: a plain literal goes out as
    // the source's UTF-8, while the address list is turned into CP932 first. A failed write is
    // recorded, but the path is still returned.
    QString Write(const char* name, const QByteArray& bytes) {
        const QString path = FDir.filePath(QString::fromLatin1(name));
        QFile file(path);
        // The write is tried only once the open has succeeded. The file is closed, and so flushed,
        // when it goes out of scope on return, before a window or the tool reads it.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    // The fake services, without pauses, and a cache of the test's own.
    ListWindow::FetchSettings Fetch() const {
        ListWindow::FetchSettings settings;
        settings.BaseUrl = Service.BaseUrl();
        settings.Gap = std::chrono::milliseconds(0);
        // The search URL ends where the address is to be appended. The cache path is the same at
        // each call within a test, which lets a second window find what the first one was
        // answered.
        settings.Addresses = {
            QString::fromStdString(Search.BaseUrl() + "/search?q="),
            FDir.filePath(QStringLiteral("cache/address-search.jsonl")).toStdString()};
        settings.AddressGap = std::chrono::milliseconds(0);
        return settings;
    }

    // A cell of the table by its column's header (the window's English headers).
    static std::string Cell(ListWindow::Window& window, int row, const char* header) {
        const ListWindow::ListModel& model = *window.Model();
        for (int column = 0; column < model.columnCount(); ++column)
            if (model.headerData(column, Qt::Horizontal).toString() == QString::fromUtf8(header))
                return model.index(row, column).data().toString().toStdString();
        // A missing column has to fail here: the empty text returned would otherwise satisfy the
        // tests that expect an empty cell.
        ADD_FAILURE() << "no column " << header;
        return {};
    }

    // Works out the expected mesh code from a position without going through the window. The code
    // is taken from Tokyo Datum coordinates, so a WGS 84 position is converted first and a Tokyo
    // Datum one is used as it stands. The result is empty if the conversion or the code fails.
    static std::string CodeOf(float latitude, float longitude, bool tokyo) {
        TolveraUnit::TLatLon position{latitude, longitude};
        if (!tokyo && !TolveraUnit::TryWgsToTokyo({latitude, longitude}, position, nullptr))
            return {};
        // Nine digits with no terminating zero, so the string is built from the array's size and
        // not as a C string.
        char code[9];
        if (!TolveraUnit::HalfMeshCodeDigits(position.Lat, position.Lon, code, nullptr))
            return {};
        return std::string(code, sizeof code);
    }

    // The rows tolvera-lookup writes for the list with these options, as name -> value maps.
    std::vector<std::map<std::string, std::string>> ToolRows(const QString& path,
                                                             const QStringList& options) {
        const QString out = FDir.filePath(QStringLiteral("tool.csv"));
        QProcess tool;
        // The caller's options go after the fixed ones; for the zone list the tool gets --csv, the
        // path, -o, the output path, --plane and IX.
        tool.start(QStringLiteral(TOLVERA_LOOKUP_PATH),
                   QStringList{QStringLiteral("--csv"), path, QStringLiteral("-o"), out} + options);
        // False if the tool cannot be started or has not ended within a minute.
        EXPECT_TRUE(tool.waitForFinished(60000));
        QFile written(out);
        EXPECT_TRUE(written.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = written.readAll().split('\n');
        // Splitting gives at least one piece even for an empty file, so the first line can be
        // taken without a check. Trimming drops the carriage return a CRLF line end leaves behind.
        const std::vector<std::string> names = TestSupport::CsvFields(lines[0].trimmed().data());
        std::vector<std::map<std::string, std::string>> rows;
        for (qsizetype k = 1; k < lines.size(); ++k) {
            // The newline at the end of the file leaves an empty last piece. Counted as a row, it
            // would upset the sizes the tests assert.
            if (lines[k].trimmed().isEmpty())
                continue;
            const std::vector<std::string> fields =
                TestSupport::CsvFields(lines[k].trimmed().data());
            auto& row = rows.emplace_back();
            // A row shorter than the header leaves its last names out of the map, and they read as
            // empty text later.
            for (std::size_t c = 0; c < names.size() && c < fields.size(); ++c)
                row[names[c]] = fields[c];
        }
        return rows;
    }

    // The window's rows of survey coordinates as the tool wrote them.
    static void ExpectTheToolsPlaces(ListWindow::Window& shown,
                                     const std::vector<std::map<std::string, std::string>>& tool) {
        // The tool's rows set the count, so an empty result would compare nothing and pass. The
        // callers assert the number of rows first.
        for (std::size_t k = 0; k < tool.size(); ++k) {
            SCOPED_TRACE(k);
            // A copy, because looking up a name with [] may add it to the map; a column the tool
            // didn't write then reads as empty.
            auto row = tool[k];
            const int r = static_cast<int>(k);
            EXPECT_EQ(Cell(shown, r, "Converted latitude"), row["converted_lat"]);
            EXPECT_EQ(Cell(shown, r, "Converted longitude"), row["converted_lon"]);
            EXPECT_EQ(Cell(shown, r, "Latitude used"), row["lat_used"]);
            EXPECT_EQ(Cell(shown, r, "Mesh code"), row["mesh_code"]);
            EXPECT_EQ(Cell(shown, r, "500 m mesh"), row["factor"]);
            // Compared only when the tool wrote the column, since Cell records a failure for a
            // header the window doesn't show.
            if (row.count("datum")) {
                EXPECT_EQ(Cell(shown, r, "Datum"), row["datum"]);
            }
            // Only whether the row is an error is compared, not the wording of its status.
            EXPECT_EQ(shown.Document()->SavedStatus(k) == Sites::RowStatus::Error,
                      row["status"] == "error");
        }
    }

    // Opens the list in a new window, checks that no dialog asks anything, and checks the window.
    static void OpensWithoutAsking(const QString& path,
                                   const std::function<void(ListWindow::Window&)>& check) {
        // A modal dialog would hold Load until someone answered it. The watcher rejects it, so an
        // unwanted question ends as a failed expectation and not as a test that hangs.
        bool asked = false;
        const QPointer<QTimer> watch = ListFiles::AnswerNextDialog([&](QWidget* modal) {
            asked = true;
            static_cast<QDialog*>(modal)->reject();
        });
        ListWindow::Window again;
        QString error;
        ASSERT_TRUE(again.Load(path, error)) << error.toStdString();
        EXPECT_FALSE(asked);
        // The watcher refers to a local variable and could still answer a later dialog, so it is
        // ended here. If the timer is already gone, the QPointer is null and deleting it does
        // nothing.
        delete watch.data();
        check(again);
    }

    // Declared first and so destroyed last: the servers and the settings are gone before the
    // directory is removed.
    QTemporaryDir FDir;
    FakeHazardService Search;
    FakeHazardService Service;
    TestSupport::TempSettings Store; // the column dialog's answers are remembered here
};

// Follows one list through opening, looking up and saving, then opens it in a second window that
// has only the cache to go by. The inner block destroys the first window before the second is
// made, while the dialog watcher stays on for both.
TEST_F(ListPlaces, AnAddressListIsFoundWhenAllIsLookedUpAndItsSecondOpeningAsksNothing) {
    const QString path =
        Write("addresses.csv", TestSupport::Cp932(QByteArray(TestSupport::AddressList)));
    const auto& expected = TestSupport::AddressListRows();
    bool asked = false;
    const QPointer<QTimer> watch = ListFiles::AnswerNextDialog([&](QWidget* modal) {
        asked = true;
        static_cast<QDialog*>(modal)->reject();
    });
    {
        ListWindow::Window window;
        window.SetFetchSettings(Fetch());
        QString error;
        ASSERT_TRUE(window.Load(path, error)) << error.toStdString();
        // Opening asks nothing: the addresses wait for 「すべて取得」.
        EXPECT_EQ(Search.RequestCount(), 0u);
        for (int k = 0; k < 6; ++k) {
            // rfind with position 0 tests how the text begins, so the status may go on after the
            // word.
            EXPECT_EQ(Cell(window, k, "Status").rfind("unanswered", 0), 0u) << k;
            EXPECT_EQ(Cell(window, k, "Mesh code"), "") << k;
        }
        window.show();
        window.FetchAction()->trigger();
        // Waiting this way keeps the event loop running, which the replies need to arrive; a plain
        // sleep would stall the fetch.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Fetching(); }, 60000));
        // Each distinct address asked once; row 6 is row 1 written otherwise.
        EXPECT_EQ(TestSupport::AskedAddresses(Search), TestSupport::AddressListQueries());
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            const auto& row = expected[static_cast<std::size_t>(k)];
            EXPECT_EQ(Cell(window, k, "Geocoded latitude"), row.Latitude);
            EXPECT_EQ(Cell(window, k, "Address matched"), row.Match);
            EXPECT_EQ(Cell(window, k, "Match level"), row.Level);
            const std::string status = Cell(window, k, "Status");
            // An empty Error is found in any text, so the same line serves the rows that have a
            // reason and those that have none.
            EXPECT_NE(status.find(row.Error), std::string::npos) << status;
            if (std::string_view(row.Status) != "ok") {
                // A row whose address gave no usable position must show neither a code nor a
                // value, since either would belong to some other place.
                EXPECT_EQ(status.rfind("error", 0), 0u) << status;
                EXPECT_EQ(Cell(window, k, "Mesh code"), "");
                EXPECT_EQ(Cell(window, k, "ARV (2020)"), "");
                continue;
            }
            EXPECT_EQ(status, "no data"); // the test's table knows Tokyo station's square only
            // The code of the position found, as the main window gives it; the service's value.
            EXPECT_EQ(Cell(window, k, "Mesh code"),
                      CodeOf(std::stof(Cell(window, k, "Geocoded latitude")),
                             std::stof(Cell(window, k, "Geocoded longitude")), false));
            EXPECT_EQ(Cell(window, k, "ARV (2020)"), "1.25");
        }
        // Saved with the places' columns, as the tool writes them.
        const QString saved = FDir.filePath(QStringLiteral("saved.csv"));
        QString saveError;
        ASSERT_TRUE(window.SaveTo(saved, saveError)) << saveError.toStdString();
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The list came in as CP932 and is saved as CP932, so the bytes are converted before they
        // are split into fields.
        const QList<QByteArray> lines = TestSupport::FromCp932(file.readAll()).split('\n');
        const std::vector<std::string> names = TestSupport::CsvFields(lines[0].trimmed().data());
        const std::vector<std::string> first = TestSupport::CsvFields(lines[1].trimmed().data());
        std::map<std::string, std::string> cells;
        for (std::size_t c = 0; c < names.size() && c < first.size(); ++c)
            cells[names[c]] = first[c];
        EXPECT_EQ(cells["geocoded_lat"], expected[0].Latitude);
        EXPECT_EQ(cells["geocode_level"], expected[0].Level);
        EXPECT_EQ(cells["mesh_code"], Cell(window, 0, "Mesh code"));
        // The file has its own word for the status the window shows as "no data".
        EXPECT_EQ(cells["status"], "no_data");
    }
    // Opened again without the results kept beside it: the cache gives the positions at once.
    QFile::remove(ListWindow::ResultsPath(path));
    // The count starts again from zero, so the check after Load covers the second window alone.
    Search.ClearRequests();
    ListWindow::Window again;
    // Set before Load, because no fetch is triggered afterwards: the positions have to come from
    // the cache named here while the list is being opened.
    again.SetFetchSettings(Fetch());
    QString error;
    ASSERT_TRUE(again.Load(path, error)) << error.toStdString();
    EXPECT_EQ(Search.RequestCount(), 0u);
    EXPECT_FALSE(asked);
    delete watch.data();
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        const auto& row = expected[static_cast<std::size_t>(k)];
        EXPECT_EQ(Cell(again, k, "Geocoded latitude"), row.Latitude);
        EXPECT_EQ(Cell(again, k, "Match level"), row.Level);
        EXPECT_EQ(Cell(again, k, "Mesh code").empty(), std::string_view(row.Status) != "ok");
        const std::string status = Cell(again, k, "Status");
        // The reasons for coarse and unknown addresses have to return without a request too, not
        // only the positions.
        EXPECT_NE(status.find(row.Error), std::string::npos) << status;
    }
}

// The same numbers are read first as WGS 84 and then as Tokyo Datum. The checks are kept in one
// function, so the window that was told and a newly opened one are held to the same results.
TEST_F(ListPlaces, ATokyoDatumListGetsItsOwnCodesOnceTheDialogSaysSoAndKeepsThem) {
    const QString path = Write("tokyo.csv", "名称,緯度,経度\n都庁,35.6862755,139.694901\n"
                                            "札幌,43.0648,141.3500\n那覇,26.2155,127.6820\n");
    const float positions[][2] = {
        {35.6862755f, 139.694901f}, {43.0648f, 141.3500f}, {26.2155f, 127.6820f}};
    ListWindow::Window window;
    window.SetFetchSettings(Fetch());
    QString error;
    ASSERT_TRUE(window.Load(path, error)) << error.toStdString();
    // Read as WGS 84 until the user says otherwise.
    EXPECT_EQ(Cell(window, 0, "Mesh code"), CodeOf(positions[0][0], positions[0][1], false));
    bool asked = false;
    // Installed before the action is triggered, because trigger returns only once the dialog has
    // been closed.
    ListFiles::AnswerNextDialog([&](QWidget* modal) {
        auto* dialog = qobject_cast<ListWindow::ColumnDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        asked = true;
        dialog->KindBox()->setCurrentIndex(1); // the Tokyo Datum
        dialog->accept();
    });
    window.ColumnsAction()->trigger();
    ASSERT_TRUE(asked);
    const auto check = [&](ListWindow::Window& shown) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(Cell(shown, k, "Mesh code"), CodeOf(positions[k][0], positions[k][1], true));
            EXPECT_EQ(Cell(shown, k, "Datum"), "tokyo");
            // The service is asked where the window's conversion comes back to the position.
            const float lat = std::stof(Cell(shown, k, "Latitude used"));
            const float lon = std::stof(Cell(shown, k, "Longitude used"));
            TolveraUnit::TLatLon back{};
            ASSERT_TRUE(TolveraUnit::TryWgsToTokyo({lat, lon}, back, nullptr));
            // Floats near 35 lie about 0.000004 apart, so this allows two steps of rounding.
            EXPECT_NEAR(back.Lat, positions[k][0], 1e-5);
            // Floats near 139 lie about 0.000015 apart, so the wider tolerance allows one step;
            // the tolerance used for the latitude would demand an exact match.
            EXPECT_NEAR(back.Lon, positions[k][1], 2e-5);
        }
        // Latitude 35.6862755 times 1.5 is 53.529, which gives 53, then 4 (0.529 times 8), then 2
        // (0.235 times 10). Longitude 139.694901 less 100 gives 39, then 5, then 5. The
        // remainders, 0.35 and 0.59, fall in the southern and eastern halves, whose digit is 2.
        // Together they make 5339, 45, 25 and 2.
        EXPECT_EQ(Cell(shown, 0, "Mesh code"), "533945252"); // the main window's example
        // The sites are drawn and exported at the WGS 84 positions used.
        const QJsonArray features =
            QJsonDocument::fromJson(ListWindow::GeoJsonText(*shown.Document()))
                .object()[QStringLiteral("features")]
                .toArray();
        ASSERT_EQ(features.size(), 3);
        // GeoJSON puts the longitude first, so element 1 is the latitude and element 0 the
        // longitude.
        const QJsonArray at = features[0]
                                  .toObject()[QStringLiteral("geometry")]
                                  .toObject()[QStringLiteral("coordinates")]
                                  .toArray();
        EXPECT_EQ(static_cast<float>(at[1].toDouble()), std::stof(Cell(shown, 0, "Latitude used")));
        EXPECT_EQ(static_cast<float>(at[0].toDouble()),
                  std::stof(Cell(shown, 0, "Longitude used")));
    };
    check(window);
    // The answer is the file's: the next opening asks nothing.
    OpensWithoutAsking(path, check);
}

TEST_F(ListPlaces, AZoneNineListAsksItsZoneOnceAndGivesTheToolsPositions) {
    // The first three points lie within reach of the zone's origin; the last is 900 km east of it
    // and has to be refused.
    const QByteArray list = "点名,X,Y\nA,-7000.000,-30000.000\nB,-35000.123,-6000.5\n"
                            "C,50000,80000\n遠い,0,900000\n";
    const QString path = Write("plane.csv", list);
    bool asked = false;
    // Load itself opens the dialog and waits for it, so the answer has to be ready beforehand.
    ListFiles::AnswerNextDialog([&](QWidget* modal) {
        auto* dialog = qobject_cast<ListWindow::ColumnDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        asked = true;
        // The zones follow two other kinds in the box, the second being the Tokyo Datum, so zone n
        // is at 1 + n and zone IX at 10.
        dialog->KindBox()->setCurrentIndex(1 + 9); // zone IX
        // X is the northing in Japanese plane coordinates, so it takes the latitude's place and Y
        // the longitude's.
        dialog->LatitudeBox()->setCurrentIndex(1); // X
        dialog->LongitudeBox()->setCurrentIndex(2);
        dialog->accept();
    });
    ListWindow::Window window;
    QString error;
    ASSERT_TRUE(window.Load(path, error)) << error.toStdString();
    EXPECT_TRUE(asked); // no zone in the header: the window cannot tell
    EXPECT_EQ(window.Document()->ListLayout().Place, Sites::PlaceKind::Plane);

    // The tool on the same list with the same zone.
    const auto tool = ToolRows(path, {QStringLiteral("--plane"), QStringLiteral("IX")});
    // The refused point keeps its row in the tool's output, so row k there is row k in the window.
    ASSERT_EQ(tool.size(), 4u);
    const auto check = [&](ListWindow::Window& shown) {
        ExpectTheToolsPlaces(shown, tool);
        // Far outside zone IX: the reason, never a position.
        EXPECT_NE(Cell(shown, 3, "Status").find("zone IX"), std::string::npos)
            << Cell(shown, 3, "Status");
        EXPECT_EQ(Cell(shown, 3, "Mesh code"), "");
    };
    check(window);
    // Two empty codes would also compare equal, so one row is checked to have a code at all.
    EXPECT_FALSE(Cell(window, 0, "Mesh code").empty());
    OpensWithoutAsking(path, check);
}

} // namespace

namespace {

// Stops the first run between addresses and lets a second one finish. The requests are not cleared
// in between, so the final comparison covers both runs together.
TEST_F(ListPlaces, StoppedWhileAddressesAreAskedItResumesWithTheAddressesLeft) {
    const QString path =
        Write("addresses.csv", TestSupport::Cp932(QByteArray(TestSupport::AddressList)));
    ListWindow::FetchSettings settings = Fetch();
    settings.AddressGap = std::chrono::milliseconds(300); // time to see the progress and stop
    ListWindow::Window window;
    window.SetFetchSettings(settings);
    QString error;
    ASSERT_TRUE(window.Load(path, error)) << error.toStdString();
    window.show();
    window.FetchAction()->trigger();
    // The addresses first, with their own progress line.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.ProgressText()->text().startsWith(QStringLiteral("addresses")); },
        30000))
        << window.ProgressText()->text().toStdString();
    // Stopping only after a request has arrived makes sure that the run ends partway and not
    // before it began.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Search.RequestCount() >= 1; }, 30000));
    window.StopAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Fetching(); }, 60000));
    // Read once the fetch has ended, so a request still under way at the stop is counted.
    const std::size_t before = Search.RequestCount();
    EXPECT_LT(before, 5u);
    // The sixth row repeats the first row's address, so this fifth row holds the last distinct
    // one, which the stopped run must not have reached.
    EXPECT_EQ(Cell(window, 4, "Status").rfind("unanswered", 0), 0u) << Cell(window, 4, "Status");
    EXPECT_TRUE(window.Unsaved());

    window.FetchAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Fetching(); }, 60000));
    // Every address asked once over both runs, and every row as a single run leaves it.
    EXPECT_EQ(TestSupport::AskedAddresses(Search), TestSupport::AddressListQueries());
    const auto& expected = TestSupport::AddressListRows();
    for (int k = 0; k < 6; ++k) {
        const auto& row = expected[static_cast<std::size_t>(k)];
        EXPECT_EQ(Cell(window, k, "Match level"), row.Level) << k;
        EXPECT_NE(Cell(window, k, "Status").find(row.Error), std::string::npos) << k;
        EXPECT_EQ(Cell(window, k, "Mesh code").empty(), std::string_view(row.Status) != "ok") << k;
    }
}

} // namespace

namespace {

TEST_F(ListPlaces, ADatumColumnGivesEachRowItsDatumInTheWindowAsInTheTool) {
    // Survey coordinates in either datum: the tool's positions and codes, row by row.
    const QString plane = Write("datums.csv", "点名,系,X,Y,測地系\n"
                                              "新,9,-7000,-30000,世界測地系\n"
                                              "旧,9,-7000,-30000,日本測地系\n"
                                              "謎,9,-7000,-30000,NAD27\n");
    // No options are needed: the list's own columns give the zone and the datum. The window
    // likewise has no dialog answered for it here.
    const auto tool = ToolRows(plane, {});
    ASSERT_EQ(tool.size(), 3u);
    ListWindow::Window window;
    window.SetFetchSettings(Fetch());
    QString error;
    ASSERT_TRUE(window.Load(plane, error)) << error.toStdString();
    ExpectTheToolsPlaces(window, tool);
    // The same X and Y in the two datums are places hundreds of metres apart, enough here to fall
    // into different 500 m squares.
    EXPECT_NE(Cell(window, 0, "Mesh code"), Cell(window, 1, "Mesh code"));
    EXPECT_NE(Cell(window, 2, "Status").find("NAD27"), std::string::npos);

    // An address has no datum: a row in the Tokyo Datum says why at once, and is never asked.
    const QString addresses = Write("address-datums.csv", "No,住所,測地系\n"
                                                          "1,東京都港区芝公園4-2-8,日本測地系\n"
                                                          "2,東京都港区芝公園4-2-8,世界測地系\n");
    ListWindow::Window list;
    list.SetFetchSettings(Fetch());
    ASSERT_TRUE(list.Load(addresses, error)) << error.toStdString();
    EXPECT_EQ(Cell(list, 0, "Status").rfind("error", 0), 0u) << Cell(list, 0, "Status");
    EXPECT_NE(Cell(list, 0, "Status").find("Tokyo Datum"), std::string::npos);
    EXPECT_EQ(Cell(list, 1, "Status").rfind("unanswered", 0), 0u) << Cell(list, 1, "Status");
    list.show();
    list.FetchAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.Fetching(); }, 60000));
    // Both rows hold the same address, so a single request doesn't show which row asked for it.
    // The mesh codes below do: only the second row gets one.
    EXPECT_EQ(TestSupport::AskedAddresses(Search),
              (std::vector<std::string>{"東京都港区芝公園4-2-8"}));
    EXPECT_EQ(Cell(list, 0, "Mesh code"), "");
    EXPECT_FALSE(Cell(list, 1, "Mesh code").empty());
}

} // namespace

namespace {

// The refusal is tried first because agreeing gives up the very results the question is about, and
// the second round needs them still unsaved.
TEST_F(ListPlaces, ReadingAListAnotherWayAsksBeforeItsUnsavedResultsGo) {
    const QString path = Write("tokyo-results.csv", "名称,緯度,経度\n都庁,35.6862755,139.694901\n");
    ListWindow::Window window;
    window.SetFetchSettings(Fetch());
    QString error;
    ASSERT_TRUE(window.Load(path, error)) << error.toStdString();
    window.show();
    window.FetchAction()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Fetching(); }, 60000));
    // The question depends on there being unsaved results, so without them neither round would
    // test anything.
    ASSERT_TRUE(window.Unsaved());
    const std::string code = Cell(window, 0, "Mesh code");
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn);
        // The dialog says Tokyo Datum; then the question about the results is answered.
        bool questioned = false;
        ListFiles::AnswerNextDialog([&](QWidget* modal) {
            auto* dialog = qobject_cast<ListWindow::ColumnDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->KindBox()->setCurrentIndex(1);
            dialog->accept();
            // The question opens only after the column dialog has been accepted, while trigger is
            // still running. A timer that looks every 20 ms is therefore started from within the
            // first answer, to catch the second dialog.
            auto* timer = new QTimer(&window);
            timer->setInterval(20);
            // The timer pointer is captured by value, because the local variable is gone by the
            // first timeout. The rest is captured by reference and lives until the round ends.
            QObject::connect(timer, &QTimer::timeout, [&, timer] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box)
                    return;
                // Stopped before the click, so it cannot fire again and press a button on a later
                // box.
                timer->stop();
                questioned = true;
                box->button(goOn ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            timer->start();
        });
        // Returns only when both dialogs have been answered, so the flag can be checked straight
        // after it.
        window.ColumnsAction()->trigger();
        EXPECT_TRUE(questioned);
        if (!goOn) {
            EXPECT_EQ(Cell(window, 0, "Mesh code"), code); // read as before, results kept
            EXPECT_TRUE(window.Unsaved());
        } else {
            // The code that the same coordinates get in the Tokyo Datum test above, which shows
            // that the list was read anew.
            EXPECT_EQ(Cell(window, 0, "Mesh code"), "533945252");
            EXPECT_EQ(Cell(window, 0, "Datum"), "tokyo");
        }
    }
}

} // namespace
