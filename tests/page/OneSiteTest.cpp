// One site, told truly, in the real window with the shipped map page: 取得 outside the table's
// area, results emptied by a click, the map following 取得 (a screenshot of Osaka is kept), the
// page's numbers under a decimal-comma locale, a refused service address, and the missing table's
// message as a user copies it. The locale cases run again under LANG=de_DE.UTF-8 and
// LANG=ja_JP.UTF-8 (see CMakeLists.txt).

#include "app/QtTranslations.h"
#include "app/TolveraUnit.h"
#include "hazard/ServiceSettings.h"
#include "rtl/Dialogs.h"
#include "rtl/PageNumber.h"
#include "rtl/SysUtils.h"
#include "tests/browser/BrowserHarness.h"
#include "tests/page/MapWindow.h"
#include "tests/support/GeoJsonReplies.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace BrowserHarness;
using namespace MapWindow;
using TolveraUnit::Form1;

namespace {

QList<TMessageRequest> gBoxes;

// The program loads the map page again, as its own navigation does: the new document gets the
// settings as they are now. False when the map did not come back.
bool ReloadPage() {
    Eval(Browser(), "window.tolveraMap = null; true");
    Browser().Navigate(QDir(QFileInfo(Application->ExeName()).path()).filePath("Tolvera.html"));
    return WaitUntil([] { return Eval(Browser(), "!!window.tolveraMap").toBool(); }, 30000);
}

class OneSite : public testing::Test {
protected:
    void SetUp() override {
        gBoxes.clear();
        Dialogs::SetMessagePresenter([](const TMessageRequest& r) { gBoxes << r; });
        for (TLabeledEdit* box : {Form1->LabeledEdit1, Form1->LabeledEdit2, Form1->LabeledEdit7})
            box->SetText(QString());
        SetView(35.6895, 139.6917, 15);
        QTest::qWait(200);
        Service().ClearRequests();
    }
    void TearDown() override {
        Dialogs::SetMessagePresenter([](const TMessageRequest&) {});
    }

    // As the user types a position: with the user's decimal separator.
    static void Type(const char* latitude, const char* longitude) {
        Form1->LabeledEdit1->SetText(SysUtils::PageNumberForBox(QString::fromLatin1(latitude)));
        Form1->LabeledEdit2->SetText(SysUtils::PageNumberForBox(QString::fromLatin1(longitude)));
    }
    // 取得, and the site panel settled on the position 取得 looked up.
    static bool LookUpAndWait(const char* latitude) {
        Eval(Browser(), "tolveraSite.position = null; true");
        QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
        return WaitUntil([latitude] {
            return Eval(Browser(), QStringLiteral("!!tolveraSite.position && "
                                                  "tolveraSite.position.lat === '%1'")
                                       .arg(QLatin1String(latitude)))
                       .toBool() &&
                   PanelSettled();
        });
    }
    static QStringList Results() {
        return {Form1->LabeledEdit4->Text(), Form1->LabeledEdit3->Text(),
                Form1->LabeledEdit5->Text(), Form1->LabeledEdit6->Text()};
    }
};

TEST_F(OneSite, OutsideTheTablesAreaTheLookUpShowsNoCodeAndSaysWhy) {
    Type("-35.6895", "139.6917");
    ASSERT_TRUE(LookUpAndWait("-35.6895"));
    // Outside the service's area too: nothing is asked, and the four boxes stay empty.
    EXPECT_TRUE(TargetsStartingWith("/map/api/sstrct/V1/").empty());
    EXPECT_EQ(Results(), QStringList({"", "", "", ""}));
    ASSERT_EQ(gBoxes.size(), 1);
    EXPECT_EQ(gBoxes[0].Type, TMsgDlgType::mtError);
    EXPECT_TRUE(gBoxes[0].Text.startsWith(QStringLiteral("緯度 -35.6895、経度 139.6917 は ")))
        << gBoxes[0].Text.toStdString();
    EXPECT_TRUE(gBoxes[0].Text.contains(QStringLiteral("マイナスの符号が余分ではありませんか")));
    // The marker went there, and the panel gives the same reason for its code.
    EXPECT_TRUE(Panel()["code"].toString().startsWith(QStringLiteral("— | 緯度 -35.6895")))
        << Panel()["code"].toString().toStdString();
    EXPECT_TRUE(Eval(Browser(), "tolveraSite.halfSquare === null").toBool());
}

TEST_F(OneSite, AMapClickAfterALookUpEmptiesTheResults) {
    Type("35.6895", "139.6917");
    ASSERT_TRUE(LookUpAndWait("35.6895"));
    EXPECT_EQ(Results(), QStringList({"1.21", "1.35", "533945252", "0.0000"}));
    ASSERT_TRUE(ClickMapAndWait(QPoint(90, 250)));
    EXPECT_NE(Form1->LabeledEdit1->Text(), QStringLiteral("35.6895"));
    EXPECT_EQ(Results(), QStringList({"", "", "", ""}));
    EXPECT_TRUE(gBoxes.isEmpty());
}

// The map shows the site whose values the window shows: 取得 on a typed position moves the marker,
// both outlines and the site panel there.
TEST_F(OneSite, LookingUpATypedOsakaPositionMovesTheMarkerAndThePanelToOsaka) {
    Type("34.6937", "135.5023");
    ASSERT_TRUE(LookUpAndWait("34.6937"));
    ASSERT_TRUE(WaitUntil([] { return Eval(Browser(), "!!tolveraSite.cell").toBool(); }));
    EXPECT_TRUE(gBoxes.isEmpty());
    const QJsonObject marker =
        QJsonDocument::fromJson(Eval(Browser(),
                                     "(() => { let m = null; tolveraMap.eachLayer(l => "
                                     "{ if (l instanceof L.Marker) m = l.getLatLng(); });"
                                     " return JSON.stringify(m); })()")
                                    .toString()
                                    .toUtf8())
            .object();
    EXPECT_NEAR(marker["lat"].toDouble(), 34.6937, 1e-6);
    EXPECT_NEAR(marker["lng"].toDouble(), 135.5023, 1e-6);
    // The red outline and its label carry the code that 取得 shows.
    const QString code = Form1->LabeledEdit5->Text();
    ASSERT_EQ(code.size(), 9);
    EXPECT_TRUE(code.startsWith(QStringLiteral("5235")));
    EXPECT_EQ(Eval(Browser(), "tolveraSite.halfSquare.code").toString(), code);
    EXPECT_EQ(Panel()["code"].toString(), code);
    EXPECT_EQ(Panel()["ARV"].toString(), QStringLiteral("1.23"));
    // The map is centred on it.
    EXPECT_NEAR(Eval(Browser(), "tolveraMap.getCenter().lat").toDouble(), 34.6937, 1e-3);
    QTest::qWait(500);
    const QString folder = QStringLiteral(TOLVERA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(Form1->Widget()->grab().save(folder + "/lookup-osaka.png"));
}

// A map page that defines no showPosition is left as it is: no message, nothing moves.
TEST_F(OneSite, APageWithoutTheFunctionIsUnaffected) {
    ASSERT_TRUE(ClickMapAndWait(QPoint(120, 260)));
    const QString before = Eval(Browser(), "JSON.stringify(tolveraSite.position)").toString();
    Eval(Browser(), "window.keptShowPosition = showPosition; showPosition = undefined; true");
    Type("34.6937", "135.5023");
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    QTest::qWait(500);
    Eval(Browser(), "showPosition = window.keptShowPosition; true");
    EXPECT_TRUE(gBoxes.isEmpty());
    EXPECT_EQ(Form1->LabeledEdit5->Text().size(), 9);
    EXPECT_EQ(Eval(Browser(), "JSON.stringify(tolveraSite.position)").toString(), before);
}

// The page writes "." whatever the locale; under a decimal-comma locale (run again under
// LANG=de_DE.UTF-8) a click followed by 取得 still fills every box.
TEST_F(OneSite, AClickThenTheLookUpFillsTheBoxesUnderTheUsersLocale) {
    const QChar separator = SysUtils::DecimalSeparator();
    if (qgetenv("LANG").startsWith("de_DE")) {
        ASSERT_EQ(separator, QLatin1Char(','));
    }
    ASSERT_TRUE(ClickMapAndWait(QPoint(140, 240)));
    EXPECT_TRUE(Form1->LabeledEdit1->Text().contains(separator))
        << Form1->LabeledEdit1->Text().toStdString();
    const QString panelCode = Panel()["code"].toString();
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    EXPECT_TRUE(gBoxes.isEmpty()) << (gBoxes.isEmpty() ? "" : gBoxes[0].Text.toStdString());
    EXPECT_EQ(Results(), QStringList({"1.21", "1.35", panelCode,
                                      QStringLiteral("0") + separator + QStringLiteral("0000")}));
}

// A service address the rule refuses: 取得 never asks it, and the map page says so with the
// notice that tolvera-lookup prints.
TEST_F(OneSite, ARefusedServiceAddressIsNeverAskedAndThePageSaysSo) {
    QSettings store(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
    const QString good = store.value(QStringLiteral("service/baseUrl")).toString();
    const QString refused = good + QStringLiteral("/%zz");
    store.setValue(QStringLiteral("service/baseUrl"), refused);
    store.sync();
    Type("35.6895", "139.6917");
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    EXPECT_TRUE(TargetsStartingWith("/map/api/").empty());
    EXPECT_TRUE(TargetsStartingWith("/%zz").empty());
    // The page reads the settings as its document is made.
    ASSERT_TRUE(ReloadPage());
    const QString notice =
        Eval(Browser(), "document.getElementById('notice').textContent").toString();
    EXPECT_TRUE(
        notice.contains(Hazard::UnusableSettingText(QStringLiteral("service/baseUrl"), refused)))
        << notice.toStdString();
    store.setValue(QStringLiteral("service/baseUrl"), good);
    store.sync();
    ASSERT_TRUE(ReloadPage());
}

// A tile address with a comma, unquoted in the settings file as a user writes it: kept whole.
TEST_F(OneSite, ATileAddressWithACommaIsKept) {
    QSettings store(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
    const QString file = store.fileName();
    QFile conf(file);
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray before = conf.readAll();
    conf.close();
    const QString base = QString::fromStdString(Service().BaseUrl());
    const QString tiles = base + QStringLiteral("/xyz/std/{z}/{x}/{y}.png?layers=a,b");
    QString contents = QString::fromUtf8(before);
    contents.replace(QRegularExpression(QStringLiteral("tileUrl=[^\\n]*")),
                     QStringLiteral("tileUrl=") + tiles);
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write(contents.toUtf8());
    conf.close();
    Service().ClearRequests();
    ASSERT_TRUE(ReloadPage());
    EXPECT_EQ(Eval(Browser(), "TOLVERA_SETTINGS.tileUrl").toString(), tiles);
    EXPECT_TRUE(Eval(Browser(), "TOLVERA_SETTINGS.problems.length === 0").toBool());
    EXPECT_TRUE(WaitUntil([] {
        for (const std::string& t : TargetsStartingWith("/xyz/std/"))
            if (t.ends_with(".png?layers=a,b"))
                return true;
        return false;
    }));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
    conf.write(before);
    conf.close();
    ASSERT_TRUE(ReloadPage());
}

// Without a table, the message as the user copies it from the error box with Ctrl+C is wholly in
// the user's language (run again under LANG=ja_JP.UTF-8: no English word in it then).
TEST_F(OneSite, TheMissingTablesMessageCopiedFromTheBoxIsInTheUsersLanguage) {
    const QString table = QDir(QFileInfo(Application->ExeName()).path()).filePath("500Mesh.dat");
    ASSERT_TRUE(QFile::rename(table, table + ".away"));
    Dialogs::SetMessagePresenter({});
    Forms::InstallQtMessagePresenter();
    QGuiApplication::clipboard()->clear();
    QString copied;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        copied = QGuiApplication::clipboard()->text();
        box->accept();
    });
    poll.start(50);
    Type("35.6895", "139.6917");
    QTest::mouseClick(Form1->Button1->Widget(), Qt::LeftButton);
    QFile::rename(table + ".away", table);
    ASSERT_TRUE(copied.startsWith(QStringLiteral("ファイル %1 は開けません。 ").arg(table)))
        << copied.toStdString();
    EXPECT_TRUE(copied.contains(QStringLiteral("探した場所")));
    if (qgetenv("LANG").startsWith("ja_JP")) {
        // Every place named, the rest has no Latin letter.
        QString words = copied;
        for (const QString& place : QStringList{table, QStringLiteral("/Tolvera/500Mesh.dat")})
            words.remove(place);
        words.remove(QRegularExpression(QStringLiteral("/[^ ,)]*")));
        EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
            << copied.toStdString();
    }
}

// Qt's own texts follow the user's locale as in the program: under Japanese settings a box's
// context menu is Japanese.
TEST_F(OneSite, ABoxsContextMenuFollowsTheUsersLocale) {
    if (!qgetenv("LANG").startsWith("ja_JP"))
        GTEST_SKIP() << "needs LANG=ja_JP.UTF-8";
    QLineEdit* box = Form1->LabeledEdit1->LineEdit();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(box, &event);
    ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    QStringList entries;
    for (QAction* action : QApplication::activePopupWidget()->actions())
        if (!action->isSeparator())
            entries << action->text().section(QLatin1Char('\t'), 0, 0);
    QApplication::activePopupWidget()->close();
    EXPECT_TRUE(entries.contains(QStringLiteral("コピー(&C)"))) << entries.join(u'|').toStdString();
}

} // namespace

int main(int argc, char** argv) {
    // As the program starts: Qt's own texts in the user's language, once the application exists.
    QTimer::singleShot(0, [] { TolveraUnit::InstallQtTranslations(QLocale::system()); });
    return MapWindow::RunTests(argc, argv, EverySiteValue);
}
