// The window never shows a value beside a position it does not belong to; its Qt texts and its
// error box as a user reads and copies them.

#include "tests/app/FormFixture.h"

#include "app/QtTranslations.h"
#include "toolkit/Forms.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <gtest/gtest.h>

using TolveraUnit::TForm1;

namespace {

void FillResults(TForm1& f) {
    int n = 0;
    for (TLabeledEdit* result : {f.LabeledEdit3, f.LabeledEdit4, f.LabeledEdit5, f.LabeledEdit6})
        result->SetText(QString::number(++n));
}

bool ResultsEmpty(TForm1& f) {
    for (TLabeledEdit* result : {f.LabeledEdit3, f.LabeledEdit4, f.LabeledEdit5, f.LabeledEdit6})
        if (!result->Text().isEmpty())
            return false;
    return true;
}

TEST(Results, ANewPositionEmptiesThemAndNothingElseDoes) {
    TForm1& f = TestForm::Start();
    struct Case {
        const char* name;
        std::function<void(TForm1&)> act;
        bool empties;
    } const cases[] = {
        {"a map click", [](TForm1& f) { f.CaptionChanged(QStringLiteral("p:139.7,35.6")); }, true},
        {"a found address's position",
         [](TForm1& f) { f.CaptionChanged(QStringLiteral("p:135.5023,34.6937")); }, true},
        {"typing a latitude", [](TForm1& f) { QTest::keyClicks(f.LabeledEdit1->Widget(), "1"); },
         true},
        {"deleting from a longitude",
         [](TForm1& f) { QTest::keyClick(f.LabeledEdit2->Widget(), Qt::Key_Backspace); }, true},
        {"script setting a latitude",
         [](TForm1& f) { f.LabeledEdit1->SetText(QStringLiteral("36")); }, true},
        // The position stays: the results still belong to it.
        {"an address report", [](TForm1& f) { f.CaptionChanged(QStringLiteral("a:大阪市")); },
         false},
        {"the same position reported again",
         [](TForm1& f) { f.CaptionChanged(QStringLiteral("p:139.6917,35.6895")); }, false},
        {"typing an address", [](TForm1& f) { QTest::keyClicks(f.LabeledEdit7->Widget(), "x"); },
         false},
        {"a message too short", [](TForm1& f) { f.CaptionChanged(QStringLiteral("p:")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestForm::Reset();
        f.LabeledEdit1->SetText(QStringLiteral("35.6895"));
        f.LabeledEdit2->SetText(QStringLiteral("139.6917"));
        FillResults(f);
        c.act(f);
        EXPECT_EQ(ResultsEmpty(f), c.empties);
        EXPECT_TRUE(TestForm::Boxes().isEmpty());
    }
}

// Runs `act`, which opens a modal box or pops up a menu, and `inside` once it is up; `inside`
// must close it.
void WithModal(const std::function<void()>& act, const std::function<void(QWidget*)>& inside) {
    bool ran = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* up = QApplication::activePopupWidget();
        if (!up)
            up = QApplication::activeModalWidget();
        if (!up || ran)
            return;
        ran = true;
        poll.stop();
        inside(up);
    });
    poll.start(20);
    act();
    // A menu pops up without a loop of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, 5000));
}

// The error box's text can be selected; Ctrl+C copies all of it (a part when a part is
// selected), so that a user can paste it into a mail.
TEST(ErrorBox, ItsTextCanBeSelectedAndCtrlCCopiesTheWholeMessage) {
    TestForm::Start();
    const TMessagePresenter recorder = Dialogs::SetMessagePresenter({});
    Forms::InstallQtMessagePresenter();
    const QString message = QStringLiteral("ファイル /tmp/500Mesh.dat は開けません。 理由");
    QGuiApplication::clipboard()->clear();
    QString whole, part;
    WithModal([&] { Dialogs::ShowErrorBox(message); },
              [&](QWidget* up) {
                  auto* box = qobject_cast<QMessageBox*>(up);
                  ASSERT_NE(box, nullptr);
                  auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                  ASSERT_NE(label, nullptr);
                  EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
                  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
                  whole = QGuiApplication::clipboard()->text();
                  label->setSelection(0, 4);
                  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
                  part = QGuiApplication::clipboard()->text();
                  box->accept();
              });
    Dialogs::SetMessagePresenter(recorder);
    EXPECT_EQ(whole, Dialogs::ErrorBoxText(message));
    EXPECT_EQ(part, message.left(4));
}

// Qt's own texts in the user's language: a box's context menu under Japanese settings.
TEST(QtTexts, ABoxsContextMenuIsInTheUsersLanguage) {
    TForm1& f = TestForm::Start();
    QTranslator* japanese = TolveraUnit::InstallQtTranslations(QLocale(QLocale::Japanese));
    ASSERT_NE(japanese, nullptr) << "Qt's Japanese catalogue (qt6-translations-l10n) is missing";
    QStringList entries;
    QLineEdit* box = f.LabeledEdit1->LineEdit();
    WithModal(
        [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                    box->mapToGlobal(QPoint(5, 5)));
            QCoreApplication::sendEvent(box, &event);
        },
        [&](QWidget* up) {
            auto* menu = qobject_cast<QMenu*>(up);
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    entries << action->text();
            menu->close();
        });
    QCoreApplication::removeTranslator(japanese);
    delete japanese;
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_TRUE(entries.contains(QStringLiteral("元に戻す(&U)\tCtrl+Z")))
        << entries.join(u'|').toStdString();
    // No English word: only the accelerator letters and, after a tab, the shortcuts.
    for (QString entry : entries) {
        entry = entry.section(QLatin1Char('\t'), 0, 0).remove(QRegularExpression("\\(&.\\)"));
        EXPECT_FALSE(entry.contains(QRegularExpression("[A-Za-z]"))) << entry.toStdString();
    }
}

} // namespace
