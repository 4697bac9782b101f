/*
 * Turns a member name into an identifier and invokes it, as two separate steps, and packs status,
 * value and error into one TCallResult. Get, Call and Put differ only in the flags and parameters
 * they hand to ByName. The remaining helpers reach behind a dispatch object, or make one, without
 * going through names.
 */
#include "tests/script_bridge/Support/Script.h"

using namespace Automation;

namespace BridgeTest {

DISPID IdOf(const DispatchRef& object, const QString& name) {
    QList<DISPID> ids;
    if (object->GetIDsOfNames({name}, ids) != S_OK)
        return DISPID_UNKNOWN;
    return ids.value(0, DISPID_UNKNOWN);
}

TCallResult InvokeId(const DispatchRef& object, DISPID id, std::uint16_t flags,
                     const DispParams& params) {
    TCallResult r;
    r.Status = object->Invoke(id, flags, params, &r.Value, &r.Error);
    return r;
}

namespace {
TCallResult ByName(const DispatchRef& object, const QString& name, std::uint16_t flags,
                   const DispParams& params) {
    QList<DISPID> ids;
    TCallResult r;
    r.Status = object->GetIDsOfNames({name}, ids);
    // A failed lookup is returned as the status, with Value and Error left empty, and nothing is
    // invoked.
    if (r.Status != S_OK)
        return r;
    return InvokeId(object, ids[0], flags, params);
}
} // namespace

TCallResult Get(const DispatchRef& object, const QString& name) {
    return ByName(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {});
}

TCallResult Call(const DispatchRef& object, const QString& name, const QList<QVariant>& args) {
    return ByName(object, name, DISPATCH_METHOD, DispParams{args, {}});
}

TCallResult Put(const DispatchRef& object, const QString& name, const QVariant& value) {
    // The new value travels as a named argument with the identifier DISPID_PROPERTYPUT, the
    // Automation convention for a property write.
    return ByName(object, name, DISPATCH_PROPERTYPUT, DispParams{{value}, {DISPID_PROPERTYPUT}});
}

TObject* InstanceOf(const DispatchRef& object) {
    auto* dispatch = dynamic_cast<TObjectDispatch*>(object.get());
    return dispatch ? dispatch->Instance() : nullptr;
}

TObject* WrappedOf(const DispatchRef& object) {
    // Both casts give null for null, so a dispatch object of another kind ends as nullptr.
    auto* wrapper = qobject_cast<TObjectWrapper*>(InstanceOf(object));
    return wrapper ? wrapper->Object() : nullptr;
}

DispatchRef Wrap(TObject* object) {
    // The object must not be null; a class without a wrapper in the map gives an empty reference.
    const TObjectWrapperClass cls = GetClassMap()->FindObjectWrapper(object->metaObject());
    if (!cls)
        return {};
    return DispatchRef::Share(new TAutoObjectDispatch(cls.Connect(object)));
}

} // namespace BridgeTest
