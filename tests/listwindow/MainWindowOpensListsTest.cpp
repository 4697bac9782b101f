// The main window opens lists without a change to its layout: Ctrl+O asks for a file, and a file
// dropped on it (on its boxes or on its map) opens in the list window.

#include "listwindow/Launch.h"
#include "listwindow/ListWindow.h"
#include "tests/app/FormFixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The list window showing this file, once one shows (null after a wait).
ListWindow::Window* ListWindowFor(const QString& name) {
    ListWindow::Window* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            // The list is scanned afresh on each poll, since qWaitFor runs the event loop between
            // polls and the window may only be created or shown then. The wait's own result can be
            // dropped because a null found already tells of a timeout.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* window = qobject_cast<ListWindow::Window*>(widget);
                if (window && window->isVisible() &&
                    window->windowTitle() == QStringLiteral("地点一覧 — ") + name)
                    found = window;
            }
            return found != nullptr;
        },
        10000);
    return found;
}

// Each test gets its own temporary directory but the attachment to the main window happens once
// per process. FDir is destroyed after TearDown, so the list files outlast the windows that show
// them.
class MainWindowOpensLists : public testing::Test {
protected:
    void SetUp() override {
        TolveraUnit::TForm1& form = TestForm::Start();
        FForm = form.Widget();
        // Attaching once keeps a second test from hooking the same form twice. This relies on the
        // form from the first test still being the one in use later.
        static bool attached = false;
        if (!attached) {
            ListWindow::AttachToMainWindow(FForm);
            attached = true;
        }
        FForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm));
        ASSERT_TRUE(FDir.isValid());
    }

    void TearDown() override {
        // Windows are gathered first and deleted afterwards, so the widget list isn't walked while
        // it changes. A QPointer turns null if its window goes away along with an earlier one, and
        // deleting null does nothing. Deleting also skips the close event, so no question about
        // unsaved results can hold up the teardown.
        QList<QPointer<ListWindow::Window>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<ListWindow::Window*>(widget))
                windows.push_back(window);
        for (const QPointer<ListWindow::Window>& window : windows)
            delete window.data();
    }

    // Writes a header and one row, and returns the full path. The file is flushed and closed when
    // the QFile goes out of scope on return, so a caller can open it at once.
    QString WriteList(const QString& name) {
        const QString path = FDir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("name,lat,lon\nA,35.6,139.7\n");
        return path;
    }

    QWidget* FForm = nullptr;
    QTemporaryDir FDir;
};

TEST_F(MainWindowOpensLists, CtrlOAsksForAListAndOpensIt) {
    const QString path = WriteList(QStringLiteral("asked.csv"));
    bool answered = false;
    auto* timer = new QTimer;
    // The timer repeats because the dialog may not be up at the first tick. It stops before
    // typing, so that events handled during the key click can't run the answer twice.
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            answered = true;
            // As a user does: the file's name typed, then Enter.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        }
    });
    // Must start before the key click: a modal dialog runs its own event loop inside that call,
    // and only the timer can answer it from there.
    timer->start(20);
    QTest::keyClick(FForm, Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(answered);
    EXPECT_NE(ListWindowFor(QStringLiteral("asked.csv")), nullptr);
}

TEST_F(MainWindowOpensLists, ADroppedFileOpensWhereverItLands) {
    // Dropped on the window itself and on the deepest widget under the map's centre.
    const QPoint mapCentre = FForm->rect().center() + QPoint(0, FForm->height() / 4);
    QWidget* map = FForm->childAt(mapCentre);
    ASSERT_NE(map, nullptr);
    const std::pair<QWidget*, QString> targets[] = {{FForm, QStringLiteral("on-window.csv")},
                                                    {map, QStringLiteral("on-map.csv")}};
    for (const auto& [target, name] : targets) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(WriteList(name))});
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The enter event has to come first, as Qt passes a drop on to the widget that accepted
        // the drag. Both are sent synchronously, so the mime data on the stack outlives them.
        QApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted()) << name.toStdString();
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_NE(ListWindowFor(name), nullptr) << name.toStdString();
    }
}

// Last, as it closes (tries to close) the main window.
TEST_F(MainWindowOpensLists, ClosingTheProgramAsksAboutUnsavedResultsFirst) {
    const QString path = WriteList(QStringLiteral("unsaved.csv"));
    {
        // Results kept beside the list from an earlier session, never saved.
        ListWindow::ListDocument document;
        QString error;
        ASSERT_TRUE(document.Load(path, nullptr, error)) << error.toStdString();
        // Row 0 is the only data row, A. The block's end closes the results file, so its text is
        // on disk before the list window is opened.
        document.SetResult(0, {true, Sites::RowStatus::Ok, {"1.2"}, {}});
        QFile results(ListWindow::ResultsPath(path));
        ASSERT_TRUE(results.open(QIODevice::WriteOnly));
        results.write(QByteArray::fromStdString(document.CsvText()));
    }
    ListWindow::Window* window = ListWindow::OpenListWindow(path);
    ASSERT_NE(window, nullptr);
    // A precondition for the rest: with nothing unsaved, closing would have no reason to ask.
    ASSERT_TRUE(window->Unsaved());
    bool asked = false;
    // Queued before close(), which blocks while the message box is up. The callback runs inside
    // the event loop and waits there for the box.
    QTimer::singleShot(0, [&] {
        (void)QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, 10000);
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = true;
            // Cancel vetoes the close, so close() returns false and both windows stay visible.
            box->button(QMessageBox::Cancel)->click();
        }
    });
    EXPECT_FALSE(FForm->close());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(FForm->isVisible());
    EXPECT_TRUE(window->isVisible());
}

} // namespace

int main(int argc, char** argv) {
    // Qt needs this attribute set before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
