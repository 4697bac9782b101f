#include "toolkit/Memo.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// The lines of a plain-text document, as the classic memo counts them: a line break at the end
// of the text ends the last line and starts none, so "a\n" holds one line and an empty document
// none. Objects are kept beside the lines only while the line count does not change under them.
class TMemoStrings : public TStrings {
public:
    explicit TMemoStrings(QPlainTextEdit* editor) : FEditor(editor) {}

    int Count() const override {
        const int blocks = FEditor->document()->blockCount();
        return EndsWithLineBreak() ? blocks - 1 : blocks;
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
        if (Index < Count()) {
            QTextCursor cursor(Block(Index));
            cursor.insertText(S + QStringLiteral("\n"));
        } else {
            // Appending: the last line's break, when the text has one, ends the new line's
            // predecessor; otherwise the new line needs one before it.
            QTextCursor cursor(FEditor->document());
            cursor.movePosition(QTextCursor::End);
            cursor.insertText(EndsWithLineBreak() ? S : QStringLiteral("\n") + S);
        }
        if (Index <= FObjects.size())
            FObjects.insert(Index, nullptr);
    }
    void DeleteItem(int Index) override {
        // The line with the break that ends it; the last line of a text without a final break
        // takes the break before it instead.
        QTextCursor cursor(Block(Index));
        if (Index + 1 < FEditor->document()->blockCount()) {
            cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        } else if (Index > 0) {
            cursor.movePosition(QTextCursor::PreviousBlock);
            cursor.movePosition(QTextCursor::EndOfBlock);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        } else {
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
        if (Index < FObjects.size())
            FObjects.removeAt(Index);
    }

private:
    QTextBlock Block(int Index) const { return FEditor->document()->findBlockByNumber(Index); }
    // Whether the text's last block is the empty one after a final line break (or the only,
    // empty, block of an empty document).
    bool EndsWithLineBreak() const { return FEditor->document()->lastBlock().text().isEmpty(); }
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
