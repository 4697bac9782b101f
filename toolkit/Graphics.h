#pragma once
// Fonts and pictures: TFont over QFont; TGraphic, the common shape of images, with TBitmap over
// QImage and TIcon over QIcon; TPicture holding one graphic of either kind.

#include "rtl/Classes.h"

#include <QFont>
#include <QIcon>
#include <QImage>
#include <memory>

class TFont : public TObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(bool Bold READ Bold WRITE SetBold)
public:
    TFont() = default;
    explicit TFont(const QFont& font) : FFont(font) {}

    QString Name() const { return FFont.family(); }
    void SetName(const QString& v) { FFont.setFamily(v); }
    // In points.
    int Size() const { return FFont.pointSize(); }
    void SetSize(int v);
    bool Bold() const { return FFont.bold(); }
    void SetBold(bool v) { FFont.setBold(v); }

    const QFont& Font() const { return FFont; }
    void Assign(const QFont& font) { FFont = font; }

private:
    QFont FFont;
};

class TGraphic : public TObject {
    Q_OBJECT
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const = 0;
    // Set by every change of the image.
    bool Modified() const { return FModified; }
    void SetModified(bool v) { FModified = v; }
    virtual bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);

protected:
    TGraphic() = default;
    void Changed() { FModified = true; }

private:
    bool FModified = false;
    bool FTransparent = false;
};

// How a bitmap's pixels are held: device-independent (the default) or in the device's format.
// Qt holds a bitmap's pixels one way whatever this says; it is remembered and reported only.
enum TBitmapHandleType : int { bmDIB, bmDDB };

class TBitmap : public TGraphic {
    Q_OBJECT
public:
    TBitmap() = default;

    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }
    bool Empty() const override { return FImage.isNull(); }
    void SetSize(int AWidth, int AHeight);

    TBitmapHandleType HandleType() const { return FHandleType; }
    void SetHandleType(TBitmapHandleType v) { FHandleType = v; }
    // One bit per pixel.
    bool Monochrome() const { return FImage.format() == QImage::Format_Mono; }
    void SetMonochrome(bool v);
    // The colour drawn as transparent, as a 0x00BBGGRR value: the one set, else the bottom-left
    // pixel's; clDefault (0x20000000) for an empty bitmap.
    int TransparentColor() const;
    void SetTransparentColor(int v) { FTransparentColor = v; }

    const QImage& Image() const { return FImage; }
    void Assign(const QImage& image);

private:
    QImage FImage;
    TBitmapHandleType FHandleType = bmDIB;
    int FTransparentColor = -1;
};

class TIcon : public TGraphic {
    Q_OBJECT
public:
    TIcon() = default;

    int Width() const override { return FSize.width(); }
    int Height() const override { return FSize.height(); }
    bool Empty() const override { return FIcon.isNull(); }
    // Icons are always drawn with their mask.
    bool Transparent() const override { return true; }

    const QIcon& Icon() const { return FIcon; }
    // The icon and the size it is drawn at.
    void Assign(const QIcon& icon, const QSize& size);

private:
    QIcon FIcon;
    QSize FSize{0, 0};
};

class TPicture : public TObject {
    Q_OBJECT
public:
    TPicture();
    ~TPicture() override;

    // The current graphic, or nullptr for an empty picture.
    TGraphic* Graphic() const { return FGraphic.get(); }
    // The content as a bitmap: content of another kind is replaced by an empty bitmap first.
    TBitmap* Bitmap();
    // The content as an icon: content of another kind is replaced by an empty icon first.
    TIcon* Icon();
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

private:
    template <typename T> T* As();
    std::unique_ptr<TGraphic> FGraphic;
};
