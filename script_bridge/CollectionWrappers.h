/*
 * Exposes collections, their items and string lists to script as thin wrappers that read the
 * wrapped object on every access. Counts and positions are properties, while indexed elements are
 * invokable methods, because a Q_PROPERTY is read without arguments. Objects returned here are
 * plain pointers that the dispatch object wraps in turn through the class map.
 */
#pragma once
// Wrappers of collections and their items (header sections, status panels among them) and of
// string lists.

#include "rtl/Collection.h"
#include "rtl/StringList.h"
#include "script_bridge/ObjectWrapper.h"
#include "toolkit/HeaderControl.h"
#include "toolkit/StatusBar.h"

namespace Automation {

// Both properties lack a setter, so script cannot move or renumber an item through this wrapper.
class TCollectionItemWrapper : public TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(int Index READ Index)
    Q_PROPERTY(int ID READ ID)
public:
    using TObjectWrapper::TObjectWrapper;
    int Index() const { return Wrapped<TCollectionItem>()->Index(); }
    int ID() const { return Wrapped<TCollectionItem>()->ID(); }
};

class TCollectionWrapper : public TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    using TObjectWrapper::TObjectWrapper;
    int Count() const { return Wrapped<TCollection>()->Count(); }
    // The declared type is the base item, but the class map goes by the actual class: a header
    // section comes back with THeaderSectionWrapper.
    Q_INVOKABLE TCollectionItem* GetItems(int Index) const {
        return Wrapped<TCollection>()->Items(Index);
    }
};

// Inherits Index and ID and adds the section's edges, read-only.
class THeaderSectionWrapper : public TCollectionItemWrapper {
    Q_OBJECT
    Q_PROPERTY(int Left READ Left)
    Q_PROPERTY(int Right READ Right)
public:
    using TCollectionItemWrapper::TCollectionItemWrapper;
    int Left() const { return Wrapped<THeaderSection>()->Left(); }
    int Right() const { return Wrapped<THeaderSection>()->Right(); }
};

class TStatusPanelWrapper : public TCollectionItemWrapper {
    Q_OBJECT
public:
    using TCollectionItemWrapper::TCollectionItemWrapper;
};

class TStringsWrapper : public TObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
public:
    using TObjectWrapper::TObjectWrapper;
    int Count() const { return Wrapped<TStrings>()->Count(); }
    Q_INVOKABLE QString GetStrings(int Index) const { return Wrapped<TStrings>()->Strings(Index); }
    // Passes on the pointer stored beside the string, null included.
    Q_INVOKABLE TObject* GetObjects(int Index) const { return Wrapped<TStrings>()->Objects(Index); }
    Q_INVOKABLE int Add(const QString& Item) { return Wrapped<TStrings>()->Add(Item); }
    Q_INVOKABLE void Clear() { Wrapped<TStrings>()->Clear(); }
    Q_INVOKABLE void Delete(int Index) { Wrapped<TStrings>()->Delete(Index); }
    Q_INVOKABLE int IndexOf(const QString& Item) const {
        return Wrapped<TStrings>()->IndexOf(Item);
    }
};

} // namespace Automation
