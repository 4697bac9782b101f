// The main window as the user sees it: layout, frame, focus order, hints, first-show navigation
// and the error box of the lookup command.

#include "tests/app/FormFixture.h"

#include "browser/TolveraWebBrowser.h"
#include "rtl/SysUtils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <gtest/gtest.h>

using TolveraUnit::TForm1;

namespace {

// For a child widget, geometry() is already in the parent widget's coordinates, border included,
// whereas the design bounds start inside that border.
QRect InParent(const QWidget* w) {
    return w->geometry();
}

// Each rectangle is x, y, width, height, and the name has to equal the component's Name, by which
// the form is searched.
struct Placement {
    const char* name;
    QRect bounds; // relative to the parent's client area
};

// Each control is checked twice: the bounds it reports itself, and the geometry of the Qt widget
// behind it. A control that is moved or resized in the design needs its row here changed as well.
TEST(MainWindow, EveryControlStandsWhereTheDesignPutsIt) {
    TForm1& f = TestForm::Start();
    const Placement controls[] = {
        {"Panel1", {0, 0, 394, 153}},         {"Panel2", {0, 153, 394, 387}},
        {"WebBrowser1", {0, 0, 390, 383}},    {"LabeledEdit1", {44, 16, 115, 21}},
        {"LabeledEdit2", {191, 16, 115, 21}}, {"Label1", {320, 19, 68, 13}},
        {"Button1", {320, 116, 66, 25}},      {"LabeledEdit3", {226, 91, 80, 21}},
        {"LabeledEdit4", {70, 91, 80, 21}},   {"LabeledEdit5", {226, 118, 80, 21}},
        {"LabeledEdit6", {70, 118, 80, 21}},  {"LabeledEdit7", {44, 43, 262, 21}},
        {"Button2", {320, 40, 66, 25}},       {"Bevel1", {10, 77, 368, 2}},
    };
    for (const Placement& p : controls) {
        SCOPED_TRACE(p.name);
        // The cast gives null both for an unknown name and for a component that is no TControl, so
        // the assertion below has to come before any use of c.
        auto* c = qobject_cast<TControl*>(f.FindComponent(QString::fromLatin1(p.name)));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->BoundsRect(), p.bounds);
        // The widget sits at the same place inside its parent's client area.
        const QPoint origin = c->Parent() ? c->Parent()->ClientOrigin() : QPoint();
        // Example: WebBrowser1 is designed at 0,0 in Panel2, whose client area starts at 2,2, so
        // its widget is expected at 2,2 with the size unchanged. A control without a parent is not
        // shifted.
        EXPECT_EQ(InParent(c->Widget()), p.bounds.translated(origin));
    }
    // The browser fills the sunken 2-pixel border of its panel.
    EXPECT_EQ(f.WebBrowser1->Widget()->parentWidget(), f.Panel2->Widget());
    // Panel2 measures 394 x 387; taking 2 pixels off each side leaves 390 x 383.
    EXPECT_EQ(f.WebBrowser1->Widget()->geometry(), QRect(2, 2, 390, 383));
}

// The label rectangles follow from the boxes. LabeledEdit1 starts at x 44, so a label 28 wide
// starts at 44 - 3 - 28 = 13; the box is 21 high at y 16, so a label 13 high starts at 16 + (21 -
// 13) / 2 = 20.
TEST(MainWindow, LabelsStandLeftOfTheirBoxesThreePixelsAwayCentred) {
    TForm1& f = TestForm::Start();
    struct {
        TLabeledEdit* edit;
        const char* text;
        QRect label;
    } labels[] = {
        {f.LabeledEdit1, "緯度:", {13, 20, 28, 13}},
        {f.LabeledEdit2, "経度:", {160, 20, 28, 13}},
        {f.LabeledEdit7, "住所:", {13, 47, 28, 13}},
        {f.LabeledEdit4, "j-SHIS V1:", {18, 95, 49, 13}},
        {f.LabeledEdit3, "j-SHIS V2:", {174, 95, 49, 13}},
        {f.LabeledEdit5, "MeshCode:", {169, 122, 54, 13}},
        {f.LabeledEdit6, "500m Mesh:", {9, 122, 58, 13}},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(l.edit->EditLabel()->Caption(), QString::fromUtf8(l.text));
        EXPECT_EQ(l.edit->EditLabel()->BoundsRect(), l.label);
        // On screen the label may be wider or taller than designed when the substitute font
        // needs it, but it keeps its right edge 3 pixels from the box and its vertical centre.
        const QRect shown = l.edit->EditLabel()->Widget()->geometry();
        EXPECT_TRUE(shown.contains(l.label));
        EXPECT_EQ(shown.right(), l.label.right());
        // QRect::center() rounds to whole pixels, so a label that grew by an odd number of pixels
        // may be off by one.
        EXPECT_NEAR(shown.center().y(), l.label.center().y(), 1);
        const QFontMetrics metrics(l.edit->EditLabel()->Widget()->font());
        EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(l.text)), shown.width());
        EXPECT_EQ(l.edit->EditLabel()->Widget()->parentWidget(), f.Panel1->Widget());
        // All tests of the process share one form, so this holds only while no earlier test has
        // left text in a box. Tests that fill the boxes stand further down.
        EXPECT_TRUE(l.edit->Text().isEmpty());
        EXPECT_FALSE(static_cast<QLineEdit*>(l.edit->Widget())->isReadOnly());
    }
}

TEST(MainWindow, FixedDialogFrameWithCloseButtonOnlyAndTheTitle) {
    TForm1& f = TestForm::Start();
    QWidget* w = f.Widget();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("地盤増幅率の検索"));
    EXPECT_EQ(w->size(), QSize(394, 540));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(w->minimumSize(), QSize(394, 540));
    EXPECT_EQ(w->maximumSize(), QSize(394, 540));
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // pixelSize() returns -1 for a font that was set in points, so this also checks that the size
    // was given in pixels, which the pixel layout relies on.
    EXPECT_EQ(w->font().pixelSize(), 11);
    EXPECT_EQ(f.LabeledEdit1->Widget()->font().pixelSize(), 11);
    // An icon without an image would give a null pixmap of size 0 x 0 here.
    EXPECT_EQ(w->windowIcon().pixmap(48, 48).size(), QSize(48, 48));
}

// The two buttons show their designed hints, and each result box one short line on what its
// number is and where it comes from; nothing else has a tooltip.
TEST(MainWindow, TheButtonsAndTheResultBoxesShowHints) {
    TForm1& f = TestForm::Start();
    EXPECT_EQ(f.Button1->Widget()->toolTip(), QStringLiteral("経緯度から地盤増幅率を取得します"));
    EXPECT_EQ(f.Button2->Widget()->toolTip(), QStringLiteral("住所から経緯度を取得します"));
    EXPECT_EQ(f.Button1->Caption(), QStringLiteral("取得"));
    EXPECT_EQ(f.Button2->Caption(), QStringLiteral("検索"));
    const struct {
        TLabeledEdit* box;
        const char16_t* says;
    } results[] = {{f.LabeledEdit4, u"モデル V1"},
                   {f.LabeledEdit3, u"モデル V2"},
                   {f.LabeledEdit5, u"日本測地系"},
                   {f.LabeledEdit6, u"500Mesh.dat"}};
    for (const auto& r : results) {
        SCOPED_TRACE(r.box->Name().toStdString());
        const QString tip = r.box->Widget()->toolTip();
        EXPECT_TRUE(tip.contains(QString::fromUtf16(r.says))) << tip.toStdString();
        EXPECT_FALSE(tip.contains(QLatin1Char('\n')));
        // The length is counted in UTF-16 units, not in bytes or screen columns.
        EXPECT_LE(tip.size(), 60);
    }
    for (int i = 0; i < f.ComponentCount(); ++i) {
        auto* c = qobject_cast<TControl*>(f.Components(i));
        if (!c || c == f.Button1 || c == f.Button2 ||
            std::any_of(std::begin(results), std::end(results),
                        [c](const auto& r) { return r.box == c; }))
            continue;
        SCOPED_TRACE(c->Name().toStdString());
        // This covers the address box too, whose tooltip is set by an address report, so the test
        // has to run before the one that sends such reports.
        EXPECT_TRUE(c->Widget()->toolTip().isEmpty());
    }
}

// After 検索 the address the page reports says in the box's tooltip how much of the typed one
// it covers: a municipality-only match is marked as such.
TEST(MainWindow, TheReportedAddressShowsHowSureTheMatchIs) {
    TForm1& f = TestForm::Start();
    f.LabeledEdit7->SetText(QStringLiteral("東京都新宿区西新宿2-8-1"));
    try {
        // The handler is called directly rather than through Click(), so that an exception from it
        // arrives in the catch below.
        f.Button2Click(f.Button2);
    } catch (const Exception&) {
        // The page beside the test program may answer the search otherwise; only the report
        // below counts.
    }
    f.CaptionChanged(QStringLiteral("a:東京都新宿区"));
    EXPECT_EQ(f.LabeledEdit7->Text(), QStringLiteral("東京都新宿区"));
    EXPECT_TRUE(f.LabeledEdit7->Widget()->toolTip().contains(QStringLiteral("市区町村までしか")))
        << f.LabeledEdit7->Widget()->toolTip().toStdString();
    // Both reports follow a single search. The first has already replaced the text of the box when
    // the second arrives, and the tooltip has to change with it.
    f.CaptionChanged(QStringLiteral("a:東京都新宿区西新宿二丁目8番"));
    EXPECT_TRUE(f.LabeledEdit7->Widget()->toolTip().contains(QStringLiteral("番地/号まで一致")))
        << f.LabeledEdit7->Widget()->toolTip().toStdString();
    TestForm::Reset();
}

TEST(MainWindow, TheFormOwnsEveryComponentFlatInDeclarationOrder) {
    TForm1& f = TestForm::Start();
    const char* names[] = {"Panel1",       "LabeledEdit1", "LabeledEdit2", "Button1",
                           "Bevel1",       "LabeledEdit3", "LabeledEdit4", "LabeledEdit5",
                           "LabeledEdit6", "Label1",       "IdHTTP1",      "LabeledEdit7",
                           "Button2",      "Panel2",       "WebBrowser1"};
    // The count is asserted first because the loop below indexes names by the form's own component
    // count and would otherwise run past the array.
    ASSERT_EQ(f.ComponentCount(), static_cast<int>(std::size(names)));
    for (int i = 0; i < f.ComponentCount(); ++i)
        EXPECT_EQ(f.Components(i)->Name(), QString::fromLatin1(names[i]));
    EXPECT_EQ(f.WebBrowser1->ClassName(), QStringLiteral("TWebBrowser"));
}

TEST(MainWindow, TabMovesThroughTheBoxesInTheDesignedOrder) {
    TForm1& f = TestForm::Start();
    const QList<QWidget*> expected = {f.LabeledEdit1->Widget(), f.LabeledEdit2->Widget(),
                                      f.Button1->Widget(),      f.LabeledEdit3->Widget(),
                                      f.LabeledEdit4->Widget(), f.LabeledEdit5->Widget(),
                                      f.LabeledEdit6->Widget(), f.LabeledEdit7->Widget(),
                                      f.Button2->Widget(),      f.WebBrowser1->Widget()};
    QList<QWidget*> seen;
    QWidget* w = expected.first();
    // The focus chain is a ring that also passes through widgets not listed here. The walk keeps
    // the listed ones in the order it first meets them; the guard ends it when one of them is not
    // in the ring, and the comparison then fails on the shorter list.
    for (int guard = 0; guard < 200 && seen.size() < expected.size(); ++guard) {
        if (expected.contains(w) && !seen.contains(w))
            seen.append(w);
        w = w->nextInFocusChain();
    }
    EXPECT_EQ(seen, expected);
}

TEST(MainWindow, FirstShowNavigatesToThePageBesideTheProgramOnce) {
    TForm1& f = TestForm::Start();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tolvera.page.XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    Application->SetExeNameForTesting(dir.path() + QStringLiteral("/Site.bin"));
    QFile html(dir.path() + QStringLiteral("/Site.html"));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write("<!doctype html><title>site</title><p>site page</p>");
    html.close();
    // The form navigates on its first show only, so no earlier test in this process may have shown
    // it. The program name and the page must also be in place before Show(), since the page is
    // looked for under the program's name: Site.bin leads to Site.html.
    ASSERT_TRUE(f.TheFirstForTesting());
    // The spy is connected before Show() so that the end of the load cannot be missed.
    QSignalSpy loaded(f.WebBrowser1->View(), &QWebEngineView::loadFinished);
    f.Show();
    EXPECT_FALSE(f.TheFirstForTesting());
    ASSERT_TRUE(loaded.wait(20000));
    const QUrl page = f.WebBrowser1->View()->url();
    EXPECT_EQ(page, QUrl::fromLocalFile(dir.path() + QStringLiteral("/Site.html")));

    // Hidden and shown again: no navigation.
    f.Hide();
    f.Show();
    // wait() returns false when no further load finishes within the 1.5 seconds, so a passing run
    // always spends that time here.
    EXPECT_FALSE(loaded.wait(1500));
    EXPECT_EQ(f.WebBrowser1->View()->url(), page);
}

TEST(MainWindow, TheWindowIsCentredOnTheScreen) {
    TForm1& f = TestForm::Start();
    f.Show();
    // Pending window events are handled first, so that the position and frame read below are up to
    // date.
    QApplication::processEvents();
    const QRect area = f.Widget()->screen()->availableGeometry();
    const QRect frame = f.Widget()->frameGeometry();
    EXPECT_NEAR(frame.center().x(), area.center().x(), 1);
    EXPECT_NEAR(frame.center().y(), area.center().y(), 1);
}

// Enter on a focused button presses it, as Space does: the key goes to the window as a key
// from the keyboard would, and reaches the button through the window's focus.
TEST(MainWindow, EnterOrSpaceOnAFocusedButtonPressesIt) {
    TForm1& f = TestForm::Start();
    f.Show();
    // The native window exists only once the form has been shown; before that, windowHandle() may
    // be null.
    QWindow* window = f.Widget()->windowHandle();
    ASSERT_NE(window, nullptr);
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier},
                {Qt::Key_Enter, Qt::KeypadModifier},
                {Qt::Key_Space, Qt::NoModifier}};
    for (TButton* button : {f.Button1, f.Button2}) {
        const TNotifyEvent handler = button->OnClick;
        int clicks = 0;
        button->OnClick = [&](TObject* sender) { clicks += sender == button ? 1 : 100; };
        for (const auto& k : keys) {
            SCOPED_TRACE(testing::Message() << button->Caption().toStdString() << " key " << k.Key);
            button->Widget()->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(window->focusObject(), button->Widget());
            clicks = 0;
            QTest::keyClick(window, k.Key, k.Modifiers);
            EXPECT_EQ(clicks, 1);
        }
        button->OnClick = handler;
    }
    // Enter on a box presses nothing.
    TestForm::Reset();
    // Reset() has emptied the latitude, so a press of 取得 would leave an error box; an empty list
    // therefore shows that it was not pressed.
    f.LabeledEdit1->Widget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(TestForm::Boxes().isEmpty());
    // The real 取得 behind Enter: an empty latitude ends in the error box.
    f.Button1->Widget()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_EQ(TestForm::Boxes().size(), 1);
    EXPECT_EQ(TestForm::Boxes().first().Text, QStringLiteral("'' は浮動小数点数ではありません."));
}

struct BadPosition {
    const char* latitude;
    const char* longitude;
    const char* message;
};

class LookupRefusesBadNumbers : public testing::TestWithParam<BadPosition> {};

TEST_P(LookupRefusesBadNumbers, ErrorBoxAfterTheResultBoxesWereCleared) {
    TForm1& f = TestForm::Start();
    TestForm::Reset();
    // The old texts make the clearing visible: the result boxes must end up empty even though the
    // lookup fails on its input.
    for (TLabeledEdit* e : {f.LabeledEdit3, f.LabeledEdit4, f.LabeledEdit5, f.LabeledEdit6})
        e->SetText(QStringLiteral("old"));
    f.LabeledEdit1->SetText(QString::fromUtf8(GetParam().latitude));
    f.LabeledEdit2->SetText(QString::fromUtf8(GetParam().longitude));
    f.Button1->Click();
    // Exactly one box is expected even when both texts are bad; for "abc" and "xyz" the message
    // names the latitude, so that one is converted first.
    ASSERT_EQ(TestForm::Boxes().size(), 1);
    const TMessageRequest& box = TestForm::Boxes().first();
    EXPECT_EQ(box.Caption, QStringLiteral("地盤増幅率の検索"));
    EXPECT_EQ(box.Type, TMsgDlgType::mtError);
    EXPECT_EQ(box.Text, QString::fromUtf8(GetParam().message));
    for (TLabeledEdit* e : {f.LabeledEdit3, f.LabeledEdit4, f.LabeledEdit5, f.LabeledEdit6})
        EXPECT_TRUE(e->Text().isEmpty());
}

// The last two rows are well-formed numbers that fit a double but exceed the largest 32-bit float,
// about 3.4e38, and so get the overflow message instead of the one for text that is no number.
INSTANTIATE_TEST_SUITE_P(
    Texts, LookupRefusesBadNumbers,
    testing::Values(BadPosition{"abc", "139.7", "'abc' は浮動小数点数ではありません."},
                    BadPosition{"", "139.7", "'' は浮動小数点数ではありません."},
                    BadPosition{"35.6", "", "'' は浮動小数点数ではありません."},
                    BadPosition{"abc", "xyz", "'abc' は浮動小数点数ではありません."},
                    BadPosition{"35,6", "139.7", "'35,6' は浮動小数点数ではありません."},
                    BadPosition{"1e39", "139.7", "浮動小数点数のオーバーフロー."},
                    BadPosition{"35.6", "-4e38", "浮動小数点数のオーバーフロー."}));

} // namespace

int main(int argc, char** argv) {
    // Qt reads this attribute when the application object is created, so it has to be set before
    // that; Qt WebEngine needs the shared contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The application object must exist before the first TestForm::Start() and outlive all tests,
    // which is why this program has its own main.
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
