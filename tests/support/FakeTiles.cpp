/*
 * Serves generated map tiles through the fake service's handler hook. The handler parses zoom, x
 * and y out of the request target, draws that tile in memory and replies with its PNG bytes; other
 * requests go to the fallback handler or get a 404. Nothing is cached, so a tile is drawn anew for
 * each request.
 */
#include "tests/support/FakeTiles.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace TestSupport {

QByteArray PatternTile(int zoom, int x, int y) {
    QImage image(256, 256, QImage::Format_RGB32);
    image.fill((x + y) % 2 == 0 ? QColor(236, 232, 210) : QColor(214, 230, 236));
    {
        // The inner block ends the painter before the image is saved below.
        QPainter painter(&image);
        painter.setPen(QColor(160, 160, 160));
        for (int line = 0; line < 256; line += 64) {
            painter.drawLine(line, 0, line, 255);
            painter.drawLine(0, line, 255, line);
        }
        // Each tile a little different, so that no two tiles are the same image.
        painter.fillRect((zoom * 7 + x) % 200 + 20, (zoom * 13 + y) % 200 + 20, 12, 12,
                         QColor(190, 200, 170));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

bool IsTileRequest(const RecordedRequest& request) {
    return request.target.rfind("/tiles/", 0) == 0;
}

FakeHazardService::Handler PatternTiles(FakeHazardService::Handler others) {
    return [others](const RecordedRequest& request) {
        int zoom = 0, x = 0, y = 0;
        char end = 0;
        // A literal after the last conversion would not show in sscanf's count, so the final g is
        // read as a character: "/tiles/5/9/12.png" gives 5, 9, 12 and 'g', four conversions.
        if (IsTileRequest(request) &&
            std::sscanf(request.target.c_str(), "/tiles/%d/%d/%d.pn%c", &zoom, &x, &y, &end) == 4 &&
            end == 'g') {
            const QByteArray png = PatternTile(zoom, x, y);
            return FakeReply::Ok(png.toStdString()).WithHeader("Content-Type", "image/png");
        }
        return others ? others(request) : FakeReply::Status(404, "Not Found");
    };
}

QString TileTemplate(const FakeHazardService& server) {
    return QString::fromStdString(server.BaseUrl()) + QStringLiteral("/tiles/{z}/{x}/{y}.png");
}

} // namespace TestSupport
