/*
 * Finds the members a class exposes through Qt's meta-objects and moves values between script and
 * C++ form. TObjectDispatch looks a member up by name, passes each incoming value through
 * ToDeclaredType, runs CallMethod or writes the property, and sends non-object results through
 * ToAutomationValue. CallMethod does no conversion itself, so its arguments must already have the
 * declared types. Nothing is kept between calls, and values that do not fit are reported by
 * exception.
 */
#include "script_bridge/MetaMembers.h"

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"
#include "script_bridge/IntegerValues.h"
#include "script_bridge/ObjectDispatch.h"
#include "script_bridge/ObjectWrapper.h"

#include <array>
#include <cstring>
#include <limits>

namespace Automation {

namespace {

bool SameName(const char* declared, const QString& name) {
    return QString::fromLatin1(declared).compare(name, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void CannotConvert(const QVariant& value, QMetaType type) {
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(VariantTypeText(value), QString::fromLatin1(type.name())));
}

// The object an argument stands for: the wrapped object behind one of our dispatch objects.
TObject* UnwrapArgument(const QVariant& value, QMetaType type) {
    // An empty value and an empty reference both stand for "no object" and give nullptr, while a
    // number or text is an error.
    if (!value.isValid())
        return nullptr;
    if (value.metaType() != QMetaType::fromType<DispatchRef>())
        CannotConvert(value, type);
    const DispatchRef ref = value.value<DispatchRef>();
    if (!ref)
        return nullptr;
    // Only a TObjectDispatch can be traced back to a C++ object; any other IDispatch
    // implementation is refused.
    auto* dispatch = dynamic_cast<TObjectDispatch*>(ref.get());
    if (!dispatch)
        CannotConvert(value, type);
    TObject* instance = dispatch->Instance();
    // When script holds a wrapper, the declared parameter expects the toolkit object behind it, so
    // the wrapper itself is not passed on.
    if (auto* wrapper = qobject_cast<TObjectWrapper*>(instance))
        return wrapper->Object();
    return instance;
}

} // namespace

QMetaMethod FindExposedMethod(const QMetaObject* cls, const QString& name) {
    // Starting at methodOffset visits just the methods each class declares itself, so the nearest
    // class wins over its ancestors. Within a class the first match wins: overloads are not told
    // apart by their arguments.
    for (const QMetaObject* c = cls; c; c = Rtti::ParentClassOf(c))
        for (int i = c->methodOffset(); i < c->methodCount(); ++i) {
            const QMetaMethod m = c->method(i);
            // The Method kind leaves out signals and slots, which moc lists in the same table.
            if (m.methodType() == QMetaMethod::Method && SameName(m.name().constData(), name))
                return m;
        }
    return {};
}

QMetaProperty FindExposedProperty(const QMetaObject* cls, const QString& name) {
    for (const QMetaObject* c = cls; c; c = Rtti::ParentClassOf(c))
        for (int i = c->propertyOffset(); i < c->propertyCount(); ++i) {
            const QMetaProperty p = c->property(i);
            if (SameName(p.name(), name))
                return p;
        }
    return {};
}

bool HasFullDescription(const QMetaMethod& method) {
    if (!method.isValid())
        return false;
    // A method without a result has the type Void, not UnknownType, and so passes.
    if (method.returnMetaType().id() == QMetaType::UnknownType)
        return false;
    const QList<QByteArray> names = method.parameterNames();
    // value(i) yields an empty name when the list is too short, so a missing name is rejected like
    // a blank one.
    for (int i = 0; i < method.parameterCount(); ++i)
        if (names.value(i).isEmpty() || method.parameterMetaType(i).id() == QMetaType::UnknownType)
            return false;
    return true;
}

int ParameterIndex(const QMetaMethod& method, const QString& name) {
    const QList<QByteArray> names = method.parameterNames();
    for (int i = 0; i < names.size(); ++i)
        if (SameName(names[i].constData(), name))
            return i;
    return -1;
}

bool IsObjectType(QMetaType type) {
    return type.flags().testFlag(QMetaType::PointerToQObject);
}

TObject* ObjectOf(const QVariant& value) {
    if (!value.isValid() || !IsObjectType(value.metaType()))
        return nullptr;
    // The cast gives nullptr for a QObject that does not descend from TObject.
    return qobject_cast<TObject*>(value.value<QObject*>());
}

// The order of the tests matters: object types first, then the refusal of references for every
// other type, then integers, and QVariant's general conversion last.
QVariant ToDeclaredType(const QVariant& value, QMetaType type) {
    if (IsObjectType(type)) {
        TObject* object = UnwrapArgument(value, type);
        // The variant built below stores the bare pointer under the declared pointer type, so the
        // class has to be checked first. A null object skips the check and goes through as a null
        // pointer.
        if (object && type.metaObject() && !object->metaObject()->inherits(type.metaObject()))
            CannotConvert(value, type);
        return QVariant(type, &object);
    }
    if (value.metaType() == QMetaType::fromType<DispatchRef>())
        CannotConvert(value, type);
    if (type == QMetaType::fromType<QVariant>())
        return QVariant::fromValue(value);
    // Has to precede the general conversion, because ToIntegerType is what checks the range and
    // rounds ties to even.
    if (IsIntegerType(type))
        return ToIntegerType(value, type);
    // An empty value becomes the type's default: false, 0.0 or an empty string.
    if (!value.isValid())
        return QVariant(type);
    // convert works in place, so it gets a copy and the error message can still name the original
    // type.
    QVariant converted = value;
    if (!converted.convert(type))
        CannotConvert(value, type);
    return converted;
}

QVariant ToAutomationValue(const QVariant& value) {
    if (!value.isValid())
        return {};
    const QMetaType type = value.metaType();
    // Tested by flag before the switch, whose cases are built-in types only. An ordinal beyond int
    // goes out as a double.
    if (type.flags().testFlag(QMetaType::IsEnumeration)) {
        const long double ordinal = OrdinalOf(type, value.constData());
        if (ordinal >= std::numeric_limits<int>::min() &&
            ordinal <= std::numeric_limits<int>::max())
            return static_cast<int>(ordinal);
        return static_cast<double>(ordinal);
    }
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::QString:
    case QMetaType::Double:
        return value;
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toInt();
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Integers that do not fit 32 bits go out as doubles rather than cut.
        const double d = value.toDouble();
        // An unsigned 3000000000 exceeds the int maximum of 2147483647 and goes out as
        // 3000000000.0. Beyond 2^53 a double may no longer hold the exact integer.
        if (d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            return static_cast<int>(value.toLongLong());
        return d;
    }
    default:
        break;
    }
    // Sets (QFlags) travel as their integer; other values as text where Qt has one.
    if (QMetaType::canConvert(type, QMetaType::fromType<int>()) && !value.canConvert<QString>())
        return value.toInt();
    if (value.canConvert<QString>())
        return value.toString();
    return {};
}

QVariant CallMethod(QObject* owner, const QMetaMethod& method, const QList<QVariant>& arguments) {
    // QMetaMethod::invoke takes at most ten arguments in this form.
    constexpr int kMaxArguments = 10;
    if (arguments.size() > kMaxArguments || arguments.size() != method.parameterCount())
        throw Exception(QStringLiteral("Wrong number of arguments for '%1'")
                            .arg(QString::fromLatin1(method.name())));
    const QList<QByteArray> typeNames = method.parameterTypes();
    std::array<QGenericArgument, kMaxArguments> args{};
    // The argument structures hold bare pointers into values and typeNames, so both lists must
    // stay alive and unchanged until invoke returns.
    QList<QVariant> values = arguments;
    for (int i = 0; i < values.size(); ++i)
        args[static_cast<std::size_t>(i)] =
            QGenericArgument(typeNames[i].constData(), values[i].constData());

    QVariant result;
    QGenericReturnArgument ret;
    if (method.returnMetaType().id() != QMetaType::Void) {
        // The result variant is created with the declared type beforehand, so that invoke has
        // storage of that type to write into. For a void method it stays invalid.
        result = QVariant(method.returnMetaType());
        ret = QGenericReturnArgument(method.typeName(), result.data());
    }
    // A direct connection runs the method before invoke returns, which the result and the argument
    // pointers depend on. Unused slots are default-constructed and count as absent.
    if (!method.invoke(owner, Qt::DirectConnection, ret, args[0], args[1], args[2], args[3],
                       args[4], args[5], args[6], args[7], args[8], args[9]))
        throw Exception(QStringLiteral("The method '%1' cannot be called")
                            .arg(QString::fromLatin1(method.name())));
    return result;
}

} // namespace Automation
