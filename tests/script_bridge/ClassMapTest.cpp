// The class map: placement of entries, lookup, refusals, removal, and the base wrapper members.

#include "tests/script_bridge/Support/Fixtures.h"
#include "tests/script_bridge/Support/Script.h"
#include "toolkit/StdCtrls.h"

using namespace Automation;
using namespace BridgeTest;

namespace {

// Wrapper classes that differ only in identity, to tell entries apart.
class TMarkA : public TObjectWrapper {
    Q_OBJECT
public:
    using TObjectWrapper::TObjectWrapper;
};
class TMarkB : public TObjectWrapper {
    Q_OBJECT
public:
    using TObjectWrapper::TObjectWrapper;
};

// Lists class names by entry index, so that a test can check where an entry sits and not only
// which wrapper lookup returns.
QStringList Order(const TClassMap& map) {
    QStringList names;
    for (int i = 0; i < map.Count(); ++i)
        names << Rtti::ClassNameOf(map.Items(i)->RegisteredClass());
    return names;
}

QString Found(const TClassMap& map, const QMetaObject* cls) {
    return map.FindObjectWrapper(cls).ClassName();
}

// An entry goes in front of the first ancestor already listed, or at the end when there is none.
// In the sibling case, TLabel goes before TControl, TWinControl lands between them, and TButton
// goes directly before TWinControl, giving TLabel, TButton, TWinControl, TControl.
TEST(ClassMap, AClassGoesBeforeItsAncestorsWhateverTheOrderOfRegistration) {
    struct Case {
        const char* What;
        QList<const QMetaObject*> Registrations;
        QStringList Expected;
    };
    const Case cases[] = {
        {"descendants after ancestors",
         {&TObject::staticMetaObject, &TComponent::staticMetaObject, &TControl::staticMetaObject,
          &TWinControl::staticMetaObject},
         {"TWinControl", "TControl", "TComponent", "TObject"}},
        {"descendants first",
         {&TWinControl::staticMetaObject, &TControl::staticMetaObject,
          &TComponent::staticMetaObject, &TObject::staticMetaObject},
         {"TWinControl", "TControl", "TComponent", "TObject"}},
        {"siblings keep their order, each before the shared ancestor",
         {&TControl::staticMetaObject, &TLabel::staticMetaObject, &TWinControl::staticMetaObject,
          &TButton::staticMetaObject},
         {"TLabel", "TButton", "TWinControl", "TControl"}},
        {"unrelated classes are appended",
         {&TControl::staticMetaObject, &TAutoRecord::staticMetaObject},
         {"TControl", "TAutoRecord"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TClassMap map;
        for (const QMetaObject* cls : c.Registrations)
            map.AddClass(cls, TObjectWrapperClass::Of<TMarkA>());
        EXPECT_EQ(Order(map), c.Expected);
    }
}

TEST(ClassMap, FindsTheMostDerivedRegisteredClassOnTheParentChain) {
    TClassMap map;
    map.AddClass<TWinControl, TMarkB>();
    map.AddClass<TObject, TObjectWrapper>();
    map.AddClass<TControl, TMarkA>();
    EXPECT_EQ(Found(map, &TButton::staticMetaObject), QStringLiteral("TMarkB"));
    EXPECT_EQ(Found(map, &TWinControl::staticMetaObject), QStringLiteral("TMarkB"));
    EXPECT_EQ(Found(map, &TLabel::staticMetaObject), QStringLiteral("TMarkA"));
    // Neither TComponent nor TClassMap has a closer entry than the root, so both fall back to the
    // wrapper registered for TObject.
    EXPECT_EQ(Found(map, &TComponent::staticMetaObject), QStringLiteral("TObjectWrapper"));
    EXPECT_EQ(Found(map, &TClassMap::staticMetaObject), QStringLiteral("TObjectWrapper"));

    // With no entry to match, lookup reports failure through a wrapper class that tests false, not
    // through an exception.
    TClassMap empty;
    EXPECT_FALSE(empty.FindObjectWrapper(&TButton::staticMetaObject));
}

TEST(ClassMap, ASecondRegistrationIsRefusedAndChangesNothing) {
    TClassMap map;
    map.AddClass<TObject, TObjectWrapper>();
    map.AddClass<TControl, TMarkA>();
    map.AddClass<TButton, TMarkA>();
    for (const QMetaObject* cls :
         {&TControl::staticMetaObject, &TButton::staticMetaObject, &TObject::staticMetaObject}) {
        const QStringList before = Order(map);
        try {
            // TMarkB differs from the wrappers already registered, so the refusal depends on the
            // class alone, and an overwritten entry would show up in the lookup below.
            map.AddClass(cls, TObjectWrapperClass::Of<TMarkB>());
            ADD_FAILURE() << "no error for " << cls->className();
        } catch (const Exception& e) {
            EXPECT_EQ(
                e.Message(),
                QStringLiteral("Class '%1', already in class map").arg(Rtti::ClassNameOf(cls)));
        }
        EXPECT_EQ(Order(map), before);
        EXPECT_NE(Found(map, cls), QStringLiteral("TMarkB"));
    }
}

TEST(ClassMap, RemoveClassTakesOnlyTheExactClassWithTheExactWrapper) {
    TClassMap map;
    map.AddClass<TObject, TObjectWrapper>();
    map.AddClass<TControl, TMarkA>();
    map.AddClass<TButton, TMarkA>();

    // Both calls must do nothing and raise nothing: the first names a registered class with the
    // wrong wrapper, the second a class that has no entry of its own although its ancestor
    // TControl is registered with that wrapper.
    map.RemoveClass(&TControl::staticMetaObject, TObjectWrapperClass::Of<TMarkB>());
    map.RemoveClass(&TWinControl::staticMetaObject, TObjectWrapperClass::Of<TMarkA>());
    EXPECT_EQ(Order(map), (QStringList{"TButton", "TControl", "TObject"}));

    map.RemoveClass(&TControl::staticMetaObject, TObjectWrapperClass::Of<TMarkA>());
    EXPECT_EQ(Order(map), (QStringList{"TButton", "TObject"}));
    EXPECT_EQ(Found(map, &TLabel::staticMetaObject), QStringLiteral("TObjectWrapper"));

    // The class can be registered again with another wrapper once its entry is gone, and it
    // returns to its place between TButton and TObject instead of the end.
    map.AddClass<TControl, TMarkB>();
    EXPECT_EQ(Order(map), (QStringList{"TButton", "TControl", "TObject"}));
    EXPECT_EQ(Found(map, &TLabel::staticMetaObject), QStringLiteral("TMarkB"));
}

// GetWrapper accepts a descendant of the recorded class and gives an empty wrapper class for an
// ancestor, while Equal rejects even a descendant.
TEST(ClassMap, RecordsMatchByInheritanceAndEqualOnlyExactly) {
    const TAutoRecord record(&TControl::staticMetaObject, TObjectWrapperClass::Of<TMarkA>());
    EXPECT_EQ(record.GetWrapper(&TButton::staticMetaObject).ClassName(), QStringLiteral("TMarkA"));
    EXPECT_FALSE(record.GetWrapper(&TComponent::staticMetaObject));
    EXPECT_TRUE(record.Equal(&TControl::staticMetaObject));
    EXPECT_FALSE(record.Equal(&TButton::staticMetaObject));
}

// The calls must return the same pointer. Tests below that change this shared map undo the change,
// because later tests in the program see it too.
TEST(ClassMap, ThereIsOneMapPerProcess) {
    EXPECT_EQ(GetClassMap(), GetClassMap());
}

TEST(ClassMap, WithoutTheRootEntryAnUnregisteredObjectReachesScriptAsAnEmptyReference) {
    TProbe probe;
    // Connected through the wrapper class directly, so this object does not depend on the map
    // entry that is removed below.
    const DispatchRef script = DispatchRef::Share(
        new TAutoObjectDispatch(TObjectWrapperClass::Of<TObjectWrapper>().Connect(&probe)));
    TClassMap* map = GetClassMap();
    const TObjectWrapperClass root = map->FindObjectWrapper(&TObject::staticMetaObject);
    ASSERT_EQ(root, TObjectWrapperClass::Of<TObjectWrapper>());

    const TCallResult wrapped = Get(script, QStringLiteral("Plain"));
    // Both results are only stored until the root entry is back: a failing ASSERT returns from the
    // test at once and would leave the map without it.
    map->RemoveClass(&TObject::staticMetaObject, root);
    const TCallResult gone = Get(script, QStringLiteral("Plain"));
    map->AddClass(&TObject::staticMetaObject, root);

    ASSERT_EQ(wrapped.Status, S_OK);
    EXPECT_EQ(InstanceOf(wrapped.Object())->ClassName(), QStringLiteral("TObjectWrapper"));
    EXPECT_EQ(WrappedOf(wrapped.Object()), probe.Plain());
    ASSERT_EQ(gone.Status, S_OK);
    // The call succeeds and its value still has the type DispatchRef, but the reference in it is
    // empty; it is not an invalid variant.
    EXPECT_EQ(gone.Value.metaType(), QMetaType::fromType<DispatchRef>());
    EXPECT_FALSE(gone.Object());
    EXPECT_EQ(Order(*map).last(), QStringLiteral("TObject"));
}

TEST(ObjectWrapper, ReportsTheWrappedObjectsClassNotItsOwn) {
    // Both objects get the wrapper TMarkA, so an answer taken from the wrapper instead of the
    // wrapped object would show that name.
    TButton button(nullptr);
    const DispatchRef script = DispatchRef::Share(
        new TAutoObjectDispatch(TObjectWrapperClass::Of<TMarkA>().Connect(&button)));
    TObject plain;
    const DispatchRef root = DispatchRef::Share(
        new TAutoObjectDispatch(TObjectWrapperClass::Of<TMarkA>().Connect(&plain)));
    struct Case {
        const DispatchRef* Object;
        const char* Name;
        QList<QVariant> Args;
        QVariant Expected;
    };
    // Class names match without regard to case, and the ancestry ends at TObject: its parent is an
    // empty string, and QObject does not count as an ancestor.
    const Case cases[] = {
        {&script, "ClassName", {}, QStringLiteral("TButton")},
        {&script, "ParentClass", {}, QStringLiteral("TWinControl")},
        {&root, "ClassName", {}, QStringLiteral("TObject")},
        {&root, "ParentClass", {}, QString()},
        {&script, "InheritsFrom", {QStringLiteral("tcomponent")}, true},
        {&script, "InheritsFrom", {QStringLiteral("TBUTTON")}, true},
        {&script, "InheritsFrom", {QStringLiteral("TObject")}, true},
        {&script, "InheritsFrom", {QStringLiteral("TMarkA")}, false},
        {&script, "InheritsFrom", {QStringLiteral("TObjectWrapper")}, false},
        {&script, "InheritsFrom", {QStringLiteral("QObject")}, false},
        {&root, "InheritsFrom", {QStringLiteral("TComponent")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCallResult r = Call(*c.Object, QString::fromLatin1(c.Name), c.Args);
        ASSERT_EQ(r.Status, S_OK);
        EXPECT_EQ(r.Value, c.Expected);
    }
}

TEST(ObjectWrapper, AWrapperClassMayRefuseAnObject) {
    TProbe probe;
    // Counted after the probe exists, so an unchanged count at the end means the refused wrapper
    // was not left alive.
    const long long before = Rtti::LiveObjectCount();
    try {
        TObjectWrapperClass::Of<TRefusingWrapper>().Connect(&probe);
        ADD_FAILURE() << "connected";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("refused"));
    }
    EXPECT_EQ(Rtti::LiveObjectCount(), before);
    EXPECT_THROW(TObjectWrapperClass().Connect(&probe), Exception);
    EXPECT_THROW(TObjectWrapperClass::Of<TObjectWrapper>().Connect(nullptr), Exception);
}

TEST(ObjectWrapper, ARefusalInsideACallEndsTheCallWithTheMessage) {
    TClassMap* map = GetClassMap();
    // This goes into the process-wide map, so that the component found under the name Inner gets
    // the refusing wrapper.
    map->AddClass<TProbe, TRefusingWrapper>();
    TComponent owner;
    auto* inner = new TProbe(&owner);
    // The name makes this component reachable as a member of its owner's script object.
    inner->SetName(QStringLiteral("Inner"));
    const DispatchRef script = Wrap(&owner);
    const TCallResult r = Get(script, QStringLiteral("Inner"));
    // Removed before the checks, so that lookup for TProbe falls back to its ancestor's entry, as
    // the last check confirms.
    map->RemoveClass(&TProbe::staticMetaObject, TObjectWrapperClass::Of<TRefusingWrapper>());
    EXPECT_EQ(r.Status, DISP_E_EXCEPTION);
    EXPECT_EQ(r.Error.Description, QStringLiteral("refused"));
    EXPECT_EQ(map->FindObjectWrapper(&TProbe::staticMetaObject),
              map->FindObjectWrapper(&TComponent::staticMetaObject));
}

} // namespace

#include "ClassMapTest.moc"
