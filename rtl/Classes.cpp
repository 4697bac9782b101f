/*
 * Keeps the ownership tree of components and answers questions about classes from their
 * meta-objects. Each ownership link is held twice, as the QObject parent and as an entry in the
 * owner's FComponents, so inserting, removing and destroying have to keep both in step. A counter
 * shared by all TObjects rises in the constructor and falls in the destructor.
 */
#include "rtl/Classes.h"

#include "rtl/SysUtils.h"

#include <atomic>

namespace {
std::atomic<long long> liveObjects{0};
}

TObject::TObject(QObject* parent) : QObject(parent) {
    ++liveObjects;
}
TObject::~TObject() {
    --liveObjects;
}

QString TObject::ClassName() const {
    return Rtti::ClassNameOf(metaObject());
}

namespace Rtti {

QString ClassNameOf(const QMetaObject* cls) {
    if (!cls)
        return {};
    const QString full = QString::fromLatin1(cls->className());
    const qsizetype colon = full.lastIndexOf(QLatin1String("::"));
    // In "TolveraUnit::TWebBrowser" the last "::" is at 11, so the name starts at 13.
    return colon < 0 ? full : full.mid(colon + 2);
}

const QMetaObject* ParentClassOf(const QMetaObject* cls) {
    if (!cls || cls == &TObject::staticMetaObject)
        return nullptr;
    return cls->superClass();
}

bool InheritsFrom(const QMetaObject* cls, const QMetaObject* ancestor) {
    // Starts at cls itself, so a class inherits from itself. The walk ends after TObject, so
    // asking for QObject gives false.
    for (const QMetaObject* c = cls; c; c = ParentClassOf(c))
        if (c == ancestor)
            return true;
    return false;
}

long long LiveObjectCount() {
    return liveObjects.load();
}

} // namespace Rtti

TComponent::TComponent(TComponent* AOwner) : TObject(nullptr) {
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Owned components go first, newest first, while this object is still whole.
    while (!FComponents.isEmpty())
        delete FComponents.takeLast();
    // An owner that is deleting its components has already taken this one off its list, and
    // removeOne then finds nothing.
    if (TComponent* owner = Owner())
        owner->FComponents.removeOne(this);
}

TComponent* TComponent::Owner() const {
    return qobject_cast<TComponent*>(parent());
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= FComponents.size())
        throw EListError(index);
    return FComponents.at(index);
}

int TComponent::ComponentIndex() const {
    const TComponent* owner = Owner();
    return owner ? static_cast<int>(owner->FComponents.indexOf(const_cast<TComponent*>(this))) : -1;
}

TComponent* TComponent::FindComponent(const QString& AName) const {
    if (AName.isEmpty())
        return nullptr;
    // With duplicate names, the component earliest in the list wins.
    for (TComponent* c : FComponents)
        if (c->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    if (!component || component == this)
        return;
    // Must precede setParent, which changes what Owner() returns. Inserting into the same owner
    // again moves the component to the end without a duplicate.
    if (TComponent* former = component->Owner())
        former->FComponents.removeOne(component);
    component->setParent(this);
    FComponents.append(component);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (component && FComponents.removeOne(component))
        component->setParent(nullptr);
}
