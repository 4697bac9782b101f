#pragma once
// The automation object handed to script: a dispatch object over a wrapper, whose names resolve
// in this order: a method of the wrapper, a method of the wrapped object, a property of the
// wrapper, a property of the wrapped object, a component the wrapped object owns. Every object
// going back to script is wrapped anew through the class map.

#include "script_bridge/ObjectDispatch.h"
#include "script_bridge/ObjectWrapper.h"

#include <memory>

namespace Automation {

class TAutoObjectDispatch : public TObjectDispatch {
    Q_OBJECT
public:
    TAutoObjectDispatch(TObject* Instance, bool Owned) : TObjectDispatch(Instance, Owned) {}
    // Over a wrapper that it owns from now on.
    explicit TAutoObjectDispatch(std::unique_ptr<TObjectWrapper> Wrapper)
        : TObjectDispatch(Wrapper.release(), true) {}

protected:
    ~TAutoObjectDispatch() override = default;

    DispatchRef WrapObject(TObject* Obj) override;
    QMetaMethod LookupMethod(const QString& Name, TObject*& Owner) override;
    QMetaProperty LookupProperty(const QString& Name, TObject*& Owner,
                                 int& ComponentIndex) override;
};

} // namespace Automation
