#pragma once
// The members a class exposes to script, found and used through moc's run-time type information.
//
// A class exposes its Q_PROPERTYs and its Q_INVOKABLE methods, searched from the class itself up
// to TObject; QObject's own members (objectName, deleteLater, signals, slots) never count.
// Names compare without regard to case.

#include "script_bridge/AutomationTypes.h"

#include <QMetaMethod>
#include <QMetaProperty>

class TObject;

namespace Automation {

// The first exposed method of that name on the class or its ancestors; invalid when none.
QMetaMethod FindExposedMethod(const QMetaObject* cls, const QString& name);
// The first exposed property of that name on the class or its ancestors; invalid when none.
QMetaProperty FindExposedProperty(const QMetaObject* cls, const QString& name);

// Whether the method names every parameter and all its types (parameters and result) are known.
bool HasFullDescription(const QMetaMethod& method);
// The position of the parameter with that name (case ignored), or -1.
int ParameterIndex(const QMetaMethod& method, const QString& name);

// Whether values of this type are objects (a pointer to a QObject subclass).
bool IsObjectType(QMetaType type);
// The object held by a value of an object type (nullptr when empty or not a TObject).
TObject* ObjectOf(const QVariant& value);

// Converts a script value to a value of exactly the declared type. An object reference becomes
// the object it stands for (the wrapped object for one of our dispatch objects). Raises
// EConvertError when the value does not fit the type.
QVariant ToDeclaredType(const QVariant& value, QMetaType type);
// Converts a non-object value to an automation value: integers, Booleans, text and doubles as
// they are; enumerations and sets as their ordinal numbers; anything else as text when it has
// one, else empty.
QVariant ToAutomationValue(const QVariant& value);

// Calls the method on the object with arguments already of the declared types; the result is the
// declared result type's value (invalid for none).
QVariant CallMethod(QObject* owner, const QMetaMethod& method, const QList<QVariant>& arguments);

} // namespace Automation
