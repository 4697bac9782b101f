/*
 * Builds the wrapped application object a page document starts from, and looks names up in Qt
 * metaobjects so that the page channel can tell a method from a property without invoking it.
 */
#include "browser/ExternalObject.h"

#include "browser/ApplicationWrapper.h"
#include "script_bridge/Automation.h"
#include "script_bridge/MetaMembers.h"

namespace TolveraUnit {

using namespace Automation;

DispatchRef NewExternalObject() {
    return DispatchRef::Share(new TAutoObjectDispatch(
        TObjectWrapperClass::Of<TApplicationWrapper>().Connect(::Application)));
}

bool IsScriptMethod(IDispatch& object, const QString& name) {
    // The cast gives null for a foreign dispatch object; that, like one without an instance,
    // counts as having no methods.
    auto* dispatch = dynamic_cast<TObjectDispatch*>(&object);
    if (!dispatch || !dispatch->Instance())
        return false;
    TObject* instance = dispatch->Instance();
    if (FindExposedMethod(instance->metaObject(), name).isValid())
        return true;
    // Only the automation object falls through from a wrapper to the object it wraps.
    auto* wrapper = qobject_cast<TObjectWrapper*>(instance);
    if (!dynamic_cast<TAutoObjectDispatch*>(dispatch) || !wrapper || !wrapper->Object())
        return false;
    return FindExposedMethod(wrapper->Object()->metaObject(), name).isValid();
}

} // namespace TolveraUnit
