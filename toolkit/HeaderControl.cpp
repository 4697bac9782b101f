/*
 * Keeps a QHeaderView in step with a collection of sections. A change to a section is reported to
 * its collection and on to the control, which then rewrites all headings and widths from the
 * collection. The flow is one way: nothing is read back from the Qt header.
 */
#include "toolkit/HeaderControl.h"

#include <QHeaderView>
#include <QStandardItemModel>

THeaderSection::THeaderSection(THeaderSections* Sections) : TCollectionItem(Sections) {
    Changed();
}

void THeaderSection::SetText(const QString& v) {
    FText = v;
    Changed();
}

void THeaderSection::SetWidth(int v) {
    FWidth = qMax(0, v);
    Changed();
}

// Sums the widths of the sections before this one: after widths 50 and 80 the third section starts
// at 130. Outside a collection the result is 0.
int THeaderSection::Left() const {
    int left = 0;
    if (TCollection* sections = Collection())
        for (int i = 0; i < Index(); ++i)
            left += static_cast<THeaderSection*>(sections->Items(i))->Width();
    return left;
}

void THeaderSection::Changed() {
    if (auto* sections = static_cast<THeaderSections*>(Collection()))
        sections->Changed();
}

THeaderSection* THeaderSections::Items(int Index) const {
    return static_cast<THeaderSection*>(TCollection::Items(Index));
}

void THeaderSections::Changed() {
    if (FControl)
        FControl->UpdateSections();
}

THeaderControl::THeaderControl(TComponent* AOwner)
    : TWinControl(AOwner), FHeader(new QHeaderView(Qt::Horizontal)),
      FModel(new QStandardItemModel(FHeader)), FSections(std::make_unique<THeaderSections>(this)) {
    FHeader->setModel(FModel);
    FHeader->setSectionResizeMode(QHeaderView::Fixed);
    FHeader->setStretchLastSection(false);
    SetWidget(FHeader);
}

THeaderControl::~THeaderControl() {
    // The sections go first, while the header they report to is still whole.
    FSections.reset();
}

void THeaderControl::UpdateSections() {
    // The reset() in the destructor empties this pointer before it deletes the collection, so a
    // change reported during that teardown stops here.
    if (!FSections)
        return;
    const int count = FSections->Count();
    FModel->setColumnCount(count);
    for (int i = 0; i < count; ++i) {
        THeaderSection* section = FSections->Items(i);
        FModel->setHeaderData(i, Qt::Horizontal, section->Text());
        FHeader->resizeSection(i, section->Width());
    }
}
