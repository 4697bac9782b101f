#include "toolkit/Forms.h"

#include "rtl/Dialogs.h"
#include "rtl/SysUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHideEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

// The form's top-level window: it reports showing and closing to its form.
class TFormWidget : public QWidget {
public:
    explicit TFormWidget(TForm* form) : FForm(form) {}
    // The form is going: the window, destroyed after it, reports to nobody.
    void Detach() { FForm = nullptr; }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (!event->spontaneous() && FForm)
            FForm->DoShow();
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (FForm)
            FForm->FrameMayHaveChanged();
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (FForm)
            FForm->FrameMayHaveChanged();
    }
    // A spontaneous hide (the window minimised) leaves the form visible, as in the classic
    // toolkit; hiding or closing it does not.
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        if (!event->spontaneous() && FForm)
            FForm->WindowHidden();
    }

private:
    TForm* FForm;
};

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    auto* w = new TFormWidget(this);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setAutoFillBackground(true);
    // The classic button-face background.
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    w->setPalette(palette);
    SetWidget(w);
    // Created hidden.
    TControl::SetVisible(false);
    if (Screen)
        Screen->FForms.append(this);
}

TForm::~TForm() {
    if (auto* window = static_cast<TFormWidget*>(Widget()))
        window->Detach();
    if (Screen)
        Screen->FForms.removeOne(this);
}

void TForm::AfterConstruction() {
    UpdateTabOrder();
    TApplication::Dispatch([this] {
        if (OnCreate)
            OnCreate(this);
    });
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
    FBorderStyle = style;
    QWidget* w = Widget();
    if (style == TFormBorderStyle::bsDialog) {
        w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        w->setFixedSize(Width(), Height());
    } else {
        w->setWindowFlags(Qt::Window);
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TForm::UpdateWidgetGeometry() {
    QWidget* w = Widget();
    if (!w)
        return;
    if (FBorderStyle == TFormBorderStyle::bsDialog)
        w->setFixedSize(Width(), Height());
    else
        w->resize(Width(), Height());
}

void TForm::SetFont(const QFont& font) {
    Widget()->setFont(font);
}
QFont TForm::Font() const {
    return Widget()->font();
}

void TForm::SetTextValue(const QString& v) {
    Widget()->setWindowTitle(v);
}
QString TForm::GetText() const {
    return Widget()->windowTitle();
}

// Centres the window's frame (title bar and borders included) in the screen's available area.
// Before the window manager has framed the window its frame is not known and the client area
// stands in for it; FrameMayHaveChanged centres again once the frame is there.
void TForm::PlaceOnScreen() {
    QWidget* w = Widget();
    if (FPosition != TPosition::poScreenCenter)
        return;
    // The program centres its window itself rather than trusting a window manager to.
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frame = w->frameGeometry().size().expandedTo(QSize(Width(), Height()));
    FAwaitingFrame = frame == QSize(Width(), Height());
    // A top-level widget's position is its frame's.
    w->move(area.x() + (area.width() - frame.width()) / 2,
            area.y() + (area.height() - frame.height()) / 2);
}

void TForm::FrameMayHaveChanged() {
    QWidget* w = Widget();
    if (!FAwaitingFrame || !w->isVisible() || w->frameGeometry().size() == w->size())
        return;
    FAwaitingFrame = false;
    PlaceOnScreen();
}

void TForm::Show() {
    QWidget* w = Widget();
    if (!FPlaced) {
        FPlaced = true;
        PlaceOnScreen();
    }
    TControl::SetVisible(true);
    w->show();
    w->raise();
    w->activateWindow();
}

void TForm::Hide() {
    TControl::SetVisible(false);
    Widget()->hide();
}

void TForm::Close() {
    Widget()->close();
}

void TForm::SetVisible(bool v) {
    if (v)
        Show();
    else
        Hide();
}

void TForm::WindowHidden() {
    TControl::SetVisible(false);
}

bool TForm::Showing() const {
    return Widget() && Widget()->isVisible();
}

void TForm::DoShow() {
    TApplication::Dispatch([this] {
        if (OnShow)
            OnShow(this);
    });
}

void TForm::UpdateTabOrder() {
    const QList<QWidget*> chain = TabChain();
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TForm* TScreen::Forms(int index) const {
    if (index < 0 || index >= FForms.size())
        throw EListError(index);
    return FForms.at(index);
}

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {
    SetName(QStringLiteral("Application"));
    Application = this;
    Screen = new TScreen(nullptr);
    Screen->SetName(QStringLiteral("Screen"));
}

TApplication::~TApplication() {
    // Forms go before the screen that lists them.
    while (ComponentCount() > 0)
        delete Components(ComponentCount() - 1);
    delete Screen;
    Screen = nullptr;
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::SetTitle(const QString& title) {
    FTitle = title;
    Dialogs::SetApplicationTitle(title);
}

QString TApplication::ExeName() const {
    return FExeNameOverride.isEmpty() ? QCoreApplication::applicationFilePath() : FExeNameOverride;
}

void TApplication::AdoptForm(TForm* form) {
    if (!FMainForm)
        FMainForm = form;
    form->AfterConstruction();
}

int TApplication::Run() {
    if (!FMainForm)
        return 0;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, &QCoreApplication::quit);
    FMainForm->Show();
    return QApplication::exec();
}

void TApplication::ShowException(const QString& message) {
    Dialogs::ShowErrorBox(message);
}

void TApplication::Dispatch(const std::function<void()>& handler) {
    auto report = [](const QString& message) {
        if (Application)
            Application->ShowException(message);
        else
            Dialogs::ShowErrorBox(message);
    };
    try {
        handler();
    } catch (const Exception& e) {
        report(e.Message());
    } catch (const std::exception& e) {
        report(QString::fromUtf8(e.what()));
    } catch (...) {
        report(QStringLiteral("不明な例外"));
    }
}

namespace Forms {
void InstallQtMessagePresenter() {
    Dialogs::SetMessagePresenter([](const TMessageRequest& request) {
        QMessageBox box(
            request.Type == TMsgDlgType::mtError ? QMessageBox::Critical : QMessageBox::NoIcon,
            request.Caption, request.Text, QMessageBox::Ok,
            Application && Application->MainForm() ? Application->MainForm()->Widget() : nullptr);
        // Messages quote what the user typed or a page sent: shown as written, never as markup.
        box.setTextFormat(Qt::PlainText);
        // A user pastes the message into a mail: the text can be selected, and Ctrl+C copies
        // the whole message (as the platform's own boxes do on Windows), or the part selected.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QShortcut copy(QKeySequence::Copy, &box);
        QObject::connect(&copy, &QShortcut::activated, &box, [&box, &request] {
            const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            const QString selected = label ? label->selectedText() : QString();
            QGuiApplication::clipboard()->setText(selected.isEmpty() ? request.Text : selected);
        });
        box.exec();
    });
}
} // namespace Forms
