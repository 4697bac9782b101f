/*
 * Keeps the reference count behind DispatchRef: every non-null holder stands for one reference,
 * which its destructor gives back.
 */
#include "script_bridge/AutomationTypes.h"

#include <utility>

namespace Automation {

DispatchRef DispatchRef::Adopt(IDispatch* object) {
    DispatchRef ref;
    ref.FObject = object;
    return ref;
}

DispatchRef DispatchRef::Share(IDispatch* object) {
    if (object)
        object->AddRef();
    return Adopt(object);
}

DispatchRef::DispatchRef(const DispatchRef& other) : FObject(other.FObject) {
    if (FObject)
        FObject->AddRef();
}

DispatchRef::DispatchRef(DispatchRef&& other) noexcept
    : FObject(std::exchange(other.FObject, nullptr)) {}

// The old reference leaves in the by-value parameter and is released with it, so self-assignment
// leaves the count as it was.
DispatchRef& DispatchRef::operator=(DispatchRef other) noexcept {
    std::swap(FObject, other.FObject);
    return *this;
}

DispatchRef::~DispatchRef() {
    if (FObject)
        FObject->Release();
}

IDispatch* DispatchRef::Detach() {
    return std::exchange(FObject, nullptr);
}

} // namespace Automation
