#include "browser/EngineGraphics.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSurfaceFormat>

// Qt's own access to the global share context: how QGuiApplication and Qt WebEngine put theirs in
// place (exported by Qt GUI, declared by its users).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace TolveraUnit {

namespace {

QOpenGLContext* gShared = nullptr;

void DeleteShared() {
    if (qt_gl_global_share_context() == gShared)
        qt_gl_set_global_share_context(nullptr);
    delete gShared;
    gShared = nullptr;
}

} // namespace

void PrepareEngineGraphics() {
    if (gShared || QCoreApplication::instance())
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // With a share context in place, neither the application object nor the engine makes one.
    gShared = new QOpenGLContext;
    qt_gl_set_global_share_context(gShared);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void MakeEngineGraphics() {
    if (!gShared || gShared->isValid())
        return;
    qAddPostRoutine(DeleteShared);
    gShared->setScreen(QGuiApplication::primaryScreen());
    gShared->setFormat(QSurfaceFormat::defaultFormat());
    gShared->create();
}

} // namespace TolveraUnit
