#pragma once
// Lists of strings, each with an object beside it: TStrings is the shape every such list has
// (a memo's lines, a list box's entries, tab captions); TStringList keeps its own.

#include "rtl/Classes.h"

#include <QStringList>
#include <functional>

class TStrings : public TObject {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TStrings() = default;

    virtual int Count() const = 0;
    // The string at Index; raises EListError outside the list.
    QString Strings(int Index) const;
    void SetStrings(int Index, const QString& S);
    // The object stored with the string at Index (nullptr when none); raises outside the list.
    TObject* Objects(int Index) const;
    void SetObjects(int Index, TObject* AObject);

    // Appends and returns the new string's position.
    virtual int Add(const QString& S);
    int AddObject(const QString& S, TObject* AObject);
    // Inserts before Index (Index == Count appends); raises outside 0..Count.
    void Insert(int Index, const QString& S);
    virtual void Clear() = 0;
    // Removes the string at Index; raises outside the list and then changes nothing.
    void Delete(int Index);
    // Position of the first string equal to S, case ignored; -1 when absent.
    virtual int IndexOf(const QString& S) const;

    // All strings, one a line.
    QString Text() const;
    void SetText(const QString& text);
    QStringList ToStringList() const;
    void Assign(const QStringList& list);

protected:
    // The list's storage. Index is always in range when these are called.
    virtual QString Get(int Index) const = 0;
    virtual void Put(int Index, const QString& S) = 0;
    virtual TObject* GetObject(int Index) const = 0;
    virtual void PutObject(int Index, TObject* AObject) = 0;
    virtual void InsertItem(int Index, const QString& S) = 0;
    virtual void DeleteItem(int Index) = 0;

    void CheckIndex(int Index) const;
};

class TStringList : public TStrings {
    Q_OBJECT
public:
    TStringList() = default;

    int Count() const override { return static_cast<int>(FItems.size()); }
    void Clear() override;

    // Called after every change.
    std::function<void(TObject* Sender)> OnChange;

protected:
    QString Get(int Index) const override { return FItems[Index].String; }
    void Put(int Index, const QString& S) override;
    TObject* GetObject(int Index) const override { return FItems[Index].Object; }
    void PutObject(int Index, TObject* AObject) override;
    void InsertItem(int Index, const QString& S) override;
    void DeleteItem(int Index) override;

private:
    void Changed();
    struct TItem {
        QString String;
        TObject* Object = nullptr;
    };
    QList<TItem> FItems;
};
