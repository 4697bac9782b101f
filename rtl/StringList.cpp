/*
 * The public calls check the index, then work through virtual storage hooks, so a concrete list
 * supplies only the storage. Whole-list operations such as Text and Assign are built from the same
 * hooks. TStringList keeps string and object in one record, so they move together, and reports
 * each change through OnChange.
 */
#include "rtl/StringList.h"

#include "rtl/SysUtils.h"

void TStrings::CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError(Index);
}

QString TStrings::Strings(int Index) const {
    CheckIndex(Index);
    return Get(Index);
}

void TStrings::SetStrings(int Index, const QString& S) {
    CheckIndex(Index);
    Put(Index, S);
}

TObject* TStrings::Objects(int Index) const {
    CheckIndex(Index);
    return GetObject(Index);
}

void TStrings::SetObjects(int Index, TObject* AObject) {
    CheckIndex(Index);
    PutObject(Index, AObject);
}

int TStrings::Add(const QString& S) {
    const int at = Count();
    InsertItem(at, S);
    return at;
}

int TStrings::AddObject(const QString& S, TObject* AObject) {
    const int at = Add(S);
    // The string is already in the list here, so a TStringList reports twice, the first time with
    // the object still null.
    PutObject(at, AObject);
    return at;
}

void TStrings::Insert(int Index, const QString& S) {
    if (Index < 0 || Index > Count())
        throw EListError(Index);
    InsertItem(Index, S);
}

void TStrings::Delete(int Index) {
    CheckIndex(Index);
    DeleteItem(Index);
}

int TStrings::IndexOf(const QString& S) const {
    for (int i = 0; i < Count(); ++i)
        if (Get(i).compare(S, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList TStrings::ToStringList() const {
    QStringList list;
    for (int i = 0; i < Count(); ++i)
        list << Get(i);
    return list;
}

QString TStrings::Text() const {
    QString text;
    for (int i = 0; i < Count(); ++i)
        text += Get(i) + QLatin1Char('\n');
    return text;
}

void TStrings::SetText(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one empty tail goes: "a\r\nb\n" gives a and b, "a\n\n" keeps an empty second line, and
    // empty text gives an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    Assign(lines);
}

void TStrings::Assign(const QStringList& list) {
    // In a TStringList, Clear and each Add report separately: three strings mean four OnChange
    // calls.
    Clear();
    for (const QString& s : list)
        Add(s);
}

void TStringList::Clear() {
    // Drops the object pointers without deleting the objects.
    FItems.clear();
    Changed();
}

void TStringList::Put(int Index, const QString& S) {
    FItems[Index].String = S;
    Changed();
}

void TStringList::PutObject(int Index, TObject* AObject) {
    FItems[Index].Object = AObject;
    Changed();
}

void TStringList::InsertItem(int Index, const QString& S) {
    FItems.insert(Index, TItem{S, nullptr});
    Changed();
}

void TStringList::DeleteItem(int Index) {
    FItems.removeAt(Index);
    Changed();
}

void TStringList::Changed() {
    // FItems is already updated here; a handler that edits this list re-enters before the outer
    // call returns.
    if (OnChange)
        OnChange(this);
}
