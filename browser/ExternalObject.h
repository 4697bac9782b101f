#pragma once
// What the browser hands the map page as window.external, and how the page channel tells a
// method from a property on the program's dispatch objects.

#include "script_bridge/AutomationTypes.h"

namespace TolveraUnit {

// A new dispatch object over a new TApplicationWrapper bound to the application object. The
// caller's reference is the only one: its release destroys both, never the application.
Automation::DispatchRef NewExternalObject();

// Whether `name` resolves to a method on `object` (a method of the wrapper or of the wrapped
// object, which the dispatch rules try before any property). Objects other than the program's
// own dispatch objects have only properties.
bool IsScriptMethod(Automation::IDispatch& object, const QString& name);

} // namespace TolveraUnit
