// Wrappers of components, controls, windowed controls, memos, the screen and the application.

#include "script_bridge/Catalogue.h"
#include "tests/script_bridge/Support/Fixtures.h"
#include "tests/script_bridge/Support/Script.h"
#include "toolkit/Memo.h"
#include "toolkit/StdCtrls.h"
#include "toolkit/TreeView.h"

#include <QWidget>

using namespace Automation;
using namespace BridgeTest;

namespace {

// A small form: a panel holding a button and a label, a memo, and a non-visual component.
class ComponentWrappers : public testing::Test {
protected:
    // Creation order fixes the component positions under the form: Panel1 0, Button1 1, Label1 2,
    // Memo1 3, Probe1 4. Parents are a separate tree: the form's controls are Panel1 and Memo1,
    // the panel's are Button1 and Label1. Tests below use both sets of positions as literal
    // numbers, so a component inserted here shifts their expectations.
    ComponentWrappers() {
        Form = new TForm(Application);
        Form->SetName(QStringLiteral("SampleForm"));
        Form->SetCaption(QStringLiteral("見本"));
        Form->SetBounds(0, 0, 400, 300);
        Panel = Named(new TPanel(Form), "Panel1");
        Panel->SetParent(Form);
        Panel->SetBounds(0, 0, 200, 100);
        Button = Named(new TButton(Form), "Button1");
        Button->SetParent(Panel);
        Button->SetBounds(10, 10, 80, 25);
        Button->SetCaption(QStringLiteral("取得"));
        Label = Named(new TLabel(Form), "Label1");
        Label->SetParent(Panel);
        Label->SetBounds(10, 50, 80, 15);
        Memo = Named(new TMemo(Form), "Memo1");
        Memo->SetParent(Form);
        Probe = Named(new TProbe(Form), "Probe1");
        Script = Wrap(Form);
    }
    // Deleting the form also deletes the components it owns. This body runs before the members are
    // destroyed, so Script still holds its dispatch object while the form goes; that object must
    // cope with a form that no longer exists.
    ~ComponentWrappers() override { delete Form.data(); }

    // Returning the concrete type lets one expression create, name and store a component.
    template <typename T> T* Named(T* component, const char* name) {
        component->SetName(QString::fromLatin1(name));
        return component;
    }

    // Reads null once the form is deleted, which lets a test check that the form survived. The raw
    // pointers after it belong to the form and have no such guard.
    QPointer<TForm> Form;
    TPanel* Panel;
    TButton* Button;
    TLabel* Label;
    TMemo* Memo;
    TProbe* Probe;
    DispatchRef Script;
};

// One row of a read table: a path starting at the form's dispatch object and the value found at
// its end.
struct Read {
    const char* Path; // member names separated by '.', each read without arguments
    QVariant Expected;
};

// Follows object-valued members one by one. A failed status is recorded without ending the test,
// and the walk stops at the first empty reference, which the caller then receives. An empty list
// of names gives back the starting object.
DispatchRef Walk(DispatchRef object, const QStringList& names) {
    for (const QString& name : names) {
        const TCallResult r = Get(object, name);
        EXPECT_EQ(r.Status, S_OK) << name.toStdString();
        object = r.Object();
        if (!object)
            break;
    }
    return object;
}

// The last name is split off because it may yield a plain value and not an object.
// "Button1.Owner.Text" walks Button1 and Owner, then reads Text from the form; "Text" alone leaves
// nothing to walk and is read from the root.
TCallResult ReadPath(const DispatchRef& root, const QString& path) {
    QStringList names = path.split(QLatin1Char('.'));
    const QString last = names.takeLast();
    const DispatchRef holder = Walk(root, names);
    return holder ? Get(holder, last) : TCallResult{};
}

TEST_F(ComponentWrappers, ComponentControlAndWindowedControlMembersReadTheObjectNow) {
    // The form is the newest component of the application, hence the index one below the count.
    // Its Text is the caption, and Visible is false because the fixture never shows it.
    // ControlCount is 2 for the form and for the panel, though the form owns five components.
    const Read reads[] = {
        {"ComponentCount", 5},
        {"ComponentIndex", Application->ComponentCount() - 1},
        {"DesignInfo", 0},
        {"Owner.Name", QStringLiteral("Application")},
        {"Text", QStringLiteral("見本")},
        {"Enabled", true},
        {"Visible", false},
        {"ControlCount", 2},
        {"Panel1.ControlCount", 2},
        {"Panel1.Parent.Name", QStringLiteral("SampleForm")},
        {"Button1.Text", QStringLiteral("取得")},
        {"Button1.ComponentIndex", 1},
        {"Button1.ComponentCount", 0},
        {"Button1.Owner.Text", QStringLiteral("見本")},
        {"Button1.Parent.Name", QStringLiteral("Panel1")},
        {"Label1.ClassName", QStringLiteral("TLabel")},
        {"Label1.ParentClass", QStringLiteral("TControl")},
        {"Probe1.ComponentIndex", 4},
        {"Memo1.Lines.Count", 0},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.Path);
        const TCallResult result = ReadPath(Script, QString::fromLatin1(r.Path));
        // Stops at the first failing path, since there is no value to compare after a failed read.
        ASSERT_EQ(result.Status, S_OK);
        EXPECT_EQ(result.Value, r.Expected);
    }
    // A top-level form has no parent; an unowned component no owner.
    EXPECT_FALSE(Get(Script, QStringLiteral("Parent")).Object());
    // Built without an owner, so the Owner read has nothing to return. The temporary dispatch
    // object made for it is gone before this local is destroyed.
    TComponent loose;
    EXPECT_FALSE(Get(Wrap(&loose), QStringLiteral("Owner")).Object());
}

TEST_F(ComponentWrappers, ControlPropertiesWriteThrough) {
    // Writes go through script, and the results are read from the C++ objects, so a wrapper that
    // merely remembered its own writes would fail.
    const DispatchRef button = Get(Script, QStringLiteral("Button1")).Object();
    ASSERT_EQ(Put(button, QStringLiteral("Text"), QStringLiteral("押す")).Status, S_OK);
    ASSERT_EQ(Put(button, QStringLiteral("Enabled"), false).Status, S_OK);
    ASSERT_EQ(Put(button, QStringLiteral("Visible"), false).Status, S_OK);
    EXPECT_EQ(Button->Caption(), QStringLiteral("押す"));
    EXPECT_FALSE(Button->Enabled());
    // The write must reach the Qt widget too, beyond the flag kept by the control.
    EXPECT_FALSE(Button->Widget()->isEnabled());
    EXPECT_FALSE(Button->Visible());
    // Memo text through the control, lines through its Lines.
    const DispatchRef memo = Get(Script, QStringLiteral("memo1")).Object();
    ASSERT_EQ(Put(memo, QStringLiteral("Text"), QStringLiteral("一\n二")).Status, S_OK);
    const DispatchRef lines = Get(memo, QStringLiteral("Lines")).Object();
    EXPECT_EQ(Get(lines, QStringLiteral("Count")).Value, 2);
    // Lines count from 0, so index 1 is the second line.
    EXPECT_EQ(Call(lines, QStringLiteral("GetStrings"), {1}).Value, QStringLiteral("二"));
    // Add answers with the index of the new line: two lines were there, at 0 and 1, so the third
    // gets 2.
    EXPECT_EQ(Call(lines, QStringLiteral("Add"), {QStringLiteral("三")}).Value, 2);
    EXPECT_EQ(Memo->Text(), QStringLiteral("一\n二\n三"));
}

// A memo's lines are those of the classic memo: a line break at the end of the text ends the
// last line and starts none.
TEST_F(ComponentWrappers, MemoLinesDoNotCountATrailingLineBreak) {
    // Fetched once and used for every case, although the memo's text is replaced underneath it
    // each time. The lines object therefore has to work from the current text and not from a copy.
    const DispatchRef lines =
        Get(Get(Script, QStringLiteral("Memo1")).Object(), QStringLiteral("Lines")).Object();
    const struct {
        const char* Text;
        int Count;
        const char* Member;
        QVariant Arg;
        const char* After;
    } cases[] = {
        {"a\n", 1, "Add", QStringLiteral("b"), "a\nb"},
        {"a", 1, "Add", QStringLiteral("b"), "a\nb"},
        {"", 0, "Add", QStringLiteral("b"), "b"},
        {"\n", 1, "Add", QStringLiteral("b"), "\nb"},
        {"a\n\n", 2, "Add", QStringLiteral("b"), "a\n\nb"},
        {"a\nb\n", 2, "Delete", 1, "a\n"},
        {"a\nb", 2, "Delete", 1, "a"},
        {"a\nb\n", 2, "Delete", 0, "b\n"},
        {"a\n", 1, "Delete", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Member << " on " << c.Text);
        // Set from C++ so that each case starts from known text, whatever the previous call left.
        Memo->SetText(QString::fromLatin1(c.Text));
        EXPECT_EQ(Get(lines, QStringLiteral("Count")).Value, c.Count);
        EXPECT_EQ(Call(lines, QStringLiteral("GetStrings"), {c.Count}).Status, DISP_E_EXCEPTION);
        ASSERT_EQ(Call(lines, QString::fromLatin1(c.Member), {c.Arg}).Status, S_OK);
        EXPECT_EQ(Memo->Text(), QString::fromLatin1(c.After));
    }
}

// The form's own Visible shows and hides its window; closing it leaves it reading false.
TEST_F(ComponentWrappers, VisibleOfATopLevelFormShowsAndHidesIt) {
    // Kept so that the window's real state can be compared with what the property reports.
    QWidget* window = Form->Widget();
    ASSERT_EQ(Put(Script, QStringLiteral("Visible"), true).Status, S_OK);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Get(Script, QStringLiteral("Visible")).Value, true);
    ASSERT_EQ(Put(Script, QStringLiteral("Visible"), false).Status, S_OK);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Get(Script, QStringLiteral("Visible")).Value, false);

    // Show and Close are called from C++ here and Close from script further down; both routes must
    // leave the same state. The form is used again after each, so closing hides it and does not
    // destroy it.
    Form->Show();
    Form->Close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Get(Script, QStringLiteral("Visible")).Value, false);
    Form->Show();
    ASSERT_EQ(Call(Script, QStringLiteral("Close")).Status, S_OK);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Get(Script, QStringLiteral("Visible")).Value, false);
}

// A created control that has been shown has its window, whatever Qt keeps natively; reading
// another control's Handle changes no answer.
TEST_F(ComponentWrappers, AShownControlHasItsWindow) {
    // The extra controls are made here and not in the fixture because they would change the counts
    // and positions other tests rely on.
    auto* tree = Named(new TTreeView(Form), "Tree1");
    tree->SetParent(Form);
    tree->SetBounds(200, 0, 150, 100);
    tree->Items()->AddChild(nullptr, QStringLiteral("one"));
    tree->Items()->AddChild(nullptr, QStringLiteral("two"));
    auto* hidden = Named(new TButton(Form), "Hidden1");
    hidden->SetParent(Panel);
    // Hidden before the form is first shown, so showing the form gives it no window. It is the
    // control that stays false in the second list.
    hidden->SetVisible(false);
    // These references are taken before anything is shown and asked again afterwards, so the
    // change in their answers comes from the live objects.
    const DispatchRef treeScript = Wrap(tree);
    const DispatchRef nodes = Get(treeScript, QStringLiteral("Items")).Object();
    const DispatchRef first = Call(nodes, QStringLiteral("GetItem"), {0}).Object();

    // Gathers eight answers in a fixed order: the node count, whether the first node is visible,
    // then HandleAllocated for the form, panel, button, memo, tree and hidden button. One list
    // comparison then covers the whole state at each stage.
    auto answers = [&] {
        QVariantList out;
        out << Get(nodes, QStringLiteral("Count")).Value
            << Get(first, QStringLiteral("IsVisible")).Value;
        const QList<TWinControl*> controls{Form.data(), Panel, Button, Memo, tree, hidden};
        for (TWinControl* control : controls)
            out << Call(Wrap(control), QStringLiteral("HandleAllocated")).Value;
        return out;
    };
    // Two nodes were added, yet the count reads 0 until the tree has its window; once shown it
    // reads 2.
    EXPECT_EQ(answers(), (QVariantList{0, false, false, false, false, false, false, false}));
    Form->Show();
    const QVariantList shown{2, true, true, true, true, true, true, false};
    EXPECT_EQ(answers(), shown);
    ASSERT_NE(Get(Get(Script, QStringLiteral("Button1")).Object(), QStringLiteral("Handle"))
                  .Value.toInt(),
              0);
    EXPECT_EQ(answers(), shown);
    // Hidden again, a control keeps the window it has.
    Form->Hide();
    EXPECT_EQ(answers(), shown);
}

TEST_F(ComponentWrappers, ComponentsAreReachedByPositionAndByName) {
    // Position 2 in creation order, after Panel1 at 0 and Button1 at 1.
    EXPECT_EQ(WrappedOf(Call(Script, QStringLiteral("GetComponent"), {2}).Object()), Label);
    EXPECT_EQ(
        WrappedOf(
            Call(Script, QStringLiteral("FindComponent"), {QStringLiteral("memo1")}).Object()),
        Memo);
    const TCallResult miss =
        Call(Script, QStringLiteral("FindComponent"), {QStringLiteral("Nothing")});
    ASSERT_EQ(miss.Status, S_OK);
    // A miss is a successful call whose result is an empty reference of the object type. Script
    // can test it as an object, where an invalid variant would be a different kind of answer.
    EXPECT_EQ(miss.Value.metaType(), QMetaType::fromType<DispatchRef>());
    EXPECT_FALSE(miss.Object());
    // One step outside each end of the valid range 0 to 4.
    for (int index : {-1, 5}) {
        const TCallResult outside = Call(Script, QStringLiteral("GetComponent"), {index});
        EXPECT_EQ(outside.Status, DISP_E_EXCEPTION);
        // The description is the list error's own message for that index, passed on unchanged.
        EXPECT_EQ(outside.Error.Description, EListError(index).Message());
    }
    // Controls are counted among direct children only: Panel1 is 0 and Memo1 is 1. Button1 and
    // Label1 belong to the panel, so index 2 is already outside.
    EXPECT_EQ(WrappedOf(Call(Script, QStringLiteral("GetControls"), {1}).Object()), Memo);
    EXPECT_EQ(Call(Script, QStringLiteral("GetControls"), {2}).Status, DISP_E_EXCEPTION);
}

TEST_F(ComponentWrappers, AFormPropertyShadowsAComponentOfTheSameName) {
    // The name clashes on purpose with a property that the form itself has.
    auto* named = Named(new TButton(Form), "Caption");
    named->SetCaption(QStringLiteral("the button"));
    const TCallResult caption = Get(Script, QStringLiteral("Caption"));
    ASSERT_EQ(caption.Status, S_OK);
    EXPECT_EQ(caption.Value, QStringLiteral("見本"));
    // The hidden component can still be had by asking for it explicitly, since FindComponent looks
    // at components alone.
    EXPECT_EQ(
        WrappedOf(
            Call(Script, QStringLiteral("FindComponent"), {QStringLiteral("Caption")}).Object()),
        named);
}

TEST_F(ComponentWrappers, ControlAtPosFindsOnlyNonWindowedChildren) {
    // Positions given to ControlAtPos are relative to this panel, not to the form or the screen.
    const DispatchRef panel = Get(Script, QStringLiteral("Panel1")).Object();
    Label->SetEnabled(false);
    struct Case {
        int X, Y;
        TObject* Expected;
    };
    // The label covers x 10 to 89 and y 50 to 64, so (20,55) hits it. (20,20) is inside the
    // button, which has a window of its own and so is not reported. (150,80) is bare panel, and -5
    // lies left of the panel.
    const Case cases[] = {
        {20, 20, nullptr}, // over the button
        {20, 55, Label},   // over the label, disabled as it is
        {150, 80, nullptr},
        {-5, 55, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        const TCallResult r = Call(panel, QStringLiteral("ControlAtPos"), {c.X, c.Y});
        ASSERT_EQ(r.Status, S_OK);
        EXPECT_EQ(r.Value.metaType(), QMetaType::fromType<DispatchRef>());
        EXPECT_EQ(WrappedOf(r.Object()), c.Expected);
    }
}

TEST_F(ComponentWrappers, HandleCreatesTheWindowAndHandleAllocatedDoesNot) {
    const DispatchRef button = Get(Script, QStringLiteral("Button1")).Object();
    EXPECT_EQ(Call(button, QStringLiteral("HandleAllocated")).Value, false);
    // Asked twice on purpose: had the first question created the window, the second would answer
    // true.
    EXPECT_EQ(Call(button, QStringLiteral("HandleAllocated")).Value, false);
    EXPECT_FALSE(Button->HandleAllocated());
    const TCallResult handle = Get(button, QStringLiteral("Handle"));
    ASSERT_EQ(handle.Status, S_OK);
    EXPECT_NE(handle.Value.toInt(), 0);
    EXPECT_TRUE(Button->HandleAllocated());
    EXPECT_EQ(Call(button, QStringLiteral("HandleAllocated")).Value, true);
    // A second read must return the window already made, not create another.
    EXPECT_EQ(Get(button, QStringLiteral("Handle")).Value, handle.Value);
}

TEST_F(ComponentWrappers, TheApplicationWrapperFindsControlsByHandleAndNothingElse) {
    const DispatchRef app = Wrap(Application);
    // Reading Handle creates the button's window, so there is a handle to look up; in a form not
    // yet shown it would have none.
    const int handle =
        Get(Get(Script, QStringLiteral("Button1")).Object(), QStringLiteral("Handle"))
            .Value.toInt();
    EXPECT_EQ(WrappedOf(Call(app, QStringLiteral("GetObjFromHandle"), {handle}).Object()), Button);

    // A window of this process that belongs to no control, and numbers that are no window here.
    QWidget foreign;
    // winId() forces Qt to create a native window for this widget. It is narrowed to int because
    // handles reach script as int values.
    const int foreignHandle = static_cast<int>(foreign.winId());
    for (int h : {foreignHandle, 0, 0x7ffffff0, -1}) {
        SCOPED_TRACE(h);
        const TCallResult r = Call(app, QStringLiteral("GetObjFromHandle"), {h});
        // An unknown handle is not an error: the call succeeds and returns an empty object.
        ASSERT_EQ(r.Status, S_OK);
        EXPECT_FALSE(r.Object());
    }
}

TEST_F(ComponentWrappers, TheApplicationWrapperReportsTheApplication) {
    const DispatchRef app = Wrap(Application);
    EXPECT_EQ(Get(app, QStringLiteral("Handle")).Value, 0);
    EXPECT_EQ(Get(app, QStringLiteral("ExeName")).Value, Application->ExeName());
    // No main form in this program yet.
    const TCallResult main = Get(app, QStringLiteral("MainForm"));
    ASSERT_EQ(main.Status, S_OK);
    EXPECT_FALSE(main.Object());
    const DispatchRef screen = Get(app, QStringLiteral("Screen")).Object();
    EXPECT_EQ(WrappedOf(screen), Screen);
    // Read from the screen and not written as a literal, so other open forms do not matter. The
    // fixture's form is the newest, hence the last index, forms - 1.
    const int forms = Screen->FormCount();
    EXPECT_EQ(Get(screen, QStringLiteral("FormCount")).Value, forms);
    EXPECT_EQ(WrappedOf(Call(screen, QStringLiteral("GetForm"), {forms - 1}).Object()),
              Form.data());
    EXPECT_EQ(Call(screen, QStringLiteral("GetForm"), {forms}).Status, DISP_E_EXCEPTION);
    // Components of the application fall through: its forms by name.
    EXPECT_EQ(WrappedOf(Get(app, QStringLiteral("SampleForm")).Object()), Form.data());
}

TEST_F(ComponentWrappers, TheApplicationWrapperIsMadeForTheApplicationOnly) {
    const QString message =
        QStringLiteral("Automation wrapper for the Application can only be created with a "
                       "TApplication");
    const TObjectWrapperClass cls = TObjectWrapperClass::Of<TApplicationWrapper>();
    // Two live objects of the wrong class, and no object at all. The casts give the list a single
    // element type.
    for (TObject* object : {static_cast<TObject*>(Form.data()), static_cast<TObject*>(Screen),
                            static_cast<TObject*>(nullptr)}) {
        try {
            cls.Connect(object);
            // Reached only if Connect returned without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    EXPECT_NE(cls.Connect(Application), nullptr);

    // Through script the refusal fails the call that asked for the wrapper.
    GetClassMap()->AddClass<TProbe, TApplicationWrapper>();
    const TCallResult r = Get(Script, QStringLiteral("Probe1"));
    GetClassMap()->RemoveClass(&TProbe::staticMetaObject, cls);
    EXPECT_EQ(r.Status, DISP_E_EXCEPTION);
    EXPECT_EQ(r.Error.Description, message);
    EXPECT_EQ(r.Error.Source, QStringLiteral("TAutoObjectDispatch"));
}

TEST_F(ComponentWrappers, ReleasingAFormsDispatchObjectLeavesTheFormAlive) {
    // Taken after the fixture is built, so Script's own objects are already counted.
    const long long before = Rtti::LiveObjectCount();
    QPointer<TObject> wrapper;
    {
        DispatchRef form = Wrap(Form);
        wrapper = InstanceOf(form);
        DispatchRef button = Get(form, QStringLiteral("Button1")).Object();
        // Two references are alive, and each accounts for a dispatch object and its wrapper: 2 × 2
        // = 4.
        EXPECT_EQ(Rtti::LiveObjectCount(), before + 4);
    }
    EXPECT_FALSE(wrapper);
    EXPECT_EQ(Rtti::LiveObjectCount(), before);
    ASSERT_TRUE(Form);
    EXPECT_EQ(Form->FindComponent(QStringLiteral("Button1")), Button);
    // Script is a separate dispatch object over the same form, and must keep working after the
    // other one is released.
    EXPECT_EQ(Get(Script, QStringLiteral("ComponentCount")).Value, 5);
}

TEST_F(ComponentWrappers, ADestroyedObjectFailsTheCallInsteadOfTheProgram) {
    const DispatchRef probe = Get(Script, QStringLiteral("Probe1")).Object();
    // Resolved while the probe is alive, so the failure below comes from the invocation and not
    // from the name lookup.
    const DISPID count = IdOf(probe, QStringLiteral("ComponentCount"));
    // Deleted behind the back of the dispatch object, which is still referenced by script.
    delete Probe;
    const TCallResult r = InvokeId(probe, count, DISPATCH_PROPERTYGET, {});
    EXPECT_EQ(r.Status, DISP_E_EXCEPTION);
    EXPECT_FALSE(r.Error.Description.isEmpty());
    EXPECT_EQ(Get(probe, QStringLiteral("ClassName")).Status, DISP_E_EXCEPTION);
}

} // namespace
