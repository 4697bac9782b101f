/*
 * Prepares the data and the process for the list window's tests and drives the window while its
 * event loop keeps running. RunTests points the data folder at a temporary one and writes the
 * factor table there before a test opens a window. The waiting helpers spin Qt's event loop, since
 * fetches, dialogs and page scripts finish only through it.
 */
#include "tests/listwindow/ListFiles.h"

#include "listwindow/ListText.h"
#include "listwindow/ListWindow.h"
#include "mesh/SiteLookup.h"
#include "sites/TextEncoding.h"
#include "tests/mesh/TestTables.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace ListFiles {

bool FetchEveryRow(ListWindow::Window& window, const std::string& baseUrl) {
    ListWindow::FetchSettings settings;
    settings.BaseUrl = baseUrl;
    settings.Gap = std::chrono::milliseconds(0);
    window.SetFetchSettings(settings);
    window.FetchAction()->trigger();
    return QTest::qWaitFor([&] { return !window.Fetching(); }, 60000);
}

QTimer* AnswerNextDialog(std::function<void(QWidget*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // Polled because a modal dialog blocks its caller in a nested event loop, where this timer
        // still fires; so the watch must be started before the dialog opens.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before answering, so an answer that runs the event loop is not called a
            // second time.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
    return timer;
}

const QString ListText = QStringLiteral("名前,緯度,経度\r\n"
                                        "東京駅,35.681236,139.767125\r\n"
                                        "\"大阪, 梅田\",34.7025,135.4959\r\n"
                                        "海上,-35.6895,139.6917\r\n"
                                        "不明,abc,139.7\r\n");

QByteArray Cp932(const QString& text) {
    Sites::TextCodec codec(Sites::Encoding::Cp932);
    std::string out;
    codec.Encode(text, out);
    return QByteArray::fromStdString(out);
}

bool WriteTable(QTemporaryDir& dataHome) {
    // The same coordinates as the first row of ListText, so the one record written is the one that
    // row looks up.
    Mesh::TLatLon position{35.681236f, 139.767125f};
    Mesh::Site site;
    const QString folder = dataHome.filePath(QStringLiteral("Tolvera"));
    return Mesh::LookUpSites(&position, 1, nullptr, &site) && QDir().mkpath(folder) &&
           TestTables::WriteTable(folder + QStringLiteral("/500Mesh.dat"), 786400002,
                                  {{static_cast<int>(site.Code), 15432}});
}

int RunTests(int argc, char** argv) {
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    // Qt heeds this attribute only when it is set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    ListWindow::UseLanguage();
    if (!WriteTable(dataHome))
        return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

QVariant Evaluate(QWebEnginePage& page, const QString& script) {
    QVariant result;
    bool done = false;
    page.runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value; after a
    // timeout the result is an invalid QVariant.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000)) << script.toStdString();
    return result;
}

} // namespace ListFiles
