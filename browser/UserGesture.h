#pragma once
// The user's own clicks and key presses on the browser view: only they let the page send the user
// to an outside address. The engine reports a link that script follows exactly as one the user
// clicks, so the program watches the input itself: a mouse button released over the view, or
// Enter or Space pressed in it, allows one outside address if the engine asks for it soon after.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace TolveraUnit {

class TUserGesture : public QObject {
    Q_OBJECT
public:
    // How long after the user's input the engine may still ask.
    static constexpr qint64 kLifetimeMs = 2000;

    // Watches `view` and every widget inside it (the engine draws into a child of its own).
    TUserGesture(QWidget* view, QObject* parent);
    ~TUserGesture() override;

    // True once for each gesture of the user, within kLifetimeMs of it.
    bool Consume();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> FView;
    QElapsedTimer FSince;
    bool FPending = false;
};

} // namespace TolveraUnit
