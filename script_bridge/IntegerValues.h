#pragma once
// Script values converted to a declared integer or enumeration type: exactly, or not at all.
//
// A script hands numbers over as doubles, 64-bit integers or number texts. A value that is no
// whole number of the declared type's range (NaN, an infinity, 2^32 for a 32-bit parameter, a
// negative number for an unsigned one) fails the conversion: it must never wrap into a valid
// index. A fraction rounds to the nearest integer, ties to even, as the classic automation
// conversion does.

#include <QMetaType>
#include <QVariant>

namespace Automation {

// Whether values of the type are integers: the integer types and enumerations (which go by the
// range of the integer that holds them, so an enumeration that script may pass needs a fixed
// underlying type: `enum E : int`).
bool IsIntegerType(QMetaType type);

// The value as the declared integer or enumeration type. An empty value is 0. Raises
// EConvertError for a value outside the type's range or not a number.
QVariant ToIntegerType(const QVariant& value, QMetaType type);

// The integral value of an enumeration or set held in `data` (the type's own size), exactly.
long double OrdinalOf(QMetaType type, const void* data);

// The name of a value's type in conversion messages ("double", "QString", "Empty").
QString VariantTypeText(const QVariant& value);

} // namespace Automation
