// site-report-benchmark: one site's report from the real main window against the loopback fake
// hazard service (hazard curves and tiles included): 取得, then Ctrl+Shift+P, the save dialog
// answered as soon as it shows; the seconds from the key to the PDF written, and the longest
// event-loop stall meanwhile (a 5 ms timer). Three runs, each figure printed; it asserts nothing
// about them.

#include "app/SiteReport.h"
#include "app/TolveraUnit.h"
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

TEST(SiteReportBench, CtrlShiftPToThePdfWritten) {
    TolveraUnit::AttachSiteReport(Form1);
    Form1->LabeledEdit1->SetText(SysUtils::PageNumberForBox(QStringLiteral("35.6895")));
    Form1->LabeledEdit2->SetText(SysUtils::PageNumberForBox(QStringLiteral("139.6917")));
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([] { return !Form1->LabeledEdit5->Text().isEmpty(); }));
    QTemporaryDir dir;
    for (int run = 1; run <= 3; ++run) {
        const QString pdf = dir.filePath(QStringLiteral("site-%1.pdf").arg(run));
        QElapsedTimer clock, sinceTick;
        qint64 longestStall = 0;
        QTimer ticks;
        ticks.setInterval(5);
        QObject::connect(&ticks, &QTimer::timeout,
                         [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
        // The save dialog is answered as soon as it shows: what is timed is the program's part.
        AnswerSaveDialog(pdf);
        QWidget* box = Form1->LabeledEdit1->Widget();
        box->setFocus();
        clock.start();
        sinceTick.start();
        ticks.start();
        QTest::keyClick(box, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return QFileInfo(pdf).size() > 1000 &&
                       !Form1->Widget()->findChild<Report::TWindowReport*>();
            },
            60000));
        const double seconds = clock.nsecsElapsed() / 1e9;
        ticks.stop();
        std::printf("site report from the main window, run %d: %.2f s from Ctrl+Shift+P to the "
                    "PDF written (%lld bytes); longest event-loop stall %lld ms\n",
                    run, seconds, static_cast<long long>(QFileInfo(pdf).size()),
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
