#pragma once
// Drives a dispatch object the way a script host does: names to identifiers, then Invoke.

#include "script_bridge/Automation.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable values in failure messages (texts: tests/support/QtPrinters.h).
inline void PrintTo(const QVariant& value, std::ostream* os) {
    *os << value.metaType().name() << '(' << value.toString().toStdString() << ')';
}

namespace BridgeTest {

struct TCallResult {
    Automation::HRESULT Status = Automation::S_OK;
    QVariant Value;
    Automation::ExcepInfo Error;

    Automation::DispatchRef Object() const { return Value.value<Automation::DispatchRef>(); }
};

Automation::DISPID IdOf(const Automation::DispatchRef& object, const QString& name);

// Reads a property (or calls a method without arguments) by name.
TCallResult Get(const Automation::DispatchRef& object, const QString& name);
// Calls a method by name with positional arguments.
TCallResult Call(const Automation::DispatchRef& object, const QString& name,
                 const QList<QVariant>& args = {});
// Writes a property by name.
TCallResult Put(const Automation::DispatchRef& object, const QString& name, const QVariant& value);
// Invokes an identifier directly.
TCallResult InvokeId(const Automation::DispatchRef& object, Automation::DISPID id,
                     std::uint16_t flags, const Automation::DispParams& params);

// The instance a dispatch object serves, and the object behind it when that is a wrapper.
TObject* InstanceOf(const Automation::DispatchRef& object);
TObject* WrappedOf(const Automation::DispatchRef& object);

// A new dispatch object over the class map's wrapper for `object` (as WrapObject makes it).
Automation::DispatchRef Wrap(TObject* object);

} // namespace BridgeTest
