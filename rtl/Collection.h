#pragma once
// An owned, ordered list of items. Each item knows its position (Index) and keeps an identifier
// (ID) that the collection hands out once and never reuses.

#include "rtl/Classes.h"

class TCollection;

class TCollectionItem : public TObject {
    Q_OBJECT
public:
    // Joins the collection at its end (none: a free-standing item).
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    int Index() const;
    void SetIndex(int Value);
    int ID() const { return FID; }

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int FID = 0;
};

class TCollection : public TObject {
    Q_OBJECT
public:
    TCollection() = default;
    ~TCollection() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    // Raises EListError outside the list.
    TCollectionItem* Items(int Index) const;
    // Destroys the item at Index; raises outside the list.
    void Delete(int Index);
    void Clear();

protected:
    // After an item left or moved (and after one joined, when the item's kind reports that).
    virtual void Changed() {}

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);
    QList<TCollectionItem*> FItems;
    int FNextID = 0;
};
