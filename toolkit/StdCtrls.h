#pragma once
// The standard controls the main window is made of.

#include "toolkit/Controls.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

// A static text. Not windowed: it has no handle and takes no focus.
class TLabel : public TControl {
    Q_OBJECT
public:
    explicit TLabel(TComponent* AOwner);
    // Where a text wider than the designed box grows on screen: a label that stands left of its
    // edit box keeps its right edge, any other its left edge. The designed bounds stay.
    void SetGrowsLeft(bool v);

protected:
    void SetTextValue(const QString& v) override;
    QString GetText() const override;
    // The designed box, widened and heightened just enough for the text in the font at hand
    // (a substitute for Tahoma is often wider and taller).
    void UpdateWidgetGeometry() override;
    bool FGrowsLeft = false;

private:
    QLabel* FLabel;
};

// A lowered box drawn as a horizontal line when it is 2 pixels high.
class TBevel : public TControl {
    Q_OBJECT
public:
    explicit TBevel(TComponent* AOwner);
};

class TButton : public TWinControl {
    Q_OBJECT
public:
    explicit TButton(TComponent* AOwner);
    TNotifyEvent OnClick;
    // Performs the click as if the user pressed the button.
    Q_INVOKABLE void Click();

protected:
    void SetTextValue(const QString& v) override;
    QString GetText() const override;

private:
    QPushButton* FButton;
};

class TEdit : public TWinControl {
    Q_OBJECT
public:
    explicit TEdit(TComponent* AOwner);
    QLineEdit* LineEdit() const { return FEdit; }
    // After every change of the text, typed or set (not when it is set to the text it holds).
    TNotifyEvent OnChange;

protected:
    void SetTextValue(const QString& v) override;
    QString GetText() const override;

private:
    QLineEdit* FEdit;
};

// The label of a labelled edit: owned by the edit, drawn on the edit's parent.
class TBoundLabel : public TLabel {
    Q_OBJECT
public:
    explicit TBoundLabel(TComponent* AOwner) : TLabel(AOwner) {}
};

enum class TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

// An edit box with its label placed left of it, 3 pixels away, centred vertically.
class TLabeledEdit : public TEdit {
    Q_OBJECT
    Q_PROPERTY(TBoundLabel* EditLabel READ EditLabel)
public:
    explicit TLabeledEdit(TComponent* AOwner);
    TBoundLabel* EditLabel() const { return FEditLabel; }
    int LabelSpacing() const { return FLabelSpacing; }
    void SetParent(TWinControl* AParent) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Places the label again (after its size changed).
    void SetLabelPosition(TLabelPosition position);

private:
    TBoundLabel* FEditLabel;
    TLabelPosition FLabelPosition = TLabelPosition::lpLeft;
    int FLabelSpacing = 3;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised };
enum class TBorderStyle { bsNone, bsSingle };

// A container. With a single border its client area is inset by the 2-pixel sunken frame.
class TPanel : public TWinControl {
    Q_OBJECT
public:
    explicit TPanel(TComponent* AOwner);
    void SetBorderStyle(TBorderStyle style);
    void SetBevelOuter(TBevelCut cut);
    QPoint ClientOrigin() const override;
    QSize ClientSize() const override;

protected:
    void SetTextValue(const QString& v) override;

private:
    QFrame* FFrame;
    TBorderStyle FBorderStyle = TBorderStyle::bsNone;
    TBevelCut FBevelOuter = TBevelCut::bvRaised;
};
