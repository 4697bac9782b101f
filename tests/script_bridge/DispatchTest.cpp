// The automation object: name resolution, calls, status codes, error records and lifetimes.

#include "tests/script_bridge/Support/Fixtures.h"
#include "tests/script_bridge/Support/Script.h"

using namespace Automation;
using namespace BridgeTest;

namespace {

// Builds the dispatch object by hand over a wrapper from the given class, without consulting the
// class map, so the tests know which wrapper they face. The returned reference is the sole holder:
// when it goes, the dispatch object and the wrapper go too, while the served object stays.
DispatchRef Serve(TObject* object,
                  TObjectWrapperClass cls = TObjectWrapperClass::Of<TProbeWrapper>()) {
    return DispatchRef::Share(new TAutoObjectDispatch(cls.Connect(object)));
}

class DispatchTest : public testing::Test {
protected:
    DispatchTest() {
        // Child1 is at position 0 among the probe's components and the one named Count at position
        // 1. The tests on component identifiers depend on this order.
        Child1 = new TComponent(&Probe);
        Child1->SetName(QStringLiteral("Child1"));
        // A component named like a property of the probe: the property wins.
        auto* shadowed = new TComponent(&Probe);
        shadowed->SetName(QStringLiteral("Count"));
        Probe.SetCount(7);
        Probe.SetLabel(QStringLiteral("probe label"));
        Script = Serve(&Probe);
    }
    // Declared before Script, so it is destroyed after it: the dispatch object and wrapper are
    // released while the probe still exists.
    TProbe Probe;
    TComponent* Child1;
    DispatchRef Script;
};

struct Resolution {
    const char* Name;
    QVariant Expected;
};

TEST_F(DispatchTest, NamesResolveWrapperMethodThenObjectMethodThenPropertiesThenComponents) {
    const Resolution cases[] = {
        {"WrapperOnly", QStringLiteral("wrapper method")},
        // A wrapper method hides the object's property of the same name.
        {"Label", QStringLiteral("wrapper method")},
        // The object's method comes before the wrapper's property.
        {"Method", QStringLiteral("probe method")},
        // The wrapper's property comes before the object's.
        {"Shared", QStringLiteral("wrapper property")},
        {"Count", 7},
        {"cOUNT", 7},
        {"WRAPPERONLY", QStringLiteral("wrapper method")},
        {"classname", QStringLiteral("TProbe")},
        {"CLASSNAME", QStringLiteral("TProbe")},
        {"ParentClass", QStringLiteral("TComponent")},
    };
    for (const Resolution& c : cases) {
        SCOPED_TRACE(c.Name);
        // A method without arguments also answers a read, so the same Get serves methods and
        // properties throughout the table.
        const TCallResult r = Get(Script, QString::fromLatin1(c.Name));
        ASSERT_EQ(r.Status, S_OK);
        EXPECT_EQ(r.Value, c.Expected);
    }
    // Components are tried last. The lower-case spelling shows that they too are matched without
    // regard to case.
    const TCallResult child = Get(Script, QStringLiteral("child1"));
    ASSERT_EQ(child.Status, S_OK);
    EXPECT_EQ(WrappedOf(child.Object()), Child1);
}

TEST_F(DispatchTest, QtsOwnMembersAndUndescribedMethodsAreUnknown) {
    // objectName, deleteLater and destroyed are a property, a slot and a signal that every QObject
    // has. Script must not reach them, least of all deleteLater, which would destroy the served
    // object.
    for (const char* name : {"objectName", "deleteLater", "destroyed", "Changed", "Reset",
                             "Unnamed", "NoSuchMember", ""}) {
        SCOPED_TRACE(name);
        QList<DISPID> ids;
        EXPECT_EQ(Script->GetIDsOfNames({QString::fromLatin1(name)}, ids), DISP_E_UNKNOWNNAME);
        // The list is filled even when the lookup fails, with one entry per name asked for.
        EXPECT_EQ(ids, QList<DISPID>{DISPID_UNKNOWN});
    }
}

TEST_F(DispatchTest, ResolvingAMemberAgainGivesTheSameIdentifierAndNoNewEntry) {
    // MemberCount is not part of the dispatch interface, so the test goes to the class behind it.
    // The cast holds because Serve creates that kind of object.
    auto* dispatch = static_cast<TObjectDispatch*>(Script.get());
    const DISPID count = IdOf(Script, QStringLiteral("Count"));
    const DISPID add = IdOf(Script, QStringLiteral("Add"));
    const DISPID child = IdOf(Script, QStringLiteral("Child1"));
    const int entries = dispatch->MemberCount();
    // Three names resolved, three entries: members are entered when first asked for, not all in
    // advance.
    EXPECT_EQ(entries, 3);
    // A different spelling has to find the existing entry. If it made a new one, a script mixing
    // cases would get several identifiers for one member and the table would keep growing.
    EXPECT_EQ(IdOf(Script, QStringLiteral("COUNT")), count);
    EXPECT_EQ(IdOf(Script, QStringLiteral("add")), add);
    EXPECT_EQ(IdOf(Script, QStringLiteral("CHILD1")), child);
    EXPECT_EQ(dispatch->MemberCount(), entries);
    EXPECT_NE(count, add);
    EXPECT_NE(add, child);
}

TEST_F(DispatchTest, ArgumentNamesMapToParameterPositions) {
    QList<DISPID> ids;
    // The first name is the member, the others are its parameters. "second" yields position 1 and
    // "FIRST" position 0, in the order asked.
    ASSERT_EQ(Script->GetIDsOfNames(
                  {QStringLiteral("Join"), QStringLiteral("second"), QStringLiteral("FIRST")}, ids),
              S_OK);
    EXPECT_EQ(ids.mid(1), (QList<DISPID>{1, 0}));
    // Named arguments come last; they may be in any order.
    const TCallResult r = InvokeId(Script, ids[0], DISPATCH_METHOD,
                                   DispParams{{QStringLiteral("b"), QStringLiteral("a")}, {1, 0}});
    ASSERT_EQ(r.Status, S_OK);
    EXPECT_EQ(r.Value, QStringLiteral("a|b"));

    // One bad parameter name fails the lookup as a whole, yet the member and the good name are
    // still resolved in the list. A caller can thus see which name was wrong.
    ASSERT_EQ(Script->GetIDsOfNames(
                  {QStringLiteral("Join"), QStringLiteral("Bogus"), QStringLiteral("First")}, ids),
              DISP_E_UNKNOWNNAME);
    EXPECT_GT(ids[0], 0);
    EXPECT_EQ(ids.mid(1), (QList<DISPID>{DISPID_UNKNOWN, 0}));
    // A property takes no argument names.
    EXPECT_EQ(Script->GetIDsOfNames({QStringLiteral("Count"), QStringLiteral("X")}, ids),
              DISP_E_UNKNOWNNAME);
}

TEST_F(DispatchTest, InvokeStatusCodes) {
    // Identifiers are resolved up front, so every status in the table comes from Invoke alone.
    const DISPID count = IdOf(Script, QStringLiteral("Count"));
    const DISPID ready = IdOf(Script, QStringLiteral("Ready"));
    const DISPID add = IdOf(Script, QStringLiteral("Add"));
    struct Case {
        const char* What;
        DISPID Id;
        std::uint16_t Flags;
        DispParams Params;
        HRESULT Expected;
    };
    // A write needs exactly one value, named DISPID_PROPERTYPUT; any other shape counts as no such
    // member, as does a write to a read-only property. Add takes two arguments, so one or three
    // give a count error, and a name of 5 matches no parameter. A value that cannot be converted
    // is reported as an exception, with the argument count already accepted.
    const Case cases[] = {
        {"unknown identifier", 999, DISPATCH_PROPERTYGET, {}, DISP_E_MEMBERNOTFOUND},
        {"identifier zero", 0, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND},
        {"put without the put name", count, DISPATCH_PROPERTYPUT, {{1}, {}}, DISP_E_MEMBERNOTFOUND},
        {"put with two values",
         count,
         DISPATCH_PROPERTYPUT,
         {{1, 2}, {DISPID_PROPERTYPUT}},
         DISP_E_MEMBERNOTFOUND},
        {"put with another name",
         count,
         DISPATCH_PROPERTYPUTREF,
         {{1}, {0}},
         DISP_E_MEMBERNOTFOUND},
        {"put to a read-only property",
         ready,
         DISPATCH_PROPERTYPUT,
         {{true}, {DISPID_PROPERTYPUT}},
         DISP_E_MEMBERNOTFOUND},
        {"get with an argument", count, DISPATCH_PROPERTYGET, {{1}, {}}, DISP_E_BADPARAMCOUNT},
        {"call with too few", add, DISPATCH_METHOD, {{1}, {}}, DISP_E_BADPARAMCOUNT},
        {"call with too many", add, DISPATCH_METHOD, {{1, 2, 3}, {}}, DISP_E_BADPARAMCOUNT},
        {"call with an unknown named", add, DISPATCH_METHOD, {{1, 2}, {5}}, DISP_E_PARAMNOTFOUND},
        {"call with a bad argument",
         add,
         DISPATCH_METHOD,
         {{QStringLiteral("x"), 2}, {}},
         DISP_E_EXCEPTION},
        {"put of a bad value",
         count,
         DISPATCH_PROPERTYPUT,
         {{QStringLiteral("seven")}, {DISPID_PROPERTYPUT}},
         DISP_E_EXCEPTION},
        {"a method called as a read", add, DISPATCH_PROPERTYGET, {{1, 2}, {}}, S_OK},
        {"put by reference", count, DISPATCH_PROPERTYPUTREF, {{9}, {DISPID_PROPERTYPUT}}, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(InvokeId(Script, c.Id, c.Flags, c.Params).Status, c.Expected);
    }
    // The by-reference write in the last row is the one write that succeeds; Count was 7 before
    // the table.
    EXPECT_EQ(Probe.Count(), 9);
    // The failed writes changed nothing before the last one.
    EXPECT_EQ(Get(Script, QStringLiteral("Count")).Value, 9);
}

TEST_F(DispatchTest, AThrowingCallFillsTheExceptionRecordAndLeavesTheObjectUsable) {
    struct Case {
        const char* Name;
        QList<QVariant> Args;
        QString Description;
    };
    // Covers the library's own exceptions, with and without a message, and a standard C++
    // exception. No kind may escape through Invoke.
    const Case cases[] = {
        {"Fail", {QStringLiteral("範囲外です")}, QStringLiteral("範囲外です")},
        {"Fail", {QString()}, QString()},
        {"FailStd", {}, QStringLiteral("std failure")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCallResult r;
        // Planted before the call: the check on Source then shows that Invoke overwrites an old
        // record.
        r.Error.Source = QStringLiteral("stale");
        r.Status = Script->Invoke(IdOf(Script, QString::fromLatin1(c.Name)), DISPATCH_METHOD,
                                  DispParams{c.Args, {}}, &r.Value, &r.Error);
        EXPECT_EQ(r.Status, DISP_E_EXCEPTION);
        EXPECT_EQ(r.Error.Source, QStringLiteral("TAutoObjectDispatch"));
        EXPECT_EQ(r.Error.Description, c.Description);
        EXPECT_EQ(r.Error.Scode, E_FAIL);
        // A failed call leaves no result behind.
        EXPECT_FALSE(r.Value.isValid());
        EXPECT_EQ(Get(Script, QStringLiteral("Count")).Value, 7);
    }
    // Without a record the status alone reports it.
    EXPECT_EQ(Script->Invoke(IdOf(Script, QStringLiteral("FailStd")), DISPATCH_METHOD, {}, nullptr,
                             nullptr),
              DISP_E_EXCEPTION);
}

TEST_F(DispatchTest, ValuesConvertToAndFromTheDeclaredTypes) {
    // Each argument is converted separately to the declared int: the text "2" becomes 2 here, and
    // below true becomes 1 and 2.0 becomes 2, giving 3.
    EXPECT_EQ(Call(Script, QStringLiteral("Add"), {40, QStringLiteral("2")}).Value, 42);
    EXPECT_EQ(Call(Script, QStringLiteral("Add"), {true, 2.0}).Value, 3);
    EXPECT_EQ(Get(Script, QStringLiteral("Ready")).Value, true);
    ASSERT_EQ(Put(Script, QStringLiteral("Ratio"), 0.25).Status, S_OK);
    EXPECT_EQ(Get(Script, QStringLiteral("Ratio")).Value, QVariant(0.25));
    // Enumerations travel as their ordinal numbers, both ways.
    ASSERT_EQ(Put(Script, QStringLiteral("Shade"), 2).Status, S_OK);
    EXPECT_EQ(Probe.Shade(), TShade::shDark);
    const QVariant shade = Get(Script, QStringLiteral("Shade")).Value;
    // The type is checked as well as the value, because an enumeration variant could compare equal
    // to 2 and still be no plain number to script.
    EXPECT_EQ(shade.metaType(), QMetaType::fromType<int>());
    EXPECT_EQ(shade, 2);
    // Ordinal 1 goes in as an enumeration argument and the enumeration result comes out as 2, so
    // methods convert just as properties do.
    EXPECT_EQ(Call(Script, QStringLiteral("NextShade"), {1}).Value, 2);
    EXPECT_EQ(Call(Script, QStringLiteral("Join"), {QStringLiteral("新しい"), 5}).Value,
              QStringLiteral("新しい|5"));

    // Any form of a number in the integer range; a fraction rounds to the nearest, ties to even.
    const struct {
        QVariant In;
        // The lowest int is written as -2147483647 - 1 because 2147483648 by itself does not fit
        // an int; the minus sign is applied only after the literal has been given a wider type.
        int Out;
    } integers[] = {
        {2147483647.0, 2147483647},
        {-2147483648.0, -2147483647 - 1},
        {qint64(-5), -5},
        {QStringLiteral(" -2147483648 "), -2147483647 - 1},
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {2.4999, 2},
        {2147483647.4, 2147483647},
        {true, 1},
    };
    // Rounding is settled before the range is checked: 2147483647.4 rounds down to the highest int
    // and is accepted. Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    for (const auto& c : integers) {
        SCOPED_TRACE(c.In.toString().toStdString());
        ASSERT_EQ(Put(Script, QStringLiteral("Count"), c.In).Status, S_OK);
        EXPECT_EQ(Probe.Count(), c.Out);
    }
    // Rounding that leaves the range fails like any number outside it.
    EXPECT_EQ(Put(Script, QStringLiteral("Count"), 2147483647.5).Status, DISP_E_EXCEPTION);
    // Still the 1 written by the last row of the table, where true was converted.
    EXPECT_EQ(Probe.Count(), 1);
}

TEST_F(DispatchTest, ObjectValuesGoOutWrappedAndComeBackUnwrapped) {
    const TCallResult none = Get(Script, QStringLiteral("Partner"));
    ASSERT_EQ(none.Status, S_OK);
    // An unset object property reads as an empty reference of the object type, not as a value
    // without a type.
    EXPECT_EQ(none.Value.metaType(), QMetaType::fromType<DispatchRef>());
    EXPECT_FALSE(none.Object());

    // A dispatch object for the child, passed back in, stands for the child itself.
    const DispatchRef child = Get(Script, QStringLiteral("Child1")).Object();
    ASSERT_EQ(Put(Script, QStringLiteral("Partner"), QVariant::fromValue(child)).Status, S_OK);
    // The property holds the component itself; neither the wrapper nor the dispatch object is
    // stored in the probe.
    EXPECT_EQ(Probe.Partner(), Child1);
    const TCallResult partner = Get(Script, QStringLiteral("Partner"));
    EXPECT_EQ(WrappedOf(partner.Object()), Child1);
    // An empty reference is accepted and clears the property.
    ASSERT_EQ(Put(Script, QStringLiteral("Partner"), QVariant::fromValue(DispatchRef())).Status,
              S_OK);
    EXPECT_EQ(Probe.Partner(), nullptr);
    // An object where a number is expected, or a number where an object is, fails the call.
    EXPECT_EQ(Put(Script, QStringLiteral("Count"), QVariant::fromValue(child)).Status,
              DISP_E_EXCEPTION);
    EXPECT_EQ(Put(Script, QStringLiteral("Partner"), 5).Status, DISP_E_EXCEPTION);
}

TEST_F(DispatchTest, EachReadOfAnObjectMakesANewDispatchObjectOverANewWrapper) {
    const DispatchRef first = Get(Script, QStringLiteral("Child1")).Object();
    // The first reference is still held here, so the two addresses cannot be equal merely because
    // freed memory was used again.
    const DispatchRef second = Get(Script, QStringLiteral("Child1")).Object();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(InstanceOf(first), InstanceOf(second));
    // Identity has to be judged by the wrapped object, as the dispatch objects and wrappers differ
    // from read to read.
    EXPECT_EQ(WrappedOf(first), WrappedOf(second));
}

TEST_F(DispatchTest, TheLastReleaseDestroysTheDispatchObjectAndItsWrapperButNotTheObject) {
    QPointer<TObject> wrapper;
    {
        const DispatchRef child = Get(Script, QStringLiteral("Child1")).Object();
        wrapper = InstanceOf(child);
        // Makes the later null check meaningful: the wrapper did exist before the release.
        ASSERT_TRUE(wrapper);
        DispatchRef copy = child;
        // The two references hold a count of 2, so AddRef reports 3 and Release brings it back to
        // 2. The pair has to balance, or leaving the block would not destroy the object.
        EXPECT_EQ(copy->AddRef(), 3u);
        EXPECT_EQ(copy->Release(), 2u);
    }
    // The block's end dropped both references; the component itself remains with the probe, and a
    // new read serves it again.
    EXPECT_FALSE(wrapper);
    EXPECT_EQ(Probe.FindComponent(QStringLiteral("Child1")), Child1);
    EXPECT_EQ(Get(Script, QStringLiteral("Child1")).Status, S_OK);
}

TEST_F(DispatchTest, AComponentIdentifierIsBoundToThePositionNotTheComponent) {
    // Third component of the probe, at position 2 after Child1 and the one named Count.
    auto* last = new TComponent(&Probe);
    last->SetName(QStringLiteral("Last"));
    const DISPID id = IdOf(Script, QStringLiteral("Last"));
    ASSERT_EQ(WrappedOf(InvokeId(Script, id, DISPATCH_PROPERTYGET, {}).Object()), last);

    delete Child1; // everything after it moves up one place
    // The deletion moved Last down to position 1, leaving two components. The identifier still
    // means position 2, which is now empty, so the call fails and does not fall back on the name.
    const TCallResult past = InvokeId(Script, id, DISPATCH_PROPERTYGET, {});
    EXPECT_EQ(past.Status, DISP_E_EXCEPTION);
    EXPECT_EQ(past.Error.Source, QStringLiteral("TAutoObjectDispatch"));
    EXPECT_FALSE(past.Error.Description.isEmpty());

    // Takes the vacant position 2, so the old identifier now answers with this component although
    // it was resolved for another.
    auto* added = new TComponent(&Probe);
    EXPECT_EQ(WrappedOf(InvokeId(Script, id, DISPATCH_PROPERTYGET, {}).Object()), added);
    // The name now yields a new identifier for its new position.
    EXPECT_NE(IdOf(Script, QStringLiteral("Last")), id);
}

TEST_F(DispatchTest, TypeInformationIsNotImplemented) {
    unsigned int count = 5;
    void* info = &count;
    // Status is all that is checked; the test expects nothing of what the output variables hold
    // afterwards.
    EXPECT_EQ(Script->GetTypeInfoCount(count), E_NOTIMPL);
    EXPECT_EQ(Script->GetTypeInfo(0, &info), E_NOTIMPL);
}

TEST(ObjectDispatchBase, ServesTheInstanceItselfAndItsOwnedComponentsUnwrapped) {
    TProbe probe;
    auto* child = new TProbe(&probe);
    child->SetName(QStringLiteral("Inner"));
    child->SetCount(3);
    // The false leaves ownership with the test. The probe is a local variable, so the dispatch
    // object must not delete it; being declared later, the reference is also released first.
    const DispatchRef script = DispatchRef::Share(new TObjectDispatch(&probe, false));
    EXPECT_EQ(Call(script, QStringLiteral("add"), {1, 2}).Value, 3);
    // No wrapper here: the probe's own property is found, not a wrapper's.
    EXPECT_EQ(Get(script, QStringLiteral("Shared")).Value, QStringLiteral("probe property"));
    const DispatchRef inner = Get(script, QStringLiteral("INNER")).Object();
    ASSERT_TRUE(inner);
    // The child is served directly: the instance behind its dispatch object is the child and not a
    // wrapper around it.
    EXPECT_EQ(InstanceOf(inner), child);
    EXPECT_EQ(Get(inner, QStringLiteral("Count")).Value, 3);
    EXPECT_EQ(Get(script, QStringLiteral("Source")).Error.Source, QString());
    // The error source names the class of the dispatch object that served the call, so it differs
    // from that of the wrapped objects in the tests above.
    EXPECT_EQ(Call(script, QStringLiteral("Fail"), {QStringLiteral("x")}).Error.Source,
              QStringLiteral("TObjectDispatch"));
}

TEST(ObjectDispatchBase, AnOwnedInstanceGoesWithTheDispatchObject) {
    struct Case {
        bool Owned;
        bool Survives;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        auto* probe = new TProbe;
        // Turns null if the probe is deleted, so it can be examined without touching freed memory.
        QPointer<TProbe> watch = probe;
        // The reference is a temporary that ends with this statement, so the dispatch object is
        // created and destroyed right here.
        DispatchRef::Share(new TObjectDispatch(probe, c.Owned));
        EXPECT_EQ(bool(watch), c.Survives);
        // Frees the probe that was not owned. In the owned case the pointer is already null and
        // the delete does nothing.
        delete watch.data();
    }
}

} // namespace
