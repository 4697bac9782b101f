#pragma once
// Helpers for tests that drive a real Qt WebEngine: waiting for loads and conditions, running
// script in a page and reading its value, and writing small pages to a folder of their own.

#include "browser/HostPage.h"
#include "browser/ScriptRun.h"
#include "browser/TolveraWebBrowser.h"
#include "rtl/Classes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineScript>
#include <functional>
#include <ostream>

namespace BrowserHarness {

// Processes events until the condition holds or the time is up; true when it holds.
inline bool WaitUntil(const std::function<bool()>& condition, int ms = 20000) {
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// The value of a script expression in the page's own world.
inline QVariant Eval(TolveraUnit::TWebBrowser& browser, const QString& script) {
    return TolveraUnit::RunScriptAndWait(browser.HostPage(), script, QWebEngineScript::MainWorld,
                                         20000);
}

// Navigates as the program does and waits for the load to end; true when it succeeded.
inline bool Load(TolveraUnit::TWebBrowser& browser, const QString& pathOrUrl) {
    QSignalSpy finished(&browser.HostPage(), &QWebEnginePage::loadFinished);
    browser.Navigate(pathOrUrl);
    if (!finished.wait(20000))
        return false;
    return finished.first().first().toBool();
}

inline void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

// Lets gc() be called from page script, so tests can see dropped objects released.
inline void ExposeGarbageCollector() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --js-flags=--expose-gc";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

// Collects the page's garbage (gc() must be exposed) until the program's count of live objects
// stays put, and returns that count.
inline long long Settle(TolveraUnit::TWebBrowser& browser) {
    long long last = -1;
    int unchanged = 0;
    QDeadlineTimer deadline(20000);
    while (unchanged < 5 && !deadline.hasExpired()) {
        Eval(browser, QStringLiteral("gc(); true"));
        QTest::qWait(50);
        const long long now = Rtti::LiveObjectCount();
        unchanged = now == last ? unchanged + 1 : 0;
        last = now;
    }
    return last;
}

} // namespace BrowserHarness
