// The list window's report: 書き出し → 地点報告 (PDF) and 印刷, for the rows selected or the whole
// list as the user answers, made from the values the window fetched (nothing asked again): a
// summary page, then a page per site, whose maps (tiles from a local tile server) outline the
// service's 250 m cell that the fetch kept.

#include "listwindow/ListWindow.h"
#include "report/WindowReport.h"
#include "tests/listwindow/ListFiles.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/FakeTiles.h"
#include "tests/support/GeoJsonReplies.h"
#include "tests/support/PdfReading.h"
#include "tests/support/TempSettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using TestSupport::RecordedRequest;

// The hundredths of the latitude a request asks for ("...position=<lon>,<lat>...").
std::string Hundredths(const RecordedRequest& request) {
    const std::size_t comma = request.target.find(',');
    return std::to_string(std::lround(std::atof(request.target.c_str() + comma + 1) * 100));
}

// The 250 m cell the fake outlines for a site: "9000" and its hundredths of the latitude.
std::string CellCode(const std::string& hundredths) {
    return "9000" + hundredths;
}

// ARV "<version>.<hundredths of the latitude>": every value names its site, and so does the
// code of the cell outlined, the quarter cell at the position asked.
FakeReply Answer(const RecordedRequest& request) {
    const std::string at = Hundredths(request);
    double lat = 0, lon = 0;
    TestSupport::PositionOf(request.target, lat, lon);
    const TestSupport::TCellBounds cell = TestSupport::QuarterCellAt(lat, lon);
    if (request.target.find("/pshm/") != std::string::npos)
        return FakeReply::Ok(TestSupport::MeshInfoGeoJson({{"T30_I45_PS", "0.91"},
                                                           {"T30_I50_PS", "0.72"},
                                                           {"T30_I55_PS", "0.33"},
                                                           {"T30_I60_PS", "0.04"}},
                                                          cell));
    const std::string version = request.target.substr(request.target.find("/V") + 2, 1);
    return FakeReply::Ok(TestSupport::MeshInfoGeoJson({{"ARV", version + "." + at},
                                                       {"AVS", at},
                                                       {"JCODE", "5"},
                                                       {"JNAME", "台地"},
                                                       {"CODE", CellCode(at)}},
                                                      cell));
}

enum class Output { Pdf, Printer };

struct Case {
    const char* Name;
    std::vector<int> Selected; // rows of the table selected before the command
    bool WholeList;            // the answer to "which sites": the whole list
    Output To;
    int Pages;                                // pdfinfo's
    std::vector<const char*> Present, Absent; // in pdftotext's text
    int CellPage = 0; // a site page whose maps outline the kept cell (blue); 0: not checked
};

// The outline of the service's cell as it reads in a render (the tiles are never blue).
bool Blue(QRgb c) {
    return qBlue(c) > 170 && qRed(c) < 90 && qGreen(c) < 150;
}

// How many pixels of page `page` rendered at 100 dpi are the cell's blue.
int BluePixels(const QString& pdf, int page, const QString& folder) {
    const QString number = QString::number(page), png = folder + QStringLiteral("/page");
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {"-png", "-r", "100", "-f", number, "-l", number, "-singlefile", pdf, png});
    EXPECT_TRUE(render.waitForFinished(60000));
    const QImage image(png + QStringLiteral(".png"));
    EXPECT_FALSE(image.isNull());
    int blue = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            blue += Blue(image.pixel(x, y));
    return blue;
}

class ListReport : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FService.SetHandler(Answer);
        // The maps' tiles from the local tile server, kept in the test's own cache.
        FTiles.SetHandler(TestSupport::PatternTiles());
        FSettings.SetValue(QStringLiteral("map/tileUrl"), TestSupport::TileTemplate(FTiles));
        qputenv("XDG_CACHE_HOME", FDir.filePath(QStringLiteral("cache")).toLocal8Bit());
        const QString list = FDir.filePath(QStringLiteral("sites.csv"));
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ListFiles::Cp932(ListFiles::ListText));
        file.close();
        QString error;
        ASSERT_TRUE(FWindow.Load(list, error)) << error.toStdString();
        FWindow.show();
        ASSERT_TRUE(ListFiles::FetchEveryRow(FWindow, FService.BaseUrl()));
    }
    void TearDown() override { Report::SetPrinterChooser({}); }

    // Answers each modal dialog as it shows, in turn.
    static void AnswerDialogs(std::vector<std::function<void(QWidget*)>> answers) {
        auto* timer = new QTimer;
        timer->setInterval(20);
        auto left =
            std::make_shared<std::vector<std::function<void(QWidget*)>>>(std::move(answers));
        QObject::connect(timer, &QTimer::timeout, [timer, left] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->property("answered").toBool())
                return;
            modal->setProperty("answered", true);
            const auto answer = left->front();
            left->erase(left->begin());
            if (left->empty()) {
                timer->stop();
                timer->deleteLater();
            }
            answer(modal);
        });
        timer->start();
    }

    QTemporaryDir FDir;
    FakeHazardService FService, FTiles;
    TestSupport::TempSettings FSettings;
    ListWindow::Window FWindow;
};

TEST_P(ListReport, WritesASummaryAndAPagePerSiteFromTheFetchedValues) {
    const Case& c = GetParam();
    const QString pdf = FDir.filePath(QStringLiteral("report.pdf"));
    QItemSelectionModel* selection = FWindow.Table()->selectionModel();
    for (const int row : c.Selected)
        selection->select(FWindow.Filter()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const std::size_t asked = FService.Requests().size();

    std::vector<std::function<void(QWidget*)>> answers;
    if (!c.Selected.empty())
        answers.push_back([&c](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            const QString count = QString::number(c.Selected.size());
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::AcceptRole &&
                    button->text().contains(count) != c.WholeList) {
                    button->click();
                    return;
                }
            FAIL() << "no button for the choice";
        });
    if (c.To == Output::Pdf)
        answers.push_back([&pdf](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            // As the user types the name over the one proposed.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(pdf);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    Report::SetPrinterChooser([&pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    if (!answers.empty())
        AnswerDialogs(std::move(answers));
    (c.To == Output::Pdf ? FWindow.ExportReportAction() : FWindow.PrintAction())->trigger();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QFileInfo(pdf).size() > 1000 && !FWindow.findChild<Report::TWindowReport*>();
        },
        60000));

    EXPECT_EQ(TestSupport::PdfPages(pdf), c.Pages);
    EXPECT_EQ(FService.Requests().size(), asked) << "the report asked the service again";
    EXPECT_FALSE(FTiles.Requests().empty()) << "no map tile was asked";
    if (c.To == Output::Printer)
        return; // printed pages are pictures: their text is checked on the PDF
    const std::string text = TestSupport::Squeezed(TestSupport::PdfText(pdf));
    for (const char* present : c.Present)
        EXPECT_NE(text.find(present), std::string::npos) << present << "\n" << text;
    for (const char* absent : c.Absent)
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    if (c.CellPage > 0) {
        EXPECT_EQ(TestSupport::PdfPageImages(pdf, c.CellPage).size(), 2) << "the page's two maps";
        // The maps' legends are blue too (about 200 pixels); the cell's outlines add some 1000.
        EXPECT_GT(BluePixels(pdf, c.CellPage, FDir.path()), 600);
    }
}

// The list: 東京駅 (35.68), 大阪, 梅田 (34.70), 海上 (outside Japan), 不明 (no number).
INSTANTIATE_TEST_SUITE_P(
    Cases, ListReport,
    testing::Values(Case{"SelectedRowsToPdf",
                         {0, 1},
                         false,
                         Output::Pdf,
                         3,
                         {"東京駅", "大阪,梅田", "1.3568", "2.3568", "4.3568", "1.3470", "4.3470",
                          "1.5432", "2地点", "一覧では取得していません", "90003568", "90003470"},
                         {"海上", "不明"},
                         2},
                    Case{"TheWholeListWhenTheUserSaysSo",
                         {1},
                         true,
                         Output::Pdf,
                         5,
                         {"東京駅", "大阪,梅田", "海上", "不明", "4地点"},
                         {}},
                    Case{"NoSelectionIsTheWholeList", {}, false, Output::Pdf, 5, {"4地点"}, {}},
                    Case{"SelectedRowsPrinted", {0}, false, Output::Printer, 2, {}, {}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

} // namespace

int main(int argc, char** argv) {
    return ListFiles::RunTests(argc, argv);
}
