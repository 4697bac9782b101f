/*
 * Keeps the latest activating input on the view as one pending flag with a start time. The event
 * filter sets both, and Consume hands the gesture out once by clearing the flag. Gestures do not
 * add up: two clicks before a Consume allow one.
 */
#include "browser/UserGesture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace TolveraUnit {

namespace {

bool IsActivation(const QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto button = static_cast<const QMouseEvent*>(event)->button();
        return button == Qt::LeftButton || button == Qt::MiddleButton;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    default:
        return false;
    }
}

} // namespace

TUserGesture::TUserGesture(QWidget* view, QObject* parent) : QObject(parent), FView(view) {
    // The application sees input first, whichever widget of the engine's it is meant for.
    qApp->installEventFilter(this);
}

TUserGesture::~TUserGesture() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TUserGesture::Consume() {
    // The flag is tested first because the timer has no start time before the first gesture.
    if (!FPending || FSince.elapsed() > kLifetimeMs)
        return false;
    FPending = false;
    return true;
}

bool TUserGesture::eventFilter(QObject* watched, QEvent* event) {
    if (FView && IsActivation(event) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget == FView || FView->isAncestorOf(widget)) {
            FPending = true;
            FSince.start();
        }
    }
    // Input is only observed; returning false lets it travel on to its widget.
    return false;
}

} // namespace TolveraUnit
