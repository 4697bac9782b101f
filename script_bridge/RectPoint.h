#pragma once
// Rectangles and points as script values: each is a new object per result, owned by whoever
// received it; for script that is the wrapper made for it, which destroys it with itself.
// C++ callers get them as std::unique_ptr; a script member (a Q_PROPERTY or Q_INVOKABLE) can
// hand back only a plain pointer, which the bridge wraps, and so owns, at once.

#include "script_bridge/ObjectWrapper.h"

#include <QPoint>
#include <QRect>
#include <memory>

namespace Automation {

class TPointClass : public TObject {
    Q_OBJECT
    Q_PROPERTY(int X READ X WRITE SetX)
    Q_PROPERTY(int Y READ Y WRITE SetY)
public:
    explicit TPointClass(const QPoint& APoint) : FPoint(APoint) {}

    int X() const { return FPoint.x(); }
    void SetX(int v) { FPoint.setX(v); }
    int Y() const { return FPoint.y(); }
    void SetY(int v) { FPoint.setY(v); }

private:
    QPoint FPoint;
};

// Left, Top, Right, Bottom, with Right and Bottom just outside the area, as the toolkit's
// rectangles have them.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    static TRect FromQRect(const QRect& r);
};

class TRectClass : public TObject {
    Q_OBJECT
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Right READ Right WRITE SetRight)
    Q_PROPERTY(int Bottom READ Bottom WRITE SetBottom)
    Q_PROPERTY(Automation::TPointClass* TopLeft READ TopLeftForScript)
    Q_PROPERTY(Automation::TPointClass* BottomRight READ BottomRightForScript)
public:
    explicit TRectClass(const TRect& ARect) : FRect(ARect) {}
    explicit TRectClass(const QRect& ARect) : FRect(TRect::FromQRect(ARect)) {}

    int Top() const { return FRect.Top; }
    void SetTop(int v) { FRect.Top = v; }
    int Left() const { return FRect.Left; }
    void SetLeft(int v) { FRect.Left = v; }
    int Right() const { return FRect.Right; }
    void SetRight(int v) { FRect.Right = v; }
    int Bottom() const { return FRect.Bottom; }
    void SetBottom(int v) { FRect.Bottom = v; }
    // Each a new point.
    std::unique_ptr<TPointClass> TopLeft() const {
        return std::make_unique<TPointClass>(QPoint(FRect.Left, FRect.Top));
    }
    std::unique_ptr<TPointClass> BottomRight() const {
        return std::make_unique<TPointClass>(QPoint(FRect.Right, FRect.Bottom));
    }

private:
    TPointClass* TopLeftForScript() const { return TopLeft().release(); }
    TPointClass* BottomRightForScript() const { return BottomRight().release(); }

    TRect FRect;
};

// Serves both value classes and, alone among wrappers, destroys what it wraps.
class TRectPointWrapper : public TObjectWrapper {
    Q_OBJECT
public:
    using TObjectWrapper::TObjectWrapper;
    ~TRectPointWrapper() override;
};

} // namespace Automation
