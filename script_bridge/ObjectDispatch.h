#pragma once
// An automation object over one instance: names resolve to the instance's exposed members (and,
// for a component, to the components it owns), and calls go to them.
//
// Reference counted: created with no reference, destroyed at the last Release, and then
// destroys its instance too when it owns it. Hand one out as
// `DispatchRef::Share(new TObjectDispatch(instance, owned))`.

#include "rtl/Classes.h"
#include "script_bridge/AutomationTypes.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>

namespace Automation {

class TObjectDispatch : public TObject, public IDispatch {
    Q_OBJECT
public:
    TObjectDispatch(TObject* Instance, bool Owned);

    TObject* Instance() const { return FInstance; }
    bool Owned() const { return FOwned; }

    unsigned long AddRef() override;
    unsigned long Release() override;
    HRESULT GetTypeInfoCount(unsigned int& count) override;
    HRESULT GetTypeInfo(unsigned int index, void** typeInfo) override;
    HRESULT GetIDsOfNames(const QStringList& names, QList<DISPID>& ids) override;
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispParams& params, QVariant* result,
                   ExcepInfo* excepInfo) override;

    // Entries of the member table (each resolved member once, whatever its spelling).
    int MemberCount() const { return static_cast<int>(FMembers.size()); }

protected:
    ~TObjectDispatch() override;

    // A dispatch object for Obj, or the empty reference. The base serves Obj itself, unowned.
    virtual DispatchRef WrapObject(TObject* Obj);
    // A method exposed by the instance's class; sets Owner to the object to call it on.
    virtual QMetaMethod LookupMethod(const QString& Name, TObject*& Owner);
    // A property exposed by the instance's class (Owner: the object that has it). When none is
    // found and the instance is a component, a component it owns with that name sets Owner to
    // the instance and ComponentIndex to that component's position.
    virtual QMetaProperty LookupProperty(const QString& Name, TObject*& Owner, int& ComponentIndex);

    TObject* FInstance;
    bool FOwned;

private:
    enum class TMemberKind { Method, Property, Component };
    struct TMember {
        TMemberKind Kind;
        QMetaMethod Method;
        QMetaProperty Property;
        int ComponentIndex = -1;
        TObject* OwnerKey = nullptr;
        QPointer<TObject> Owner;
    };

    DISPID MemberId(TMember member);
    const TMember* Member(DISPID id) const;
    HRESULT InvokeMember(const TMember& member, std::uint16_t flags, const DispParams& params,
                         QVariant* result);
    HRESULT CallMember(const TMember& member, const DispParams& params, QVariant* result);
    // An object result as script receives it: a dispatch object, or the empty reference.
    QVariant ObjectResult(TObject* object);

    QList<TMember> FMembers;
    unsigned long FRefCount = 0;
    QPointer<TObject> FInstanceGuard;
};

} // namespace Automation
