// The current site's report from the real main window: Ctrl+Shift+P saves the page of what the
// window shows after 取得 as PDF (through the save dialog, filled with the site's code), Ctrl+P
// prints it on the printer chosen (a printer set to a PDF file stands in for the print dialog),
// and without a site there is nothing to report. The maps' tiles come from the loopback fake,
// through a tile cache of the test's own.

#include "app/SiteReport.h"
#include "app/TolveraUnit.h"
#include "report/WindowReport.h"
#include "rtl/Dialogs.h"
#include "rtl/PageNumber.h"
#include "tests/browser/BrowserHarness.h"
#include "tests/page/MapWindow.h"
#include "tests/support/PdfReading.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace BrowserHarness;
using namespace MapWindow;
using TolveraUnit::Form1;

namespace {

QList<TMessageRequest> gBoxes;

class SiteReport : public testing::Test {
protected:
    void SetUp() override {
        static bool attached = false;
        if (!attached) {
            TolveraUnit::AttachSiteReport(Form1);
            attached = true;
        }
        ASSERT_TRUE(FDir.isValid());
        gBoxes.clear();
        Dialogs::SetMessagePresenter([](const TMessageRequest& r) { gBoxes << r; });
        for (TLabeledEdit* box : {Form1->LabeledEdit1, Form1->LabeledEdit2, Form1->LabeledEdit7})
            box->SetText(QString());
        Service().ClearRequests();
    }
    void TearDown() override {
        Report::SetPrinterChooser({});
        Dialogs::SetMessagePresenter([](const TMessageRequest&) {});
    }

    // 取得 for Shinjuku, and the panel settled on it.
    static bool LookUp() {
        Form1->LabeledEdit1->SetText(SysUtils::PageNumberForBox(QStringLiteral("35.6895")));
        Form1->LabeledEdit2->SetText(SysUtils::PageNumberForBox(QStringLiteral("139.6917")));
        Eval(Browser(), "tolveraSite.position = null; true");
        QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
        return WaitUntil([] {
            return Eval(Browser(), "!!tolveraSite.position && "
                                   "tolveraSite.position.lat === '35.6895'")
                       .toBool() &&
                   PanelSettled();
        });
    }
    static QStringList Results() {
        return {Form1->LabeledEdit4->Text(), Form1->LabeledEdit3->Text(),
                Form1->LabeledEdit5->Text(), Form1->LabeledEdit6->Text()};
    }
    // The key pressed where the user's focus is: in the latitude box.
    static void Press(Qt::KeyboardModifiers modifiers) {
        QWidget* box = Form1->LabeledEdit1->Widget();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_P, modifiers);
    }
    // The file is whole once the report has closed its progress and no new report runs.
    static bool WaitForFile(const QString& path) {
        return QTest::qWaitFor([&path] { return QFileInfo(path).size() > 1000; }, 60000) &&
               QTest::qWaitFor([] { return !Form1->Widget()->findChild<Report::TWindowReport*>(); },
                               60000);
    }

    QTemporaryDir FDir;
    QString FProposed;
};

TEST_F(SiteReport, CtrlShiftPSavesThePageOfTheValuesTheWindowShows) {
    ASSERT_TRUE(LookUp());
    const QStringList shown = Results();
    ASSERT_EQ(shown, QStringList({"1.21", "1.35", "533945252", "0.0000"}));
    const std::size_t factorRequests = TargetsStartingWith("/map/api/sstrct/V1/").size() +
                                       TargetsStartingWith("/map/api/sstrct/V2/").size();

    const QString pdf = FDir.filePath(QStringLiteral("site.pdf"));
    AnswerSaveDialog(pdf, &FProposed);
    Press(Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(WaitForFile(pdf));
    EXPECT_EQ(FProposed, QStringLiteral("地点報告_533945252.pdf"));
    EXPECT_TRUE(gBoxes.isEmpty()) << gBoxes.value(0).Text.toStdString();

    EXPECT_EQ(TestSupport::PdfPages(pdf), 1);
    const std::string text = TestSupport::Squeezed(TestSupport::PdfText(pdf));
    // The window's four values, as shown; the 2020 model's and the 2024 hazard's from the
    // service; the position as typed.
    for (const QString& value : shown)
        EXPECT_NE(text.find(value.toStdString()), std::string::npos) << value.toStdString();
    for (const char* value : {"1.23", "345", "ローム台地", "35.6895", "139.6917", "500Mesh.dat"})
        EXPECT_NE(text.find(value), std::string::npos) << value << "\n" << text;
    // V1 and V2 are the window's: the report asked the service for neither again.
    EXPECT_EQ(TargetsStartingWith("/map/api/sstrct/V1/").size() +
                  TargetsStartingWith("/map/api/sstrct/V2/").size(),
              factorRequests);
    EXPECT_FALSE(TargetsStartingWith("/map/api/sstrct/V4/meshinfo.geojson").empty());

    // The page's two maps, drawn from tiles the report itself asked of the fake (the map page
    // asks the same server for its own).
    EXPECT_EQ(TestSupport::PdfPageImages(pdf, 1).size(), 2);
    EXPECT_EQ(text.find("地図なし"), std::string::npos) << text;
    std::size_t reportTiles = 0;
    for (const TestSupport::RecordedRequest& request : Service().Requests())
        for (const auto& [name, value] : request.headers)
            reportTiles += request.target.rfind("/xyz/", 0) == 0 &&
                           QString::fromStdString(name).compare(QLatin1String("User-Agent"),
                                                                Qt::CaseInsensitive) == 0 &&
                           value.find("(site report)") != std::string::npos;
    EXPECT_GT(reportTiles, 0u) << "the report asked no tile of the fake";
}

TEST_F(SiteReport, CtrlPPrintsThePageOnThePrinterChosen) {
    ASSERT_TRUE(LookUp());
    const QString pdf = FDir.filePath(QStringLiteral("printed.pdf"));
    int chosen = 0;
    Report::SetPrinterChooser([&](QPrinter& printer, QWidget*) {
        ++chosen;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    Press(Qt::ControlModifier);
    ASSERT_TRUE(WaitForFile(pdf));
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(gBoxes.isEmpty()) << gBoxes.value(0).Text.toStdString();
    EXPECT_EQ(TestSupport::PdfPages(pdf), 1);
    EXPECT_TRUE(TestSupport::PdfPageSize(pdf).contains(QStringLiteral("A4")))
        << TestSupport::PdfPageSize(pdf).toStdString();
}

TEST_F(SiteReport, StoppedWhileTheServiceIsSlowItWritesNothingAndSaysNothing) {
    ASSERT_TRUE(LookUp());
    // The 2020 model's answer takes long: the report waits for it under its progress dialog.
    Service().SetHandler(TestSupport::FakeHazardService::WithHazardCurves(
        [](const TestSupport::RecordedRequest& request) {
            TestSupport::FakeReply reply = EverySiteValue(request);
            if (request.target.rfind("/map/api/sstrct/V4/", 0) == 0)
                reply.WithDelay(std::chrono::milliseconds(4000));
            return reply;
        }));
    const QString pdf = FDir.filePath(QStringLiteral("stopped.pdf"));
    AnswerSaveDialog(pdf);
    Press(Qt::ControlModifier | Qt::ShiftModifier);
    QProgressDialog* progress = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            progress = Form1->Widget()->findChild<QProgressDialog*>();
            return progress && progress->isVisible();
        },
        10000));
    // The window answers meanwhile: its event loop is not held by the report.
    EXPECT_TRUE(Form1->Widget()->isEnabled());
    auto* stop = progress->findChild<QPushButton*>();
    ASSERT_NE(stop, nullptr);
    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !Form1->Widget()->findChild<Report::TWindowReport*>(); }, 30000));
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(gBoxes.isEmpty()) << gBoxes.value(0).Text.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Service().SetHandler(TestSupport::FakeHazardService::WithHazardCurves(EverySiteValue));
}

TEST_F(SiteReport, WithoutALookUpThereIsNothingToReportAndNothingIsAsked) {
    Form1->LabeledEdit1->SetText(QStringLiteral("35.6895"));
    Form1->LabeledEdit2->SetText(QStringLiteral("139.6917"));
    int chosen = 0;
    Report::SetPrinterChooser([&](QPrinter&, QWidget*) { return ++chosen, false; });
    for (const Qt::KeyboardModifiers keys :
         {Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier)})
        Press(keys);
    EXPECT_EQ(chosen, 0);
    ASSERT_EQ(gBoxes.size(), 2);
    EXPECT_TRUE(gBoxes[0].Text.contains(QStringLiteral("「取得」")))
        << gBoxes[0].Text.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::qWait(300);
    EXPECT_TRUE(TargetsStartingWith("/map/api/").empty());
}

} // namespace

int main(int argc, char** argv) {
    // The report's tile cache is the test's own: every run asks the fake for its tiles, and the
    // user's cache is left alone.
    QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    return MapWindow::RunTests(argc, argv,
                               TestSupport::FakeHazardService::WithHazardCurves(EverySiteValue));
}
