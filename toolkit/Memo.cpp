#include "toolkit/Memo.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The lines of a plain-text document; an empty document has no lines. Objects are kept beside
// the lines only while the line count does not change under them.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(QPlainTextEdit* editor) : FEditor(editor) {}

    int Count() const override {
        if (FEditor->document()->isEmpty())
            return 0;
        return FEditor->document()->blockCount();
    }
    void Clear() override {
        FEditor->clear();
        FObjects.clear();
    }

protected:
    QString Get(int Index) const override { return Block(Index).text(); }
    void Put(int Index, const QString& S) override {
        QTextCursor cursor(Block(Index));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(S);
    }
    TObject* GetObject(int Index) const override { return FObjects.value(Index); }
    void PutObject(int Index, TObject* AObject) override {
        if (FObjects.size() < Count())
            FObjects.resize(Count());
        FObjects[Index] = AObject;
    }
    void InsertItem(int Index, const QString& S) override {
        const int count = Count();
        if (count == 0) {
            FEditor->setPlainText(S);
        } else if (Index == count) {
            QTextCursor cursor(FEditor->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(QStringLiteral("\n") + S);
        } else {
            QTextCursor cursor(Block(Index));
            cursor.insertText(S + QStringLiteral("\n"));
        }
        if (Index <= FObjects.size())
            FObjects.insert(Index, nullptr);
    }
    void DeleteItem(int Index) override {
        if (Count() == 1) {
            FEditor->clear();
        } else {
            QTextCursor cursor(Block(Index));
            // The line and the break that separates it from its neighbour.
            if (Index + 1 < Count()) {
                cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            } else {
                cursor.movePosition(QTextCursor::PreviousBlock);
                cursor.movePosition(QTextCursor::EndOfBlock);
                cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            }
            cursor.removeSelectedText();
        }
        if (Index < FObjects.size())
            FObjects.removeAt(Index);
    }

private:
    QTextBlock Block(int Index) const { return FEditor->document()->findBlockByNumber(Index); }
    QPlainTextEdit* FEditor;
    QList<TObject*> FObjects;
};

} // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner)
    : TWinControl(AOwner), FEditor(new QPlainTextEdit),
      FLines(std::make_unique<TMemoStrings>(FEditor)) {
    FEditor->setFocusPolicy(Qt::StrongFocus);
    SetWidget(FEditor);
}

TCustomMemo::~TCustomMemo() = default;

void TCustomMemo::SetTextValue(const QString& v) {
    FEditor->setPlainText(v);
}
QString TCustomMemo::GetText() const {
    return FEditor->toPlainText();
}
