/*
 * Serves one object to script in two steps: GetIDsOfNames turns a name into an id, and Invoke
 * turns that id into a method call, a property read or write, or a reference to an owned
 * component. The steps share FMembers, a table that only grows, so an id keeps its meaning for the
 * life of this dispatch object and means nothing to another one. Values come in through
 * ToDeclaredType and leave through ObjectResult or ToAutomationValue. Failures thrown during a
 * call end in Invoke, which turns them into an error record.
 */
#include "script_bridge/ObjectDispatch.h"

#include "rtl/SysUtils.h"
#include "script_bridge/MetaMembers.h"

#include <optional>

namespace Automation {

namespace {

// Compares the declaring class and the index within it, so a property found through different
// spellings counts as one.
bool SameProperty(const QMetaProperty& a, const QMetaProperty& b) {
    return a.enclosingMetaObject() == b.enclosingMetaObject() &&
           a.propertyIndex() == b.propertyIndex();
}

// Called just before a member is used, because the owner may have been destroyed since its id was
// handed out.
TObject* LiveOwner(const QPointer<TObject>& owner) {
    if (!owner)
        throw Exception(QStringLiteral("The object behind this member no longer exists"));
    return owner.data();
}

} // namespace

TObjectDispatch::TObjectDispatch(TObject* Instance, bool Owned)
    : FInstance(Instance), FOwned(Owned), FInstanceGuard(Instance) {}

TObjectDispatch::~TObjectDispatch() {
    // The guard is null once the instance has been destroyed elsewhere, and deleting null does
    // nothing, so an owned instance is not deleted twice.
    if (FOwned)
        delete FInstanceGuard.data();
}

unsigned long TObjectDispatch::AddRef() {
    return ++FRefCount;
}

unsigned long TObjectDispatch::Release() {
    // The count is kept in a local because the object, and FRefCount with it, is gone after the
    // delete.
    const unsigned long left = --FRefCount;
    if (left == 0)
        delete this;
    return left;
}

HRESULT TObjectDispatch::GetTypeInfoCount(unsigned int& count) {
    count = 0;
    return E_NOTIMPL;
}

HRESULT TObjectDispatch::GetTypeInfo(unsigned int, void** typeInfo) {
    if (typeInfo)
        *typeInfo = nullptr;
    return E_NOTIMPL;
}

DispatchRef TObjectDispatch::WrapObject(TObject* Obj) {
    if (!Obj)
        return {};
    // Makes a new dispatch object on each call, so two references to the same Obj are distinct.
    // Being unowned, it leaves Obj alive when it goes.
    return DispatchRef::Share(new TObjectDispatch(Obj, false));
}

QMetaMethod TObjectDispatch::LookupMethod(const QString& Name, TObject*& Owner) {
    // FInstance is a plain pointer and does not notice destruction, so the guard is tested before
    // it is used.
    if (!FInstanceGuard)
        return {};
    QMetaMethod method = FindExposedMethod(FInstance->metaObject(), Name);
    if (method.isValid())
        Owner = FInstance;
    return method;
}

// An invalid property is not yet a failure: the caller must also look at ComponentIndex, which is
// 0 or more when a component matched. A property hides a component of the same name.
QMetaProperty TObjectDispatch::LookupProperty(const QString& Name, TObject*& Owner,
                                              int& ComponentIndex) {
    ComponentIndex = -1;
    Owner = nullptr;
    if (!FInstanceGuard)
        return {};
    QMetaProperty property = FindExposedProperty(FInstance->metaObject(), Name);
    if (property.isValid()) {
        Owner = FInstance;
        return property;
    }
    if (auto* component = qobject_cast<TComponent*>(FInstance))
        if (TComponent* found = component->FindComponent(Name)) {
            Owner = FInstance;
            ComponentIndex = found->ComponentIndex();
        }
    return {};
}

// Returns the existing id of a member already in the table, or appends it. Ids are positions plus
// one: the first member resolved gets 1, and asking for it again in another letter case gives 1
// again.
DISPID TObjectDispatch::MemberId(TMember member) {
    for (qsizetype i = 0; i < FMembers.size(); ++i) {
        const TMember& m = FMembers[i];
        if (m.Kind != member.Kind || m.OwnerKey != member.OwnerKey)
            continue;
        const bool same =
            (m.Kind == TMemberKind::Method && m.Method == member.Method) ||
            (m.Kind == TMemberKind::Property && SameProperty(m.Property, member.Property)) ||
            (m.Kind == TMemberKind::Component && m.ComponentIndex == member.ComponentIndex);
        if (same)
            return static_cast<DISPID>(i + 1);
    }
    // Owner is set only when an entry is stored. The search above compares OwnerKey, which keeps
    // its value when the owner dies, whereas Owner becomes null.
    member.Owner = member.OwnerKey;
    FMembers.append(member);
    return static_cast<DISPID>(FMembers.size());
}

// The pointer leads into FMembers and may dangle once another member is appended.
const TObjectDispatch::TMember* TObjectDispatch::Member(DISPID id) const {
    if (id < 1 || id > FMembers.size())
        return nullptr;
    return &FMembers[id - 1];
}

// The first name is the member, the rest are names of its parameters. For GetCells(int ACol, int
// ARow), the names "GetCells" and "ARow" give the member's id and 1.
HRESULT TObjectDispatch::GetIDsOfNames(const QStringList& names, QList<DISPID>& ids) {
    ids = QList<DISPID>(names.size(), DISPID_UNKNOWN);
    if (names.isEmpty())
        return DISP_E_UNKNOWNNAME;
    try {
        TObject* owner = nullptr;
        const QMetaMethod method = LookupMethod(names[0], owner);
        if (method.isValid()) {
            // A method that is not fully described makes the name unknown; the search does not go
            // on to a property or component of that name.
            if (!HasFullDescription(method))
                return DISP_E_UNKNOWNNAME;
            ids[0] = MemberId({TMemberKind::Method, method, {}, -1, owner, {}});
            HRESULT hr = S_OK;
            for (qsizetype i = 1; i < names.size(); ++i) {
                // The loop carries on after an unknown parameter name, so the caller gets every id
                // that could be found along with the error code.
                ids[i] = ParameterIndex(method, names[i]);
                if (ids[i] < 0)
                    hr = DISP_E_UNKNOWNNAME;
            }
            return hr;
        }
        owner = nullptr;
        int componentIndex = -1;
        const QMetaProperty property = LookupProperty(names[0], owner, componentIndex);
        if (property.isValid())
            ids[0] = MemberId({TMemberKind::Property, {}, property, -1, owner, {}});
        else if (componentIndex >= 0 && owner)
            ids[0] = MemberId({TMemberKind::Component, {}, {}, componentIndex, owner, {}});
        else
            return DISP_E_UNKNOWNNAME;
        // A property or component takes no named arguments.
        return names.size() > 1 ? DISP_E_UNKNOWNNAME : S_OK;
    } catch (...) {
        // Name resolution has no channel for an error record: an unresolvable name it is.
        ids[0] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
}

HRESULT TObjectDispatch::Invoke(DISPID id, std::uint16_t flags, const DispParams& params,
                                QVariant* result, ExcepInfo* excepInfo) {
    if (result)
        *result = QVariant();
    // An id that was never handed out is answered with a plain code; the error record is kept for
    // failures thrown during the call.
    const TMember* member = Member(id);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    QString description;
    try {
        return InvokeMember(*member, flags, params, result);
    } catch (const Exception& e) {
        description = e.Message();
    } catch (const std::exception& e) {
        description = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // Cleared again, so that a failed call leaves no value behind. An exception of unknown type
    // arrives here with an empty description.
    if (result)
        *result = QVariant();
    if (excepInfo) {
        *excepInfo = ExcepInfo();
        excepInfo->Source = ClassName();
        excepInfo->Description = description;
        excepInfo->Scode = E_FAIL;
    }
    return DISP_E_EXCEPTION;
}

HRESULT TObjectDispatch::InvokeMember(const TMember& memberRef, std::uint16_t flags,
                                      const DispParams& params, QVariant* result) {
    // A copy: the call may reach this object again and grow its table.
    const TMember member = memberRef;
    switch (member.Kind) {
    case TMemberKind::Method:
        // The flags are not consulted for a method: a read, a call and a property-style write all
        // end in CallMember.
        return CallMember(member, params, result);
    case TMemberKind::Component: {
        auto* owner = qobject_cast<TComponent*>(LiveOwner(member.Owner));
        if (!owner)
            throw EIntfCastError();
        QVariant value = ObjectResult(owner->Components(member.ComponentIndex));
        if (result)
            *result = value;
        return S_OK;
    }
    case TMemberKind::Property:
        break;
    }
    TObject* owner = LiveOwner(member.Owner);
    const QMetaProperty& property = member.Property;
    // A write flag wins even when a read flag is set along with it.
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        // A write carries exactly one value, marked as the property-put argument. A read-only
        // property answers with the same code as a missing member.
        if (params.NamedArgs.size() != 1 || params.NamedArgs[0] != DISPID_PROPERTYPUT ||
            params.Args.size() != 1 || !property.isWritable())
            return DISP_E_MEMBERNOTFOUND;
        // A value that does not fit throws here, before the property is touched.
        const QVariant value = ToDeclaredType(params.Args[0], property.metaType());
        if (!property.write(owner, value))
            throw Exception(QStringLiteral("The property '%1' cannot be written")
                                .arg(QString::fromLatin1(property.name())));
        return S_OK;
    }
    if (!params.Args.isEmpty() || !params.NamedArgs.isEmpty())
        return DISP_E_BADPARAMCOUNT;
    const QVariant value = property.read(owner);
    // The declared type decides, not the value, so an object property holding null gives script an
    // empty reference instead of an empty value.
    const QVariant out = IsObjectType(property.metaType()) ? ObjectResult(ObjectOf(value))
                                                           : ToAutomationValue(value);
    if (result)
        *result = out;
    return S_OK;
}

// Puts the arguments into declaration order, converts them, then calls. With three parameters,
// Args {1, 2, 3} and NamedArgs {2}, the first two fill positions 0 and 1 and the last goes to
// position 2.
HRESULT TObjectDispatch::CallMember(const TMember& member, const DispParams& params,
                                    QVariant* result) {
    const QMetaMethod& method = member.Method;
    const int count = method.parameterCount();
    const qsizetype named = params.NamedArgs.size();
    if (named > params.Args.size())
        return DISP_E_BADPARAMCOUNT;
    // The named arguments are the last ones written; the others fill parameters from the first.
    const qsizetype positional = params.Args.size() - named;
    // optional tells a parameter that was not given from one given as an empty value, which
    // ToDeclaredType still converts.
    QList<std::optional<QVariant>> filled(count);
    qsizetype next = 0;
    for (; next < positional; ++next) {
        if (next >= count)
            return DISP_E_BADPARAMCOUNT;
        filled[next] = params.Args[next];
    }
    for (qsizetype i = 0; i < named; ++i) {
        const QVariant& value = params.Args[positional + i];
        DISPID target = params.NamedArgs[i];
        // A property-style write to a method passes its value as the next argument.
        if (target == DISPID_PROPERTYPUT)
            target = static_cast<DISPID>(next++);
        // Also refuses a parameter given twice, by position and by name or by two names.
        if (target < 0 || target >= count || filled[target])
            return DISP_E_PARAMNOTFOUND;
        filled[target] = value;
    }
    QList<QVariant> arguments;
    for (int i = 0; i < count; ++i) {
        // Default arguments are not filled in: script must supply every parameter.
        if (!filled[i])
            return DISP_E_BADPARAMCOUNT;
        arguments.append(ToDeclaredType(*filled[i], method.parameterMetaType(i)));
    }
    // All arguments have been converted by now, so a conversion error means the method has not
    // run.
    const QVariant value = CallMethod(LiveOwner(member.Owner), method, arguments);
    const QVariant out = IsObjectType(method.returnMetaType()) ? ObjectResult(ObjectOf(value))
                                                               : ToAutomationValue(value);
    if (result)
        *result = out;
    return S_OK;
}

QVariant TObjectDispatch::ObjectResult(TObject* object) {
    // WrapObject is virtual, so a derived class decides how objects returned from calls and
    // properties appear to script.
    return QVariant::fromValue(WrapObject(object));
}

} // namespace Automation
