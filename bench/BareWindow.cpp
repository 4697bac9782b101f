// bare-window: the start-up benchmark's baseline, a plain Qt Widgets window with the main
// window's boxes, buttons and title at their places and nothing else: no component layer, no
// browser engine, no WebEngine libraries.

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

// Places the label from the edit's position: it ends 3 px left of the edit and starts 4 px lower.
// With left 44 and labelWidth 28 the label spans x 13 to 41. Parent owns both widgets and deletes
// them.
void Box(QWidget* parent, int left, int top, int width, const QString& label, int labelWidth) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(left, top, width, 21);
    auto* text = new QLabel(label, parent);
    text->setGeometry(left - 3 - labelWidth, top + 4, labelWidth, 13);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Declared after the application so that it is destroyed first; a widget must not outlive
    // QApplication.
    QWidget window;
    window.setWindowTitle(QStringLiteral("地盤増幅率の検索"));
    window.setFixedSize(394, 540);
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(11);
    // Child widgets inherit this font, including those created further down.
    window.setFont(font);

    // Box positions are relative to this strip, not to the window.
    auto* top = new QWidget(&window);
    top->setGeometry(0, 0, 394, 153);
    Box(top, 44, 16, 115, QStringLiteral("緯度:"), 28);
    Box(top, 191, 16, 115, QStringLiteral("経度:"), 28);
    Box(top, 44, 43, 262, QStringLiteral("住所:"), 28);
    Box(top, 226, 91, 80, QStringLiteral("j-SHIS V2:"), 49);
    Box(top, 70, 91, 80, QStringLiteral("j-SHIS V1:"), 49);
    Box(top, 226, 118, 80, QStringLiteral("MeshCode:"), 54);
    Box(top, 70, 118, 80, QStringLiteral("500m Mesh:"), 58);
    (new QLabel(QStringLiteral("(世界測地系)"), top))->setGeometry(320, 19, 68, 13);
    (new QPushButton(QStringLiteral("取得"), top))->setGeometry(320, 116, 66, 25);
    (new QPushButton(QStringLiteral("検索"), top))->setGeometry(320, 40, 66, 25);
    auto* bevel = new QFrame(top);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(10, 77, 368, 2);

    auto* browserArea = new QFrame(&window);
    browserArea->setFrameShape(QFrame::Panel);
    browserArea->setFrameShadow(QFrame::Sunken);
    // Starts where the strip ends: 153 + 387 is the window's height of 540.
    browserArea->setGeometry(0, 153, 394, 387);

    // Called last because children added to an already visible parent stay hidden until shown
    // themselves.
    window.show();
    return application.exec();
}
