#pragma once
// Visual components: TControl drives one Qt widget; TWinControl is a control with a window of
// its own that can hold child controls.
//
// Geometry is in pixels at 96 dpi relative to the parent's client area, as a designer stores it;
// Qt's logical pixels are those pixels, and Qt scales them by the screen's device pixel ratio.
// The owner (who destroys a component) and the parent (where it is drawn) are separate.

#include "rtl/Classes.h"

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class TWinControl;

// Where a control sits in its parent when the parent's client area changes.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TControl : public TComponent {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(TWinControl* Parent READ Parent)
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // The Qt widget this control drives; nullptr once Qt has destroyed it.
    QWidget* Widget() const { return FWidget.data(); }
    // The control that drives a widget, or nullptr for a widget of no control.
    static TControl* FromWidget(const QWidget* widget);

    int Left() const { return FBounds.left(); }
    int Top() const { return FBounds.top(); }
    int Width() const { return FBounds.width(); }
    int Height() const { return FBounds.height(); }
    void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
    void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
    void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
    void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    QRect BoundsRect() const { return FBounds; }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);

    // Caption and Text are one text, as in the classic toolkit.
    QString Caption() const { return GetText(); }
    void SetCaption(const QString& v) { SetText(v); }
    QString Text() const { return GetText(); }
    void SetText(const QString& v) { SetTextValue(v); }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool Visible() const { return FVisible; }
    // A top-level control (a form) shows or hides its window.
    virtual void SetVisible(bool v);
    QString Hint() const { return FHint; }
    void SetHint(const QString& v);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool v);

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    // Key focus order among the parent's windowed controls; -1 for controls that take no focus.
    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int order) { FTabOrder = order; }

protected:
    // Subclasses create their widget in their constructor and hand it over here.
    void SetWidget(QWidget* widget);
    // Watches the widget for being shown.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The widget has just been shown on screen (with its window, or inside one).
    virtual void WidgetShown() {}
    virtual QString GetText() const { return FText; }
    virtual void SetTextValue(const QString& v) { FText = v; }
    // Applies bounds to the widget, in the parent widget's coordinates.
    virtual void UpdateWidgetGeometry();

private:
    friend class TWinControl;
    void ApplyTooltip();

    QPointer<QWidget> FWidget;
    TWinControl* FParent = nullptr;
    QRect FBounds;
    TAlign FAlign = TAlign::alNone;
    QString FText;
    QString FHint;
    bool FEnabled = true;
    bool FVisible = true;
    bool FShowHint = false;
    int FTabOrder = -1;
};

class TWinControl : public TControl {
    Q_OBJECT
    Q_PROPERTY(int ControlCount READ ControlCount)
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    // Raises EListError outside the list.
    TControl* Controls(int index) const;
    Q_INVOKABLE TControl* GetControl(int Index) const { return Controls(Index); }

    // The window handle; created on demand.
    qulonglong Handle();
    // Whether the control's window exists: it has been shown (with a shown parent) or its
    // handle has been asked for, and it has not left its parent since. Qt creates native
    // windows lazily and for siblings at once, so this is the control's own record, not Qt's.
    bool HandleAllocated() const { return FHandleAllocated; }
    void HandleNeeded() { Handle(); }

    // A direct child control whose bounds contain the point (client coordinates), searching the
    // topmost (last) first; with AllowWinControls false, windowed children are skipped.
    TControl* ControlAtPos(const QPoint& pos, bool AllowDisabled, bool AllowWinControls = false,
                           bool AllLevels = false) const;

    // Where children are placed: the widget that holds them, and the offset of the client area.
    virtual QWidget* ClientWidget() const { return Widget(); }
    virtual QPoint ClientOrigin() const { return {0, 0}; }
    virtual QSize ClientSize() const { return {Width(), Height()}; }

    // Lays out the children that have an alignment.
    void AlignControls();
    // Focus order: this control's windowed children by TabOrder, depth first.
    QList<QWidget*> TabChain() const;
    // The widget that takes the key focus for this control (the edit of a labelled edit...).
    virtual QWidget* FocusWidget() const { return Widget(); }

protected:
    void WidgetShown() override { FHandleAllocated = true; }

private:
    friend class TControl;
    // Taken out of its parent: the window goes, with those of the windowed controls inside.
    void WindowDestroyed();
    QList<TControl*> FControls;
    bool FHandleAllocated = false;
};
