#include "app/AppIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace TolveraUnit {

// Drawn rather than shipped as a file: layered ground under a site marker, designed on a 48 x 48
// grid and scaled as a drawing, so small and large sizes stay sharp.
QImage ApplicationIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 48.0, size / 48.0);
    const QColor layers[] = {QColor(0x8d, 0x6e, 0x4c), QColor(0xb5, 0x93, 0x67),
                             QColor(0xd9, 0xc0, 0x8c)};
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        const qreal top = 30 + i * 6;
        wave.moveTo(2, top);
        wave.cubicTo(14, top - 4, 30, top + 4, 46, top - 1);
        wave.lineTo(46, 46);
        wave.lineTo(2, 46);
        wave.closeSubpath();
        p.fillPath(wave, layers[2 - i]);
    }
    QPainterPath pin;
    pin.moveTo(24, 34);
    pin.cubicTo(14, 22, 14, 18, 14, 14);
    pin.arcTo(14, 4, 20, 20, 180, -180);
    pin.cubicTo(34, 18, 34, 22, 24, 34);
    p.fillPath(pin, QColor(0xc6, 0x28, 0x28));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(24, 14), 4, 4);
    p.end();
    return image;
}

} // namespace TolveraUnit
