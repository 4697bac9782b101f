/*
 * Paints the tiles a view covers into one bitmap and encodes it. ComposeMap builds each tile's
 * address with TileAddress, asks the store for it, and either draws the picture, hatches the
 * square or leaves the background, counting as it goes. The caller learns from those counts and
 * the first reason what the map lacks.
 */
#include "report/MapImage.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace Report {

namespace {

// Good enough for a printed map's lines and lettering, small enough for a page's share.
constexpr int JpegQuality = 80;

// The solid fill comes first because the pattern brush leaves the gaps between its lines
// unpainted.
void Hatch(QPainter& painter, const QRectF& area) {
    painter.fillRect(area, QColor(0xd8, 0xd8, 0xd8));
    painter.fillRect(area, QBrush(QColor(0xa8, 0xa8, 0xa8), Qt::BDiagPattern));
}

} // namespace

std::string TileAddress(const QString& urlTemplate, const TTileKey& tile) {
    QString url = urlTemplate;
    url.replace(QLatin1String("{z}"), QString::number(tile.Zoom))
        .replace(QLatin1String("{x}"), QString::number(tile.X))
        .replace(QLatin1String("{y}"), QString::number(tile.Y));
    return url.toStdString();
}

TComposedMap ComposeMap(const TMapView& view, const TTileStore& store, const QString& urlTemplate) {
    TComposedMap composed;
    QImage image(view.ImageWidth, view.ImageHeight, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf4, 0xf0));
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Points are translated first, then scaled, so tiles can be drawn in world pixels: 256 px
        // from the paper's left edge lands at 128 when 1200 px shrink to 600.
        painter.scale(view.ImageWidth / view.WidthPx, view.ImageHeight / view.HeightPx);
        painter.translate(-view.TopLeft);
        for (const TTileKey& key : view.Tiles()) {
            const QRectF area(key.X * TilePixels, key.Y * TilePixels, TilePixels, TilePixels);
            const TTile tile = store.Tile(TileAddress(urlTemplate, key));
            QImage picture;
            // Bytes that do not decode count as lacking too; an Empty tile just shows the
            // background.
            if (tile.State == TileState::Image && picture.loadFromData(tile.Bytes)) {
                painter.drawImage(area, picture);
                ++composed.Drawn;
            } else if (tile.State != TileState::Empty) {
                Hatch(painter, area);
                if (composed.Lacking++ == 0)
                    composed.Reason = tile.Reason;
            }
        }
    }
    QBuffer buffer(&composed.Jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", JpegQuality);
    return composed;
}

} // namespace Report
