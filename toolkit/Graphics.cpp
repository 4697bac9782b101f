/*
 * Implements the changes to fonts and images that need more than a plain store. Image changes pass
 * through Changed, which raises the modified flag, and a picture creates its bitmap or icon on
 * first request.
 */
#include "toolkit/Graphics.h"

void TFont::SetSize(int v) {
    if (v > 0)
        FFont.setPointSize(v);
}

void TGraphic::SetTransparent(bool v) {
    if (v != FTransparent) {
        FTransparent = v;
        Changed();
    }
}

void TBitmap::SetSize(int AWidth, int AHeight) {
    // An existing image keeps its pixel format, but its contents are dropped, not scaled.
    const QImage::Format format = FImage.isNull() ? QImage::Format_RGB32 : FImage.format();
    QImage image(qMax(0, AWidth), qMax(0, AHeight), format);
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(Qt::white);
    FImage = image;
    Changed();
}

void TBitmap::SetMonochrome(bool v) {
    if (v == Monochrome())
        return;
    if (FImage.isNull())
        FImage = QImage(0, 0, v ? QImage::Format_Mono : QImage::Format_RGB32);
    else
        FImage = FImage.convertToFormat(v ? QImage::Format_Mono : QImage::Format_RGB32);
    Changed();
}

int TBitmap::TransparentColor() const {
    constexpr int clDefault = 0x20000000;
    if (FTransparentColor >= 0)
        return FTransparentColor;
    if (FImage.isNull() || FImage.width() == 0 || FImage.height() == 0)
        return clDefault;
    const QRgb pixel = FImage.pixel(0, FImage.height() - 1);
    // Red goes in the low byte: red 255, green 128, blue 0 gives 0x80FF.
    return qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16);
}

void TBitmap::Assign(const QImage& image) {
    FImage = image;
    Changed();
}

void TIcon::Assign(const QIcon& icon, const QSize& size) {
    FIcon = icon;
    // Negative sides become 0, so (-1, 16) is stored as (0, 16).
    FSize = icon.isNull() ? QSize(0, 0) : size.expandedTo(QSize(0, 0));
    Changed();
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

template <typename T> T* TPicture::As() {
    if (auto* same = qobject_cast<T*>(FGraphic.get()))
        return same;
    // Destroys the graphic of the other kind, so pointers to it obtained earlier must not be used
    // afterwards.
    FGraphic = std::make_unique<T>();
    return static_cast<T*>(FGraphic.get());
}

TBitmap* TPicture::Bitmap() {
    return As<TBitmap>();
}
TIcon* TPicture::Icon() {
    return As<TIcon>();
}
