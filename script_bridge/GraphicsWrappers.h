/*
 * Lets script inspect pictures and the graphics they hold. A picture hands out its content as an
 * object, which the class map then wraps by its actual class, so a bitmap offers more than a
 * general graphic. None of the properties has a setter, though reading some of them can change the
 * picture.
 */
#pragma once
// Wrappers of pictures and their graphics.

#include "script_bridge/ObjectWrapper.h"
#include "toolkit/Graphics.h"

namespace Automation {

// TIcon has no registration of its own in InitializeUnit, so an icon gets the wrapper of its
// nearest registered ancestor.
class TPictureWrapper : public TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(TBitmap* Bitmap READ Bitmap)
    Q_PROPERTY(TGraphic* Graphic READ Graphic)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(TIcon* Icon READ Icon)
    Q_PROPERTY(int Width READ Width)
public:
    using TObjectWrapper::TObjectWrapper;
    // Replaces content of another kind with an empty bitmap, as the picture does.
    TBitmap* Bitmap() const { return Wrapped<TPicture>()->Bitmap(); }
    // Declared as the base class, but a bitmap returned here still gets TBitmapWrapper.
    TGraphic* Graphic() const { return Wrapped<TPicture>()->Graphic(); }
    int Height() const { return Wrapped<TPicture>()->Height(); }
    // Replaces content of another kind with an empty icon, as the picture does.
    TIcon* Icon() const { return Wrapped<TPicture>()->Icon(); }
    int Width() const { return Wrapped<TPicture>()->Width(); }
};

class TGraphicWrapper : public TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(bool Modified READ Modified)
    Q_PROPERTY(bool Transparent READ Transparent)
    Q_PROPERTY(int Width READ Width)
public:
    using TObjectWrapper::TObjectWrapper;
    int Height() const { return Wrapped<TGraphic>()->Height(); }
    bool Modified() const { return Wrapped<TGraphic>()->Modified(); }
    bool Transparent() const { return Wrapped<TGraphic>()->Transparent(); }
    int Width() const { return Wrapped<TGraphic>()->Width(); }
};

// Height and Width are declared again without new getters; their READ names resolve to the
// inherited functions, which read through TGraphic.
class TBitmapWrapper : public TGraphicWrapper {
    Q_OBJECT
    Q_PROPERTY(TBitmapHandleType HandleType READ HandleType)
    Q_PROPERTY(int Height READ Height)
    Q_PROPERTY(bool Monochrome READ Monochrome)
    Q_PROPERTY(int TransparentColor READ TransparentColor)
    Q_PROPERTY(int Width READ Width)
public:
    using TGraphicWrapper::TGraphicWrapper;
    TBitmapHandleType HandleType() const { return Wrapped<TBitmap>()->HandleType(); }
    bool Monochrome() const { return Wrapped<TBitmap>()->Monochrome(); }
    // The colour reaches script as a plain integer, exactly as the bitmap reports it.
    int TransparentColor() const { return Wrapped<TBitmap>()->TransparentColor(); }
};

} // namespace Automation
