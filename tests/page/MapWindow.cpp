/*
 * Runs page tests in the real main window against a fake service on this machine, and gives them
 * helpers to click the map, move it and read the site panel. RunTests builds everything in a fixed
 * order and keeps pointers to the service and the answering object, which the accessors hand out,
 * so the helpers work only while it runs. A click travels through the page to the fake's handler,
 * and its outcome is read back by evaluating script in the page. The ready-made replies serve as
 * handlers or as parts of a test's own.
 */
#include "tests/page/MapWindow.h"

#include "app/TolveraUnit.h"
#include "browser/ProgramScheme.h"
#include "mesh/MeshTable.h"
#include "rtl/Dialogs.h"
#include "script_bridge/Automation.h"
#include "tests/browser/BrowserHarness.h"
#include "tests/mesh/TestTables.h"
#include "tests/support/GeoJsonReplies.h"
#include "tests/support/TempSettings.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace MapWindow {

namespace {

// Points at a local of RunTests, set before the window exists and cleared after the last test.
TestSupport::FakeHazardService* gService = nullptr;
// Not owned: the factory in RunTests gives the object away and keeps only this address, so it is
// null until the factory has run.
TolveraUnit::TSiteAnswers* gSiteAnswers = nullptr;
std::string gTilePng;

} // namespace

TestSupport::FakeHazardService& Service() {
    return *gService;
}

TolveraUnit::TSiteAnswers& SiteAnswers() {
    return *gSiteAnswers;
}

TolveraUnit::TWebBrowser& Browser() {
    return *TolveraUnit::Form1->WebBrowser1;
}

// Carries no cross-origin header, unlike the JSON replies: an image can be shown from another
// origin without one.
TestSupport::FakeReply Png() {
    TestSupport::FakeReply reply;
    reply.body = gTilePng;
    reply.headers = {{"Content-Type", "image/png"}};
    return reply;
}

// The page comes from another origin than the service, so its scripts may read the body only with
// the Access-Control-Allow-Origin header.
TestSupport::FakeReply Json(std::string body) {
    TestSupport::FakeReply reply;
    reply.body = std::move(body);
    reply.headers = {{"Content-Type", "application/json; charset=utf-8"},
                     {"Access-Control-Allow-Origin", "*"}};
    return reply;
}

// The cell is built around the position asked for, since the page does not show a cell that lies
// elsewhere. The values are fractions the panel shows as percentages: 0.2634 reads 26.3%.
TestSupport::FakeReply GoodHazard(double lat, double lon) {
    return Json(TestSupport::MeshInfoGeoJson({{"T30_I45_PS", "0.9876"},
                                              {"T30_I50_PS", "0.7012"},
                                              {"T30_I55_PS", "0.2634"},
                                              {"T30_I60_PS", "0.0449"}},
                                             TestSupport::QuarterCellAt(lat, lon)));
}

// A handler with a good answer for each kind of request it knows. Tiles and the two GML replies do
// not depend on the position and are matched first; the rest need one, and a target without it
// gets a 404.
TestSupport::FakeReply EverySiteValue(const TestSupport::RecordedRequest& request) {
    using TestSupport::FakeReply;
    const std::string& target = request.target;
    auto starts = [&target](const char* prefix) { return target.rfind(prefix, 0) == 0; };
    if (starts("/xyz/"))
        return Png();
    if (starts("/map/api/sstrct/V1/meshinfo.gml"))
        return FakeReply::Ok(TestSupport::MeshInfoBody("1.21"));
    if (starts("/map/api/sstrct/V2/meshinfo.gml"))
        return FakeReply::Ok(TestSupport::MeshInfoBody("1.35"));
    double lat = 0, lon = 0;
    if (!TestSupport::PositionOf(target, lat, lon))
        return FakeReply::Status(404, "Not Found");
    if (starts("/map/api/sstrct/V4/meshinfo.geojson"))
        return Json(TestSupport::MeshInfoGeoJson(
            {{"ARV", "1.23"}, {"AVS", "345"}, {"JCODE", "13"}, {"JNAME", "ローム台地"}},
            TestSupport::QuarterCellAt(lat, lon)));
    if (starts("/map/api/pshm/Y2024/AVR/TTL_MTTL/meshinfo.geojson"))
        return GoodHazard(lat, lon);
    return FakeReply::Status(404, "Not Found");
}

// Call this before the action that opens the dialog. A modal dialog blocks its caller, but the
// timer still fires inside the dialog's own event loop and fills it in there. The string behind
// proposed is written at that later time, so it must still exist then.
void AnswerSaveDialog(const QString& path, QString* proposed) {
    QTimer::singleShot(0, [path, proposed] {
        (void)QTest::qWaitFor(
            [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
            10000);
        // The wait's result is dropped, so the dialog is looked up again; if none came within 10
        // seconds, proposed is left untouched.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (proposed)
            *proposed = name ? name->text() : QString();
        if (name)
            name->setText(path);
        // QFileDialog::accept is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

std::vector<std::string> TargetsStartingWith(const std::string& prefix) {
    std::vector<std::string> targets;
    for (const TestSupport::RecordedRequest& r : gService->Requests())
        if (r.target.rfind(prefix, 0) == 0)
            targets.push_back(r.target);
    return targets;
}

// The web view passes input to an inner widget, its focus proxy; mouse events sent to the view
// itself would not reach the page.
QWidget* Surface() {
    return Browser().View()->focusProxy();
}

void ClickMap(QPoint at) {
    QTest::mouseMove(Surface(), at);
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, at);
}

// The position is cleared first, so that a non-null one can only come from this click. Otherwise
// the previous site, already settled, would satisfy the wait at once. Returns false when the wait
// times out.
bool ClickMapAndWait(QPoint at) {
    using namespace BrowserHarness;
    Eval(Browser(), "tolveraSite.position = null; true");
    ClickMap(at);
    return WaitUntil(
        [] { return Eval(Browser(), "tolveraSite.position !== null").toBool() && PanelSettled(); });
}

// Clicks the layer's box, so a second call with the same label undoes the first. The label must
// equal the trimmed text and goes into a quoted script string, so it may hold no double quote or
// backslash.
void ToggleLayer(const QString& label) {
    BrowserHarness::Eval(Browser(), QStringLiteral(R"((() => {
        for (const l of document.querySelectorAll(".leaflet-control-layers label"))
            if (l.textContent.trim() === "%1") { l.querySelector("input").click(); return true; }
        return false;
    })())")
                                        .arg(label));
}

// Without animation the new view holds as soon as the call returns, so a following click meets the
// intended position.
void SetView(double lat, double lon, int zoom) {
    BrowserHarness::Eval(Browser(),
                         QStringLiteral("tolveraMap.setView([%1, %2], %3, {animate: false}); true")
                             .arg(lat, 0, 'f', 6)
                             .arg(lon, 0, 'f', 6)
                             .arg(zoom));
}

// Flattens the panel into one object: value cells under their own key, curve entries under
// "curve:" and reasons under "reason:". A tooltip is appended after " | ", so a dash with a reason
// reads "— | reason", and a hidden reason reads as empty. The script returns JSON text, which is
// parsed here.
QJsonObject Panel() {
    const QString json = BrowserHarness::Eval(Browser(), R"((() => {
        const out = {};
        document.querySelectorAll(".tolvera-site td[data-key]").forEach(td => {
            out[td.dataset.key] = td.textContent + (td.title ? " | " + td.title : "");
        });
        document.querySelectorAll(".tolvera-curve-entry").forEach(item => {
            out["curve:" + item.dataset.period] =
                item.textContent + (item.title ? " | " + item.title : "");
        });
        document.querySelectorAll(".tolvera-site-reason").forEach(td => {
            out["reason:" + td.dataset.group] = td.hidden ? "" : td.textContent;
        });
        return JSON.stringify(out);
    })())")
                             .toString();
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// An entry still waiting for its reply starts with "…". An empty panel counts as unsettled, since
// the page has not filled it yet.
bool PanelSettled() {
    const QJsonObject panel = Panel();
    if (panel.isEmpty())
        return false;
    for (const QJsonValue& v : panel)
        if (v.toString().startsWith(QStringLiteral("…")))
            return false;
    return true;
}

int RunTests(int argc, char** argv, TestSupport::FakeHazardService::Handler answer) {
    // Qt wants custom schemes registered, and shared OpenGL contexts requested, before the
    // application object exists, so both come first.
    TolveraUnit::RegisterProgramScheme([] {
        auto answers = std::make_unique<TolveraUnit::TSiteAnswers>();
        // The address is taken before the return hands ownership over.
        gSiteAnswers = answers.get();
        return answers;
    });
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApplication(argc, argv);
    testing::InitGoogleTest(&argc, argv);

    // One plain tile, encoded once, answers each tile request; it is ready before the service gets
    // its handler.
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0xe8, 0xe4, 0xd8));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    tile.save(&png, "PNG");
    gTilePng = png.data().toStdString();

    // Declared before the application and so destroyed after it, which keeps the service up while
    // the window closes.
    TestSupport::FakeHazardService service;
    gService = &service;
    service.SetHandler(std::move(answer));
    const QString base = QString::fromStdString(service.BaseUrl());
    TestSupport::TempSettings settings(base);
    // The page fills in the braces itself; the /xyz/ and /search prefixes are what the handlers
    // match on.
    settings.SetValue(QStringLiteral("map/tileUrl"), base + "/xyz/std/{z}/{x}/{y}.png");
    settings.SetValue(QStringLiteral("map/addressSearchUrl"), base + "/search?q=");

    // The page as the build ships it, and a table, beside a program path of the test's own.
    QTemporaryDir folder;
    const QDir built(QStringLiteral(TOLVERA_PAGE_DIR));
    QDir(folder.path()).mkpath(QStringLiteral("images"));
    for (const QString& name : built.entryList({"*.html", "*.js", "*.css"}, QDir::Files))
        QFile::copy(built.filePath(name), folder.filePath(name));
    for (const QString& name : QDir(built.filePath("images")).entryList(QDir::Files))
        QFile::copy(built.filePath("images/" + name), folder.filePath("images/" + name));
    if (!TestTables::WriteTable(folder.filePath("500Mesh.dat"), TolveraUnit::FullTableSize, {})) {
        fprintf(stderr, "cannot make the table\n");
        return 1;
    }

    TApplication application;
    // Nobody is there to close a message box, so messages are swallowed instead of blocking the
    // run.
    Dialogs::SetMessagePresenter([](const TMessageRequest&) {});
    Automation::InitializeUnit();
    Application->SetTitle(QStringLiteral("地盤増幅率の検索"));
    // Set before the form is created, so files looked up beside the program are found in the
    // temporary folder.
    Application->SetExeNameForTesting(folder.filePath(QStringLiteral("Tolvera")));
    Application->CreateForm(TolveraUnit::Form1);
    TolveraUnit::Form1->Show();
    // The engine has to be running before script can be evaluated, hence two waits in this order.
    // The page gets up to 30 seconds to create its map; failing either, no test runs and the
    // result is 1.
    if (!BrowserHarness::WaitUntil([] { return Browser().EngineStarted(); }) ||
        !BrowserHarness::WaitUntil(
            [] { return BrowserHarness::Eval(Browser(), "!!window.tolveraMap").toBool(); },
            30000)) {
        fprintf(stderr, "the map page did not load\n");
        return 1;
    }
    const int failed = RUN_ALL_TESTS();
    // The service is destroyed on return, so the pointer is not left pointing at it.
    gService = nullptr;
    return failed;
}

} // namespace MapWindow
