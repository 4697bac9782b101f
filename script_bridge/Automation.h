#pragma once
// The unit Automation: hands program objects to page script as automation objects.
//
// How to hand an object to script:
//
//     // Pick the wrapper class: one of your own, or the class map's choice for the object.
//     Automation::TObjectWrapperClass cls =
//         Automation::TObjectWrapperClass::Of<MyWrapper>();
//     // or: Automation::GetClassMap()->FindObjectWrapper(object->metaObject());
//     std::unique_ptr<Automation::TObjectWrapper> wrapper = cls.Connect(object); // may raise
//     // The dispatch object owns the wrapper from now on; it starts with no reference.
//     Automation::DispatchRef ref = Automation::DispatchRef::Share(
//         new Automation::TAutoObjectDispatch(std::move(wrapper)));
//     // Script's last Release destroys the dispatch object and the wrapper, never `object`.
//
// A wrapper class derives from TObjectWrapper (or a catalogue wrapper), has Q_OBJECT, inherits
// the constructor (`using TObjectWrapper::TObjectWrapper;`), and declares its script members as
// Q_PROPERTYs and Q_INVOKABLEs with named parameters; they read the wrapped object through
// Wrapped<T>() (or the protected FObject). Overriding Connect(AObject) lets it refuse objects by
// raising before calling the base.

#include "script_bridge/AutoObjectDispatch.h"
#include "script_bridge/AutomationTypes.h"
#include "script_bridge/ClassMap.h"
#include "script_bridge/ObjectDispatch.h"
#include "script_bridge/ObjectWrapper.h"

namespace Automation {

// The unit's start-up step: creates the class map and makes the 32 registrations of the wrapper
// catalogue, TObject with TObjectWrapper first. Runs once; later calls do nothing. Call it after
// the application object exists and before the main form is created.
void InitializeUnit();

} // namespace Automation
