// The window first, the browser engine after: the main window is painted before the engine is
// started, and the first show still loads the page beside the program, once.

#include "app/TolveraUnit.h"
#include "browser/EngineGraphics.h"
#include "browser/HostPage.h"
#include "browser/TolveraWebBrowser.h"
#include "script_bridge/Automation.h"
#include "tests/browser/BrowserHarness.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QWindow>
#include <gtest/gtest.h>

using namespace BrowserHarness;
using TolveraUnit::Form1;

namespace {

// Notes whether the engine had started when the window was first painted.
class TFirstPaint : public QObject {
public:
    bool Painted = false;
    bool EngineStartedBefore = false;
    WId WindowId = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !Painted) {
            Painted = true;
            EngineStartedBefore = Form1->WebBrowser1->EngineStarted();
            WindowId = Form1->Widget()->windowHandle()->winId();
        }
        return false;
    }
};

TEST(StartUp, TheWindowIsPaintedBeforeTheEngineStartsAndThePageLoadsOnce) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("Site.html"), "<!doctype html><title>site</title><p>site page</p>");
    Application->SetExeNameForTesting(dir.filePath("Site"));
    Application->CreateForm(Form1);
    TFirstPaint firstPaint;
    Form1->Widget()->installEventFilter(&firstPaint);
    EXPECT_FALSE(Form1->WebBrowser1->EngineStarted());

    Form1->Show();
    // FormShow has asked for the page; the engine waits for the window.
    EXPECT_FALSE(Form1->WebBrowser1->EngineStarted());
    EXPECT_EQ(Form1->WebBrowser1->LocationURL(),
              QUrl::fromLocalFile(dir.filePath("Site.html")).toString());

    ASSERT_TRUE(WaitUntil([&] { return firstPaint.Painted; }));
    EXPECT_FALSE(firstPaint.EngineStartedBefore);
    ASSERT_TRUE(WaitUntil([] { return Form1->WebBrowser1->EngineStarted(); }));
    ASSERT_TRUE(WaitUntil([] { return Form1->WebBrowser1->HasDocument(); }));
    EXPECT_EQ(Form1->WebBrowser1->View()->url(), QUrl::fromLocalFile(dir.filePath("Site.html")));
    EXPECT_EQ(Form1->WebBrowser1->HostPage().MapPage(),
              QUrl::fromLocalFile(dir.filePath("Site.html")));
    EXPECT_EQ(Form1->WebBrowser1->View()->history()->count(), 1);
    // The view fills the browser area and takes the keyboard focus for it; the window that was
    // painted first is the one that shows the page, never made anew.
    EXPECT_EQ(Form1->WebBrowser1->View()->geometry(), QRect(0, 0, 390, 383));
    EXPECT_EQ(Form1->WebBrowser1->Widget()->focusProxy(), Form1->WebBrowser1->View());
    EXPECT_EQ(Form1->Widget()->windowHandle()->winId(), firstPaint.WindowId);
}

} // namespace

int main(int argc, char** argv) {
    // As the program starts.
    TolveraUnit::PrepareEngineGraphics();
    QApplication qtApplication(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    TApplication application;
    Automation::InitializeUnit();
    Application->SetTitle(QStringLiteral("地盤増幅率の検索"));
    return RUN_ALL_TESTS();
}
