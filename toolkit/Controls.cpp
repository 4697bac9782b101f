/*
 * Links a control to its Qt widget by a dynamic property and an event filter, and keeps the
 * controls' own parent lists in step with Qt's widget tree. A change of bounds is stored first,
 * then moved to the widget in the parent's coordinates, and may then set off layout among the
 * siblings and inside the control. Child lists run in the order the controls were parented, and
 * that order decides layout, hit testing and ties in the tab order. Ownership plays no part here:
 * a dying parent only lets go of its children.
 */
#include "toolkit/Controls.h"

#include "rtl/SysUtils.h"

#include <QEvent>
#include <QVariant>
#include <algorithm>

namespace {
const char* const kControlProperty = "tolveraControl";
}

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    // For a windowed control, ~TWinControl has already run and moved the children's widgets out,
    // so deleting this widget does not take them along.
    if (FParent)
        FParent->FControls.removeOne(this);
    // The widget's children that belong to other controls are destroyed by their own owners;
    // the parent widget must not outlive the child's knowledge of it.
    if (FWidget) {
        // The filter and the back pointer go before the delete, so events sent during the widget's
        // destruction cannot reach a half-destroyed control.
        FWidget->removeEventFilter(this);
        FWidget->setProperty(kControlProperty, QVariant());
        delete FWidget.data();
    }
}

TControl* TControl::FromWidget(const QWidget* widget) {
    if (!widget)
        return nullptr;
    // A widget without the property yields an invalid variant, which becomes a null QObject and
    // then a null result.
    return qobject_cast<TControl*>(widget->property(kControlProperty).value<QObject*>());
}

void TControl::SetWidget(QWidget* widget) {
    FWidget = widget;
    widget->setProperty(kControlProperty, QVariant::fromValue<QObject*>(this));
    widget->setEnabled(FEnabled);
    widget->installEventFilter(this);
}

bool TControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FWidget && event->type() == QEvent::Show)
        WidgetShown();
    return TComponent::eventFilter(watched, event);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    FBounds = QRect(ALeft, ATop, std::max(0, AWidth), std::max(0, AHeight));
    UpdateWidgetGeometry();
    // An aligned control's size decides how much room its siblings get, so the whole parent is
    // laid out again.
    if (FParent && FAlign != TAlign::alNone)
        FParent->AlignControls();
    if (auto* self = qobject_cast<TWinControl*>(this))
        self->AlignControls();
}

void TControl::UpdateWidgetGeometry() {
    if (!FWidget || !FParent)
        return;
    const QPoint origin = FParent->ClientOrigin();
    FWidget->setGeometry(FBounds.translated(origin));
}

void TControl::SetAlign(TAlign align) {
    FAlign = align;
    if (FParent)
        FParent->AlignControls();
}

void TControl::SetEnabled(bool v) {
    FEnabled = v;
    if (FWidget)
        FWidget->setEnabled(v);
}

void TControl::SetVisible(bool v) {
    FVisible = v;
    // Without a parent the wish is only recorded, since showing a parentless widget would open it
    // as a separate window; SetParent applies it later.
    if (FWidget && FParent)
        FWidget->setVisible(v);
}

void TControl::SetHint(const QString& v) {
    FHint = v;
    ApplyTooltip();
}

void TControl::SetShowHint(bool v) {
    FShowHint = v;
    ApplyTooltip();
}

void TControl::ApplyTooltip() {
    if (FWidget)
        FWidget->setToolTip(FShowHint ? FHint : QString());
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent)
        return;
    if (FParent)
        FParent->FControls.removeOne(this);
    // Clears the handle record for this control and the windowed ones below it, even when the move
    // is straight from one parent to another.
    if (auto* self = qobject_cast<TWinControl*>(this))
        self->WindowDestroyed();
    FParent = AParent;
    if (FWidget) {
        // Qt hides a widget when its parent changes, hence the visibility is applied again below.
        FWidget->setParent(AParent ? AParent->ClientWidget() : nullptr);
        if (AParent)
            FWidget->setVisible(FVisible);
    }
    if (AParent) {
        AParent->FControls.append(this);
        UpdateWidgetGeometry();
        AParent->AlignControls();
    }
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Children outlive this control only as orphans: they keep their owner but lose the parent.
    for (TControl* child : std::as_const(FControls)) {
        child->FParent = nullptr;
        if (QWidget* w = child->Widget())
            w->setParent(nullptr);
    }
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= FControls.size())
        throw EListError(index);
    return FControls.at(index);
}

qulonglong TWinControl::Handle() {
    QWidget* w = Widget();
    if (!w)
        return 0;
    FHandleAllocated = true;
    return static_cast<qulonglong>(w->winId());
}

void TWinControl::WindowDestroyed() {
    FHandleAllocated = false;
    for (TControl* child : std::as_const(FControls))
        if (auto* windowed = qobject_cast<TWinControl*>(child))
            windowed->WindowDestroyed();
}

TControl* TWinControl::ControlAtPos(const QPoint& pos, bool AllowDisabled, bool AllowWinControls,
                                    bool AllLevels) const {
    // Backwards, because later children lie on top of earlier ones.
    for (auto it = FControls.crbegin(); it != FControls.crend(); ++it) {
        TControl* c = *it;
        const bool windowed = qobject_cast<TWinControl*>(c) != nullptr;
        if (windowed && !AllowWinControls)
            continue;
        if (!c->Visible() || (!AllowDisabled && !c->Enabled()))
            continue;
        if (!c->BoundsRect().contains(pos))
            continue;
        // The point is re-expressed in the child's client area: with a child at (10, 20) and
        // client origin (0, 0), (15, 30) becomes (5, 10). If nothing inside matches, the child
        // itself is the answer.
        if (AllLevels && windowed) {
            auto* wc = static_cast<TWinControl*>(c);
            if (TControl* inner =
                    wc->ControlAtPos(pos - c->BoundsRect().topLeft() - wc->ClientOrigin(),
                                     AllowDisabled, AllowWinControls, true))
                return inner;
        }
        return c;
    }
    return nullptr;
}

void TWinControl::AlignControls() {
    // The area still free. Edge-aligned children cut their strip from it in list order, so an
    // earlier one gets the full edge and a later one what remains.
    QRect rest(QPoint(0, 0), ClientSize());
    for (TControl* c : std::as_const(FControls)) {
        QRect b = c->BoundsRect();
        switch (c->Align()) {
        case TAlign::alNone:
            continue;
        case TAlign::alTop:
            b = QRect(rest.left(), rest.top(), rest.width(), b.height());
            rest.setTop(rest.top() + b.height());
            break;
        case TAlign::alBottom:
            // QRect's bottom is top + height - 1, hence the + 1. With 100 pixels free from 0 and a
            // height of 20, bottom is 99, the child starts at 80 and the free area then ends at
            // 79.
            b = QRect(rest.left(), rest.bottom() + 1 - b.height(), rest.width(), b.height());
            rest.setBottom(rest.bottom() - b.height());
            break;
        case TAlign::alLeft:
            b = QRect(rest.left(), rest.top(), b.width(), rest.height());
            rest.setLeft(rest.left() + b.width());
            break;
        case TAlign::alRight:
            b = QRect(rest.right() + 1 - b.width(), rest.top(), b.width(), rest.height());
            rest.setRight(rest.right() - b.width());
            break;
        case TAlign::alClient:
            b = rest;
            break;
        }
        if (b != c->BoundsRect()) {
            // Set the bounds directly: going through SetBounds would realign this parent again.
            const TAlign keep = c->FAlign;
            c->FAlign = TAlign::alNone;
            // Still goes through SetBounds so that the widget moves and a windowed child lays out
            // its own children.
            c->SetBounds(b.left(), b.top(), b.width(), b.height());
            c->FAlign = keep;
        }
    }
}

QList<QWidget*> TWinControl::TabChain() const {
    QList<TWinControl*> children;
    // A negative order leaves out the child together with everything inside it.
    for (TControl* c : FControls)
        if (auto* wc = qobject_cast<TWinControl*>(c); wc && wc->TabOrder() >= 0)
            children.append(wc);
    // Stable, so children with equal orders keep their list order.
    std::stable_sort(children.begin(), children.end(),
                     [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    QList<QWidget*> chain;
    for (TWinControl* wc : children) {
        // A container that takes no focus is left out, but its children still join the chain.
        if (QWidget* f = wc->FocusWidget(); f && f->focusPolicy() != Qt::NoFocus)
            chain.append(f);
        chain.append(wc->TabChain());
    }
    return chain;
}
