#pragma once
// A map tile server for tests, on the fake hazard service: "/tiles/{z}/{x}/{y}.png" answered
// with a generated 256 x 256 PNG whose pattern (pale checks and a grey grid, never red, blue or
// black) shows which tile it is. The service records every request, so a test counts them.
//
//     TestSupport::FakeHazardService tiles;
//     tiles.SetHandler(TestSupport::PatternTiles());
//     settings.SetValue("map/tileUrl", TestSupport::TileTemplate(tiles));

#include "tests/support/FakeHazardService.h"

#include <QByteArray>
#include <QString>

namespace TestSupport {

// The tile's PNG.
QByteArray PatternTile(int zoom, int x, int y);

// Answers tile requests with PatternTile; any other request goes to `others` (404 without one).
FakeHazardService::Handler PatternTiles(FakeHazardService::Handler others = {});

// "http://127.0.0.1:PORT/tiles/{z}/{x}/{y}.png"
QString TileTemplate(const FakeHazardService& server);

// True for the request of a tile.
bool IsTileRequest(const RecordedRequest& request);

} // namespace TestSupport
