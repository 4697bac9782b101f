#include "toolkit/StdCtrls.h"

#include "toolkit/Forms.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner), FLabel(new QLabel) {
    FLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // By default QLabel guesses whether a text is rich; plain format shows markup characters as
    // written.
    FLabel->setTextFormat(Qt::PlainText);
    SetWidget(FLabel);
}

void TLabel::SetGrowsLeft(bool v) {
    FGrowsLeft = v;
    FLabel->setAlignment((v ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    UpdateWidgetGeometry();
}

void TLabel::SetTextValue(const QString& v) {
    FLabel->setText(v);
    UpdateWidgetGeometry();
}

void TLabel::UpdateWidgetGeometry() {
    TControl::UpdateWidgetGeometry();
    if (!Parent() || FLabel->text().isEmpty())
        return;
    QRect shown = FLabel->geometry();
    const QFontMetrics metrics(FLabel->font());
    // A 60-pixel text in a 40-pixel label needs 60 + 1 - 40 = 21 more pixels, taken on the right,
    // or on the left when FGrowsLeft is set. Only the QLabel is enlarged; the control's own bounds
    // are not set here.
    const int extraWidth = metrics.horizontalAdvance(FLabel->text()) + 1 - shown.width();
    if (extraWidth > 0) {
        if (FGrowsLeft)
            shown.setLeft(shown.left() - extraWidth);
        else
            shown.setRight(shown.right() + extraWidth);
    }
    const int extraHeight = metrics.height() - shown.height();
    if (extraHeight > 0) {
        // An odd pixel goes below: 3 missing pixels move the top up by 1 and the bottom down by 2.
        shown.setTop(shown.top() - extraHeight / 2);
        shown.setBottom(shown.bottom() + (extraHeight - extraHeight / 2));
    }
    FLabel->setGeometry(shown);
}
QString TLabel::GetText() const {
    return FLabel->text();
}

TBevel::TBevel(TComponent* AOwner) : TControl(AOwner) {
    auto* frame = new QFrame;
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setLineWidth(1);
    SetWidget(frame);
}

namespace {

// A push button that Enter presses while it has the focus, as Space does. (Qt leaves Enter to a
// dialog's default button; the classic toolkit presses the focused button.)
class TPushButtonWidget : public QPushButton {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // Enter on the number pad carries KeypadModifier, which must not count as a chord;
        // Ctrl+Enter and the like go on to Qt.
        const Qt::KeyboardModifiers chord = event->modifiers() & ~Qt::KeypadModifier;
        if (enter && chord == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner), FButton(new TPushButtonWidget) {
    FButton->setAutoDefault(false);
    FButton->setFocusPolicy(Qt::StrongFocus);
    SetWidget(FButton);
    QObject::connect(FButton, &QPushButton::clicked, this, [this] { Click(); });
}

void TButton::Click() {
    // Every handler runs through the application's dispatcher: no exception reaches Qt.
    TApplication::Dispatch([this] {
        if (OnClick)
            OnClick(this);
    });
}

void TButton::SetTextValue(const QString& v) {
    FButton->setText(v);
}
QString TButton::GetText() const {
    return FButton->text();
}

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner), FEdit(new QLineEdit) {
    FEdit->setMaxLength(std::numeric_limits<int>::max());
    FEdit->setFocusPolicy(Qt::StrongFocus);
    SetWidget(FEdit);
    QObject::connect(FEdit, &QLineEdit::textChanged, this, [this] {
        TApplication::Dispatch([this] {
            if (OnChange)
                OnChange(this);
        });
    });
}

void TEdit::SetTextValue(const QString& v) {
    FEdit->setText(v);
}
QString TEdit::GetText() const {
    return FEdit->text();
}

TLabeledEdit::TLabeledEdit(TComponent* AOwner) : TEdit(AOwner), FEditLabel(new TBoundLabel(this)) {
    FEditLabel->SetName(QStringLiteral("SubLabel"));
    FEditLabel->SetGrowsLeft(true);
    // Zero width is enough because the label's widget grows to fit its text.
    FEditLabel->SetBounds(0, 0, 0, 13);
}

void TLabeledEdit::SetParent(TWinControl* AParent) {
    TEdit::SetParent(AParent);
    // The label's position is computed from the edit's Left and Top, so both need the same parent.
    FEditLabel->SetParent(AParent);
    SetLabelPosition(FLabelPosition);
}

void TLabeledEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    SetLabelPosition(FLabelPosition);
}

void TLabeledEdit::SetLabelPosition(TLabelPosition position) {
    FLabelPosition = position;
    if (!FEditLabel)
        return;
    FEditLabel->SetGrowsLeft(position == TLabelPosition::lpLeft);
    const int lw = FEditLabel->Width();
    const int lh = FEditLabel->Height();
    int x = Left(), y = Top();
    // For an edit at top 20 and 21 high, with a label 13 high and a spacing of 3, left and right
    // give y = 20 + 8 / 2 = 24, above gives 4 and below gives 44.
    switch (position) {
    case TLabelPosition::lpLeft:
        x = Left() - lw - FLabelSpacing;
        y = Top() + (Height() - lh) / 2;
        break;
    case TLabelPosition::lpRight:
        x = Left() + Width() + FLabelSpacing;
        y = Top() + (Height() - lh) / 2;
        break;
    case TLabelPosition::lpAbove:
        y = Top() - lh - FLabelSpacing;
        break;
    case TLabelPosition::lpBelow:
        y = Top() + Height() + FLabelSpacing;
        break;
    }
    FEditLabel->SetBounds(x, y, lw, lh);
}

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner), FFrame(new QFrame) {
    FFrame->setFocusPolicy(Qt::NoFocus);
    SetWidget(FFrame);
    SetBevelOuter(TBevelCut::bvNone);
}

void TPanel::SetBorderStyle(TBorderStyle style) {
    FBorderStyle = style;
    if (style == TBorderStyle::bsSingle) {
        // The classic sunken single border: two pixels on every side.
        FFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        FFrame->setLineWidth(2);
    } else {
        FFrame->setFrameStyle(QFrame::NoFrame);
    }
    // The client origin depends on the style just stored, so each child is given its own bounds
    // again before aligning.
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->SetBounds(Controls(i)->Left(), Controls(i)->Top(), Controls(i)->Width(),
                               Controls(i)->Height());
    AlignControls();
}

void TPanel::SetBevelOuter(TBevelCut cut) {
    FBevelOuter = cut;
}

QPoint TPanel::ClientOrigin() const {
    return FBorderStyle == TBorderStyle::bsSingle ? QPoint(2, 2) : QPoint(0, 0);
}

QSize TPanel::ClientSize() const {
    // Two pixels on each side: 100 by 50 leaves 96 by 46, and a panel narrower than 4 gives width
    // 0, not a negative one.
    const int inset = FBorderStyle == TBorderStyle::bsSingle ? 4 : 0;
    return {std::max(0, Width() - inset), std::max(0, Height() - inset)};
}

void TPanel::SetTextValue(const QString& v) {
    // A panel's caption is drawn in its middle; the program's panels have none.
    TWinControl::SetTextValue(v);
}
