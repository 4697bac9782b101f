#include "browser/EngineGraphics.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's own setter of the global share context: what QGuiApplication and Qt WebEngine use to put
// theirs in place (exported by Qt GUI, declared by its users).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace TolveraUnit {

namespace {

QOpenGLContext* gDeferred = nullptr;

void DeleteDeferred() {
    if (qt_gl_global_share_context() == gDeferred)
        qt_gl_set_global_share_context(nullptr);
    delete gDeferred;
    gDeferred = nullptr;
}

} // namespace

void DeferEngineGraphics() {
    if (gDeferred || QCoreApplication::instance())
        return;
    gDeferred = new QOpenGLContext;
    qt_gl_set_global_share_context(gDeferred);
    // The attribute tells Qt's classes that contexts are shared; with a share context already in
    // place, the application object makes none of its own.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void MakeEngineGraphics() {
    if (!gDeferred || gDeferred->isValid())
        return;
    qAddPostRoutine(DeleteDeferred);
    gDeferred->setScreen(QGuiApplication::primaryScreen());
    gDeferred->setFormat(QSurfaceFormat::defaultFormat());
    gDeferred->create();
}

} // namespace TolveraUnit
