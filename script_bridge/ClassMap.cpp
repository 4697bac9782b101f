/*
 * Picks the wrapper class for an object by walking an ordered list of records. AddClass keeps
 * descendants ahead of their ancestors, and FindObjectWrapper relies on that by taking the first
 * match.
 */
#include "script_bridge/ClassMap.h"

namespace Automation {

TAutoRecord::TAutoRecord(const QMetaObject* AClass, TObjectWrapperClass AObjWrapper)
    : FClass(AClass), FObjWrapper(AObjWrapper) {}

TObjectWrapperClass TAutoRecord::GetWrapper(const QMetaObject* AClass) const {
    return Rtti::InheritsFrom(AClass, FClass) ? FObjWrapper : TObjectWrapperClass();
}

// With TComponent and TObject registered in that order, a class derived from TComponent stops at
// index 0 and goes in front of it. An unrelated class derived only from TObject goes between the
// two.
void TClassMap::AddClass(const QMetaObject* AClass, TObjectWrapperClass AObjWrapper) {
    auto at = FItems.begin();
    for (; at != FItems.end(); ++at) {
        if (!Rtti::InheritsFrom(AClass, (*at)->RegisteredClass()))
            continue;
        if ((*at)->Equal(AClass))
            throw Exception(
                QStringLiteral("Class '%1', already in class map").arg(Rtti::ClassNameOf(AClass)));
        break;
    }
    FItems.insert(at, std::make_unique<TAutoRecord>(AClass, AObjWrapper));
}

void TClassMap::RemoveClass(const QMetaObject* AClass, TObjectWrapperClass AObjWrapper) {
    // Runs backwards so that erasing an entry does not shift those still to be visited.
    for (auto i = FItems.size(); i-- > 0;) {
        const TAutoRecord& record = *FItems[i];
        if (record.Equal(AClass) && record.GetWrapper(AClass) == AObjWrapper)
            FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

TObjectWrapperClass TClassMap::FindObjectWrapper(const QMetaObject* AClass) const {
    // A matching record whose wrapper is empty does not end the search; a registered ancestor may
    // still answer.
    for (const auto& record : FItems)
        if (TObjectWrapperClass found = record->GetWrapper(AClass))
            return found;
    return {};
}

TClassMap* GetClassMap() {
    // Never destroyed: the map outlives every object that may still be handed to script.
    static TClassMap* const map = new TClassMap;
    return map;
}

} // namespace Automation
