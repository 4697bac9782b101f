/*
 * Makes wrappers and answers questions about the wrapped object's class. The factory call and the
 * binding happen in one step, so callers receive a wrapper that is already connected. The class
 * queries go through Alive, which raises once the guarded object is gone.
 */
#include "script_bridge/ObjectWrapper.h"

#include <memory>

namespace Automation {

std::unique_ptr<TObjectWrapper> TObjectWrapperClass::Connect(TObject* AObject) const {
    if (!FCreate)
        throw Exception(QStringLiteral("No wrapper class to create a wrapper with"));
    std::unique_ptr<TObjectWrapper> wrapper(FCreate(Construction()));
    // A virtual call: when a subclass raises here, the unique_ptr frees the new wrapper.
    wrapper->Connect(AObject);
    return wrapper;
}

TObjectWrapper::~TObjectWrapper() = default;

void TObjectWrapper::Connect(TObject* AObject) {
    if (!AObject)
        throw Exception(QStringLiteral("An automation wrapper needs an object to wrap"));
    FObject = AObject;
    // QPointer turns null when the object is destroyed, which is what Alive tests.
    FGuard = AObject;
}

TObject* TObjectWrapper::Alive() const {
    if (!FGuard)
        throw Exception(QStringLiteral("The wrapped object no longer exists"));
    return FGuard.data();
}

QString TObjectWrapper::ParentClass() const {
    return Rtti::ClassNameOf(Rtti::ParentClassOf(Alive()->metaObject()));
}

QString TObjectWrapper::WrappedClassName() const {
    return Alive()->ClassName();
}

bool TObjectWrapper::InheritsFrom(const QString& ClassName) const {
    const QString wanted = ClassName.toCaseFolded();
    // Starts at the object's own class, so its own name matches too.
    for (const QMetaObject* cls = Alive()->metaObject(); cls; cls = Rtti::ParentClassOf(cls))
        if (QString::localeAwareCompare(Rtti::ClassNameOf(cls).toCaseFolded(), wanted) == 0)
            return true;
    return false;
}

} // namespace Automation
