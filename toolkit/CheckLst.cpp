/*
 * Keeps everything about an entry in its QListWidgetItem: text, object, header and disabled marks,
 * and check state. Entries arrive through the TStrings view, which lets the list box prepare each
 * new one. Setters change the stored data, and ApplyFlags then derives the item flags and the bold
 * font from it. An entry's check state lives in one of two roles, depending on whether it is a
 * header.
 */
#include "toolkit/CheckLst.h"

#include "rtl/SysUtils.h"

#include <QFont>
#include <QListWidget>

namespace {

constexpr int kObjectRole = Qt::UserRole + 1;
constexpr int kHeaderRole = Qt::UserRole + 2;
constexpr int kDisabledRole = Qt::UserRole + 3;
// A header's check state, kept while it shows no check box.
constexpr int kStateRole = Qt::UserRole + 4;

} // namespace

// A list box's entries as a TStrings.
class TListBoxStrings : public TStrings {
public:
    explicit TListBoxStrings(TCustomListBox* box) : FBox(box) {}
    int Count() const override { return FBox->FList->count(); }
    void Clear() override { FBox->FList->clear(); }

protected:
    QString Get(int Index) const override { return FBox->FList->item(Index)->text(); }
    void Put(int Index, const QString& S) override { FBox->FList->item(Index)->setText(S); }
    TObject* GetObject(int Index) const override {
        // An entry without an object yields null here.
        return qobject_cast<TObject*>(
            FBox->FList->item(Index)->data(kObjectRole).value<QObject*>());
    }
    void PutObject(int Index, TObject* AObject) override {
        FBox->FList->item(Index)->setData(kObjectRole, QVariant::fromValue<QObject*>(AObject));
    }
    void InsertItem(int Index, const QString& S) override {
        auto* entry = new QListWidgetItem(S);
        // The entry joins the list before it is prepared, so an override of PrepareEntry can rely
        // on its being there.
        FBox->FList->insertItem(Index, entry);
        FBox->PrepareEntry(entry);
    }
    // takeItem gives up the list's ownership, so the entry must be deleted here.
    void DeleteItem(int Index) override { delete FBox->FList->takeItem(Index); }

private:
    TCustomListBox* FBox;
};

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner), FList(new QListWidget), FItems(std::make_unique<TListBoxStrings>(this)) {
    FList->setFocusPolicy(Qt::StrongFocus);
    SetWidget(FList);
}

TCustomListBox::~TCustomListBox() = default;

int TCustomListBox::Count() const {
    return FList->count();
}
int TCustomListBox::ItemIndex() const {
    // Qt reports -1 when there is no current entry.
    return FList->currentRow();
}
void TCustomListBox::SetItemIndex(int v) {
    FList->setCurrentRow(v);
}

QListWidgetItem* TCustomListBox::Entry(int Index) const {
    if (Index < 0 || Index >= FList->count())
        throw EListError(Index);
    return FList->item(Index);
}

void TCheckListBox::PrepareEntry(QListWidgetItem* entry) {
    // Qt draws a check box only for an entry that has check state data, so even an unchecked one
    // needs it set.
    entry->setCheckState(Qt::Unchecked);
    ApplyFlags(entry);
}

void TCheckListBox::ApplyFlags(QListWidgetItem* entry) const {
    const bool header = entry->data(kHeaderRole).toBool();
    // Flags are rebuilt from nothing, so header and disabled combine in any order: an enabled
    // header ends with ItemIsEnabled alone.
    Qt::ItemFlags flags = Qt::NoItemFlags;
    if (!entry->data(kDisabledRole).toBool())
        flags |= Qt::ItemIsEnabled;
    if (!header)
        flags |= Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    entry->setFlags(flags);
    QFont font = entry->font();
    font.setBold(header);
    entry->setFont(font);
}

void TCheckListBox::SetChecked(int Index, bool Value) {
    SetState(Index, Value ? cbChecked : cbUnchecked);
}

TCheckBoxState TCheckListBox::State(int Index) const {
    const QListWidgetItem* entry = Entry(Index);
    const QVariant state = entry->data(kHeaderRole).toBool() ? entry->data(kStateRole)
                                                             : entry->data(Qt::CheckStateRole);
    // Mapped by name because the numbers differ: PartiallyChecked is 1 and Checked 2 in Qt, but
    // cbChecked is 1 and cbGrayed 2.
    switch (static_cast<Qt::CheckState>(state.toInt())) {
    case Qt::Checked:
        return cbChecked;
    case Qt::PartiallyChecked:
        return cbGrayed;
    case Qt::Unchecked:
        break;
    }
    return cbUnchecked;
}

void TCheckListBox::SetState(int Index, TCheckBoxState Value) {
    static constexpr Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    // Must precede the array access below, whose order follows TCheckBoxState.
    if (Value < cbUnchecked || Value > cbGrayed)
        throw EConvertError(QStringLiteral("チェック状態 %1 は無効です").arg(int(Value)));
    QListWidgetItem* entry = Entry(Index);
    entry->setData(entry->data(kHeaderRole).toBool() ? kStateRole : Qt::CheckStateRole,
                   static_cast<int>(states[Value]));
}

bool TCheckListBox::Header(int Index) const {
    return Entry(Index)->data(kHeaderRole).toBool();
}

void TCheckListBox::SetHeader(int Index, bool Value) {
    QListWidgetItem* entry = Entry(Index);
    // Repeating the same value must do nothing: a second move would overwrite the kept state with
    // the emptied role.
    if (Value == entry->data(kHeaderRole).toBool())
        return;
    // A header shows no check box; its state is kept aside until it stops being one.
    const int from = Value ? Qt::CheckStateRole : kStateRole;
    const int to = Value ? kStateRole : Qt::CheckStateRole;
    // Read before the source role is cleared; a checked entry turned into a header and back is
    // checked again.
    const QVariant state = entry->data(from);
    entry->setData(from, QVariant());
    entry->setData(to, state);
    entry->setData(kHeaderRole, Value);
    ApplyFlags(entry);
}

bool TCheckListBox::ItemEnabled(int Index) const {
    return !Entry(Index)->data(kDisabledRole).toBool();
}

void TCheckListBox::SetItemEnabled(int Index, bool Value) {
    QListWidgetItem* entry = Entry(Index);
    // Stored as disabled, so an entry that never had the mark reads as false and counts as
    // enabled.
    entry->setData(kDisabledRole, !Value);
    ApplyFlags(entry);
}
