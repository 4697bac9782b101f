/*
 * Makes the engine's asynchronous script call a blocking one: a nested event loop runs until the
 * answer, the time limit or the page's destruction, and the last two throw. Other events are still
 * handled meanwhile, so callers must expect their objects to change.
 */
#include "browser/ScriptRun.h"

#include "rtl/SysUtils.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace TolveraUnit {

QVariant RunScriptAndWait(QWebEnginePage& page, const QString& script, quint32 world,
                          int timeoutMs) {
    // The engine may answer after this function has given up: the answer then finds no loop.
    struct Wait {
        QPointer<QEventLoop> loop;
        bool done = false;
        QVariant result;
    };
    auto wait = std::make_shared<Wait>();
    QEventLoop loop;
    wait->loop = &loop;
    QPointer<QWebEnginePage> alive(&page);
    QObject::connect(&page, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);

    page.runJavaScript(script, world, [wait](const QVariant& result) {
        wait->done = true;
        wait->result = result;
        if (wait->loop)
            wait->loop->quit();
    });
    // An answer delivered during runJavaScript has already called quit, which a loop not yet
    // running ignores; entering it would wait out the whole limit.
    if (!wait->done) {
        timer.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (wait->done)
        return wait->result;
    if (!alive)
        throw Exception(QStringLiteral("スクリプトの実行中にページが閉じられました"));
    throw Exception(
        QStringLiteral("ページのスクリプトが %1 秒以内に終了しませんでした").arg(timeoutMs / 1000));
}

} // namespace TolveraUnit
