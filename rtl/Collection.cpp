#include "rtl/Collection.h"

#include "rtl/SysUtils.h"

TCollectionItem::TCollectionItem(TCollection* Collection) {
    if (Collection)
        Collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
    if (FCollection)
        FCollection->RemoveItem(this);
}

int TCollectionItem::Index() const {
    return FCollection ? static_cast<int>(FCollection->FItems.indexOf(this)) : -1;
}

void TCollectionItem::SetIndex(int Value) {
    const int from = Index();
    if (from < 0 || Value == from)
        return;
    if (Value < 0 || Value >= FCollection->Count())
        throw EListError(Value);
    FCollection->FItems.move(from, Value);
    FCollection->Changed();
}

TCollection::~TCollection() {
    // Items leave first so that none reports back to a collection being destroyed.
    while (!FItems.isEmpty()) {
        TCollectionItem* item = FItems.takeLast();
        item->FCollection = nullptr;
        delete item;
    }
}

TCollectionItem* TCollection::Items(int Index) const {
    if (Index < 0 || Index >= FItems.size())
        throw EListError(Index);
    return FItems.at(Index);
}

void TCollection::Delete(int Index) {
    delete Items(Index);
}

void TCollection::Clear() {
    while (!FItems.isEmpty())
        delete FItems.last();
}

void TCollection::InsertItem(TCollectionItem* item) {
    item->FCollection = this;
    item->FID = FNextID++;
    // No Changed() here: the item is not built yet; a kind that reports changes does so from
    // its own constructor.
    FItems.append(item);
}

void TCollection::RemoveItem(TCollectionItem* item) {
    FItems.removeOne(item);
    item->FCollection = nullptr;
    Changed();
}
