#pragma once
// The real main window with the map page as the build ships it, against a fake hazard service on
// the loopback interface that also serves the tiles and the address search: what a test of the
// page in the program needs around it.
//
//     int main(int argc, char** argv) { return MapWindow::RunTests(argc, argv, Answer); }
//
// RunTests points the settings at the fake (tiles at /xyz/std/{z}/{x}/{y}.png, the address search
// at /search?q=), puts the page and an empty full-size table beside a program path of its own,
// shows the window, waits for the map and runs every test.

#include "browser/TolveraWebBrowser.h"
#include "site_panel/SiteAnswers.h"
#include "tests/support/FakeHazardService.h"

#include <QJsonObject>
#include <QPoint>
#include <QString>
#include <string>
#include <vector>

namespace MapWindow {

int RunTests(int argc, char** argv, TestSupport::FakeHazardService::Handler answer);

TestSupport::FakeHazardService& Service();
TolveraUnit::TWebBrowser& Browser();
// What answers the page's site questions (its limits on the service's requests).
TolveraUnit::TSiteAnswers& SiteAnswers();

// A plain 256 x 256 tile.
TestSupport::FakeReply Png();
// 200 with a JSON body that any page may read.
TestSupport::FakeReply Json(std::string body);
// The 2024 hazard's good reply at a position: 98.8 %, 70.1 %, 26.3 % and 4.5 % for intensity 5-,
// 5+, 6- and 6+, in the 250 m cell that holds the position.
TestSupport::FakeReply GoodHazard(double lat, double lon);
// Every value a site in Japan has: V1 1.21 and V2 1.35 (the window's GML replies), the 2020
// model's ARV 1.23, AVS30 345 and landform ローム台地, GoodHazard's probabilities, plain tiles;
// 404 for the rest (hazard curves: wrap it in FakeHazardService::WithHazardCurves).
TestSupport::FakeReply EverySiteValue(const TestSupport::RecordedRequest& request);
// Answers the save dialog once it shows, as a user types `path` over the name it proposes
// (kept in `proposed` when given) and presses Enter.
void AnswerSaveDialog(const QString& path, QString* proposed = nullptr);
// The targets the fake received that start with `prefix`, oldest first.
std::vector<std::string> TargetsStartingWith(const std::string& prefix);

// The widget that takes the view's mouse and keys.
QWidget* Surface();
// The user's click at a point of the map.
void ClickMap(QPoint at);
// A click that starts a lookup, and its answers shown; false when they did not come.
bool ClickMapAndWait(QPoint at);
// Clicks the layer control's entry with this label.
void ToggleLayer(const QString& label);
void SetView(double lat, double lon, int zoom);
// Every value cell of the site panel: its text, and after " | " its reason when it shows "—";
// "curve:PERIOD" each entry of the curves' legend the same way ("curve:" alone while they are
// asked for, or when none came); "reason:GROUP" the reason shown over a group, empty when none is.
QJsonObject Panel();
// The panel shows an answer (no "…") for every value.
bool PanelSettled();

} // namespace MapWindow
