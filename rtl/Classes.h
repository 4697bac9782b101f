#pragma once
// The root of the component model: TObject and TComponent.
//
// Run-time type information is moc's: a class's name and parent come from its QMetaObject, and
// the chain stops at TObject, whose parent is none. A component's owner is its QObject parent;
// the owner keeps its components in creation order, and that order is the component index.

#include <QList>
#include <QObject>
#include <QString>

class TObject : public QObject {
    Q_OBJECT
public:
    explicit TObject(QObject* parent = nullptr);
    ~TObject() override;

    // The class name script sees: unqualified ("TWebBrowser", not "TolveraUnit::TWebBrowser").
    QString ClassName() const;
};

namespace Rtti {
QString ClassNameOf(const QMetaObject* cls);
// The parent class, or nullptr for TObject (and for anything outside the TObject tree).
const QMetaObject* ParentClassOf(const QMetaObject* cls);
// True when `cls` is `ancestor` or reaches it by parent links.
bool InheritsFrom(const QMetaObject* cls, const QMetaObject* ancestor);
} // namespace Rtti

class TComponent : public TObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
public:
    explicit TComponent(TComponent* AOwner = nullptr);
    ~TComponent() override;

    TComponent* Owner() const;
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    // Where a form designer placed a non-visual component (left in the low 16 bits, top in the
    // high 16). This program's forms are built in code, so no component has a place: always 0.
    int DesignInfo() const { return FDesignInfo; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    // Raises EListError for an index outside the list.
    TComponent* Components(int index) const;
    // Position in the owner's list; -1 without an owner.
    int ComponentIndex() const;
    // Case-insensitive; nullptr when no owned component has that name.
    Q_INVOKABLE TComponent* FindComponent(const QString& AName) const;

    // Moves a component into this one's list (at the end), taking it from its former owner.
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

private:
    QList<TComponent*> FComponents;
    int FTag = 0;
    int FDesignInfo = 0;
};

// Live TObject count, for leak checks in tests and benchmarks.
namespace Rtti {
long long LiveObjectCount();
}
