// site-report-benchmark: one site's report from the real main window against the loopback fake
// hazard service (hazard curves and tiles included): 取得, then Ctrl+Shift+P, the save dialog
// answered as soon as it shows; the seconds from the key to the PDF written, and the longest
// event-loop stall meanwhile (a 5 ms timer). First how long the report's engine takes to ready
// itself at idle after the window is shown (and the longest stall then), as a user's pause
// before the first report would let it; then three runs: the first report of the run, and two
// later ones. Each figure printed; it asserts nothing about them.

#include "app/SiteReport.h"
#include "app/TolveraUnit.h"
#include "report/EngineWarmup.h"
#include "report/WindowReport.h"
#include "rtl/PageNumber.h"
#include "tests/browser/BrowserHarness.h"
#include "tests/page/MapWindow.h"
#include "toolkit/StdCtrls.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace BrowserHarness;
using namespace MapWindow;
using TolveraUnit::Form1;

namespace {

// The longest gap between two ticks of a 5 ms timer while it runs: the event loop's longest stall.
class TStallMeter {
public:
    TStallMeter() {
        FTicks.setInterval(5);
        QObject::connect(&FTicks, &QTimer::timeout,
                         [this] { FLongest = std::max(FLongest, FSinceTick.restart()); });
        FSinceTick.start();
        FTicks.start();
    }
    qint64 LongestMs() const { return std::max(FLongest, FSinceTick.elapsed()); }

private:
    QTimer FTicks;
    QElapsedTimer FSinceTick;
    qint64 FLongest = 0;
};

TEST(SiteReportBench, CtrlShiftPToThePdfWritten) {
    TolveraUnit::AttachSiteReport(Form1);
    Form1->LabeledEdit1->SetText(SysUtils::PageNumberForBox(QStringLiteral("35.6895")));
    Form1->LabeledEdit2->SetText(SysUtils::PageNumberForBox(QStringLiteral("139.6917")));
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([] { return !Form1->LabeledEdit5->Text().isEmpty(); }));
    {
        QElapsedTimer sinceAttached;
        sinceAttached.start();
        TStallMeter stalls;
        ASSERT_TRUE(QTest::qWaitFor([] { return Report::ReportEngineWarm(); }, 60000));
        std::printf("report engine readied at idle: %.2f s after the keys were attached (%d ms of "
                    "it waiting for idle); longest event-loop stall meanwhile %lld ms\n",
                    sinceAttached.nsecsElapsed() / 1e9, TolveraUnit::WarmReportDelayMs,
                    static_cast<long long>(stalls.LongestMs()));
        std::fflush(stdout);
    }
    QTemporaryDir dir;
    for (int run = 1; run <= 3; ++run) {
        const QString pdf = dir.filePath(QStringLiteral("site-%1.pdf").arg(run));
        QElapsedTimer clock;
        // The save dialog is answered as soon as it shows: what is timed is the program's part.
        AnswerSaveDialog(pdf);
        QWidget* box = Form1->LabeledEdit1->Widget();
        box->setFocus();
        clock.start();
        TStallMeter stalls;
        QTest::keyClick(box, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QFileInfo(pdf).size() > 1000 &&
                       !Form1->Widget()->findChild<Report::TWindowReport*>();
            },
            60000));
        const double seconds = clock.nsecsElapsed() / 1e9;
        const qint64 longestStall = stalls.LongestMs();
        std::printf("site report from the main window, run %d (%s): %.2f s from Ctrl+Shift+P to "
                    "the PDF written (%lld bytes); longest event-loop stall %lld ms\n",
                    run, run == 1 ? "the first of the run" : "a later one", seconds,
                    static_cast<long long>(QFileInfo(pdf).size()),
                    static_cast<long long>(longestStall));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // A tile cache of its own, empty at the start: the first run fetches its tiles from the
    // loopback fake as a first report does, and the user's cache is left alone.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    return MapWindow::RunTests(argc, argv,
                               TestSupport::FakeHazardService::WithHazardCurves(EverySiteValue));
}
