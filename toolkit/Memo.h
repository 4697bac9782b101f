/*
 * The lines object and the whole-text calls work on the one document inside the editor, so a
 * change through either shows in the other.
 */
#pragma once
// A multi-line edit box over QPlainTextEdit; its Lines are the document's lines.

#include "rtl/StringList.h"
#include "toolkit/Controls.h"

#include <memory>

class QPlainTextEdit;

class TCustomMemo : public TWinControl {
    Q_OBJECT
    Q_PROPERTY(TStrings* Lines READ Lines)
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;

    TStrings* Lines() const { return FLines.get(); }
    QPlainTextEdit* Editor() const { return FEditor; }

protected:
    void SetTextValue(const QString& v) override;
    QString GetText() const override;

private:
    // Declared before FLines, since the constructor hands this pointer to the object it makes
    // there.
    QPlainTextEdit* FEditor;
    std::unique_ptr<TStrings> FLines;
};

class TMemo : public TCustomMemo {
    Q_OBJECT
public:
    explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};
