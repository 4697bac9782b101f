#pragma once
// The class map: which wrapper class stands for an object of a given class.
//
// Entries are kept so that a class always comes before every registered ancestor of it; the
// first entry a class inherits from is then its most derived registered ancestor.

#include "script_bridge/ObjectWrapper.h"

#include <memory>
#include <vector>

namespace Automation {

// One map entry.
class TAutoRecord : public TObject {
    Q_OBJECT
public:
    TAutoRecord(const QMetaObject* AClass, TObjectWrapperClass AObjWrapper);

    // FObjWrapper when AClass is FClass or inherits from it, else the empty reference.
    TObjectWrapperClass GetWrapper(const QMetaObject* AClass) const;
    // True when AClass is exactly FClass.
    bool Equal(const QMetaObject* AClass) const { return AClass == FClass; }

    const QMetaObject* RegisteredClass() const { return FClass; }
    TObjectWrapperClass ObjWrapper() const { return FObjWrapper; }

private:
    const QMetaObject* FClass;
    TObjectWrapperClass FObjWrapper;
};

class TClassMap : public TObject {
    Q_OBJECT
public:
    TClassMap() = default;

    // Places the class just before the entry of its nearest registered ancestor, or last.
    // Raises "Class '%s', already in class map" for a class that has an entry; the map is then
    // unchanged.
    void AddClass(const QMetaObject* AClass, TObjectWrapperClass AObjWrapper);
    // Removes the entry of exactly AClass when it holds exactly AObjWrapper; silent otherwise.
    void RemoveClass(const QMetaObject* AClass, TObjectWrapperClass AObjWrapper);
    // The wrapper class of the most derived registered class on AClass's parent chain, or the
    // empty reference.
    TObjectWrapperClass FindObjectWrapper(const QMetaObject* AClass) const;

    int Count() const { return static_cast<int>(FItems.size()); }
    const TAutoRecord* Items(int index) const { return FItems.at(index).get(); }

    template <typename C, typename W> void AddClass() {
        AddClass(&C::staticMetaObject, TObjectWrapperClass::Of<W>());
    }

private:
    std::vector<std::unique_ptr<TAutoRecord>> FItems;
};

// The process's single class map, created on the first call; it lives until the process ends.
TClassMap* GetClassMap();

} // namespace Automation
