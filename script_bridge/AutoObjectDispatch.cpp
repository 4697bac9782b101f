/*
 * Lets a dispatch object answer for both a wrapper and the object it wraps. Lookups try the
 * inherited search first, so its members hide those of the same name on the wrapped object. Owner
 * tells the caller which instance a found member belongs to.
 */
#include "script_bridge/AutoObjectDispatch.h"

#include "script_bridge/ClassMap.h"
#include "script_bridge/MetaMembers.h"

#include <memory>

namespace Automation {

namespace {

// The object behind the wrapper this dispatch object serves; nullptr when it serves no wrapper.
TObject* WrappedBy(TObject* instance) {
    auto* wrapper = qobject_cast<TObjectWrapper*>(instance);
    return wrapper ? wrapper->Object() : nullptr;
}

} // namespace

DispatchRef TAutoObjectDispatch::WrapObject(TObject* Obj) {
    if (!Obj)
        return {};
    const TObjectWrapperClass wrapperClass = GetClassMap()->FindObjectWrapper(Obj->metaObject());
    if (!wrapperClass)
        return {};
    return DispatchRef::Share(new TAutoObjectDispatch(wrapperClass.Connect(Obj)));
}

QMetaMethod TAutoObjectDispatch::LookupMethod(const QString& Name, TObject*& Owner) {
    QMetaMethod method = TObjectDispatch::LookupMethod(Name, Owner);
    if (method.isValid())
        return method;
    if (TObject* object = WrappedBy(FInstance)) {
        method = FindExposedMethod(object->metaObject(), Name);
        if (method.isValid())
            Owner = object;
    }
    // After a miss on both, Owner stays as the inherited lookup left it.
    return method;
}

QMetaProperty TAutoObjectDispatch::LookupProperty(const QString& Name, TObject*& Owner,
                                                  int& ComponentIndex) {
    QMetaProperty property = TObjectDispatch::LookupProperty(Name, Owner, ComponentIndex);
    TObject* object = WrappedBy(FInstance);
    // With no wrapped object, even a failed inherited result goes back with its Owner and
    // ComponentIndex intact.
    if (property.isValid() || !object)
        return property;
    property = FindExposedProperty(object->metaObject(), Name);
    if (property.isValid()) {
        Owner = object;
        return property;
    }
    if (auto* component = qobject_cast<TComponent*>(object))
        if (TComponent* found = component->FindComponent(Name)) {
            Owner = object;
            ComponentIndex = found->ComponentIndex();
            // A component hit is an invalid property with Owner set, so Owner must be cleared
            // below when nothing matches.
            return {};
        }
    Owner = nullptr;
    return {};
}

} // namespace Automation
