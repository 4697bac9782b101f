#pragma once
// The base of every wrapper, and the reference to a wrapper class through which wrappers are made.
//
// A wrapper adds a chosen set of members (its Q_PROPERTYs and Q_INVOKABLEs) to one object; names
// it does not define fall through to the object itself (see TAutoObjectDispatch). A wrapper is
// always connected to an existing object: it is only ever made by TObjectWrapperClass::Connect.

#include "rtl/Classes.h"
#include "rtl/SysUtils.h"

#include <QPointer>
#include <memory>
#include <type_traits>

namespace Automation {

class TObjectWrapper;

// A reference to TObjectWrapper or one of its subclasses. Connect through it makes a wrapper of
// exactly the referenced class; the empty reference stands for "no wrapper class".
class TObjectWrapperClass {
public:
    // Only a wrapper class can make this token, so a wrapper cannot be built unconnected.
    class Construction {
        friend class TObjectWrapperClass;
        Construction() = default;
    };

    TObjectWrapperClass() = default;

    template <typename W> static TObjectWrapperClass Of() {
        static_assert(std::is_base_of_v<TObjectWrapper, W>, "not a wrapper class");
        return TObjectWrapperClass(&W::staticMetaObject,
                                   [](Construction c) -> TObjectWrapper* { return new W(c); });
    }

    const QMetaObject* MetaClass() const { return FClass; }
    QString ClassName() const { return Rtti::ClassNameOf(FClass); }
    explicit operator bool() const { return FClass != nullptr; }
    bool operator==(const TObjectWrapperClass& other) const { return FClass == other.FClass; }

    // A new wrapper of this class connected to AObject. When the class's Connect refuses the
    // object, its error propagates and nothing is left behind.
    std::unique_ptr<TObjectWrapper> Connect(TObject* AObject) const;

private:
    using Factory = TObjectWrapper* (*)(Construction);
    TObjectWrapperClass(const QMetaObject* cls, Factory create) : FClass(cls), FCreate(create) {}

    const QMetaObject* FClass = nullptr;
    Factory FCreate = nullptr;
};

class TObjectWrapper : public TObject {
    Q_OBJECT
    Q_PROPERTY(QString ParentClass READ ParentClass)
    Q_PROPERTY(QString ClassName READ WrappedClassName)
public:
    // Subclasses inherit this constructor (`using TObjectWrapper::TObjectWrapper;`).
    explicit TObjectWrapper(TObjectWrapperClass::Construction) {}
    ~TObjectWrapper() override;

    // The wrapped object; never null once connected (nullptr only if it has been destroyed).
    TObject* Object() const { return FGuard.data(); }

    // Name of the wrapped object's parent class; empty for TObject.
    QString ParentClass() const;
    // Name of the wrapped object's class (never the wrapper's).
    QString WrappedClassName() const;
    // True when the wrapped object's class, or an ancestor of it, has this name (case ignored).
    Q_INVOKABLE bool InheritsFrom(const QString& ClassName) const;

    // Binds a new wrapper to its object; called once, by TObjectWrapperClass::Connect. A wrapper
    // class overrides it to refuse an object by raising.
    virtual void Connect(TObject* AObject);

protected:
    // The wrapped object as T. Raises when the object has been destroyed meanwhile or is not a T
    // (a wrapper class used for an object of another kind).
    template <typename T> T* Wrapped() const {
        TObject* object = Alive();
        if constexpr (std::is_same_v<T, TObject>) {
            return object;
        } else {
            T* typed = qobject_cast<T*>(object);
            if (!typed)
                throw EIntfCastError();
            return typed;
        }
    }

    TObject* FObject = nullptr;

private:
    TObject* Alive() const;
    QPointer<TObject> FGuard;
};

} // namespace Automation
