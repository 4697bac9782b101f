// The automation bridge as page script meets it: any sequence of name look-ups and calls, with
// any flags, argument counts, argument types and identifiers, on the external object (the
// page-facing application wrapper), the application, the screen and a form holding one control
// of every catalogue kind, and on every object those hand back. Beyond "never crashes":
//  - no exception leaves GetIDsOfNames or Invoke (a failure is a status for the script);
//  - every status is one the automation model defines;
//  - when script drops its last reference, the dispatch object is gone (no leak);
//  - objects destroyed under script's feet (the form, here) fail calls instead of crashing.

#include "browser/ApplicationWrapper.h"
#include "fuzz/Check.h"
#include "rtl/Dialogs.h"
#include "script_bridge/Automation.h"
#include "toolkit/CheckLst.h"
#include "toolkit/Grids.h"
#include "toolkit/HeaderControl.h"
#include "toolkit/ListView.h"
#include "toolkit/Memo.h"
#include "toolkit/Menus.h"
#include "toolkit/StatusBar.h"
#include "toolkit/StdCtrls.h"
#include "toolkit/TabControls.h"
#include "toolkit/Tabs.h"
#include "toolkit/TreeView.h"

#include <QApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPointer>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

using namespace Automation;

namespace {

// Member and component names script might use: every property and method name of the
// registered classes and their wrappers, and the names of the form's components.
QStringList Names;

// Returns its argument, so a component can be created, named, placed and filled in one expression.
// The requires test drops the SetParent call for a type that has none, and a parent passed for
// such a type is then silently ignored.
template <typename T> T* Named(T* component, const char* name, TWinControl* parent = nullptr) {
    component->SetName(QString::fromLatin1(name));
    if constexpr (requires { component->SetParent(parent); }) {
        if (parent)
            component->SetParent(parent);
    }
    return component;
}

// A form with one control of every kind the catalogue wraps, each with a little content.
TForm* MakeSampleForm() {
    // The form is passed to the constructor of each component below, and CollectNames later looks
    // for the components' names among form->children().
    auto* form = Named(new TForm(Application), "SampleForm");
    form->SetBounds(0, 0, 640, 480);
    auto* panel = Named(new TPanel(form), "Panel1", form);
    Named(new TLabeledEdit(form), "LabeledEdit1", panel)->SetText(QStringLiteral("35.6895"));
    Named(new TButton(form), "Button1", panel)->SetCaption(QStringLiteral("取得"));
    Named(new TLabel(form), "Label1", panel)->SetCaption(QStringLiteral("(世界測地系)"));
    Named(new TBevel(form), "Bevel1", panel);
    Named(new TMemo(form), "Memo1", form)->Lines()->Add(QStringLiteral("line"));
    auto* list = Named(new TListBox(form), "ListBox1", form);
    list->Items()->Add(QStringLiteral("a"));
    list->Items()->Add(QStringLiteral("b"));
    Named(new TCheckListBox(form), "CheckListBox1", form)->Items()->Add(QStringLiteral("c"));
    auto* grid = Named(new TStringGrid(form), "StringGrid1", form);
    // Three columns and three rows are set first, so that the cell written at column 1, row 1 lies
    // inside the grid.
    grid->SetColCount(3);
    grid->SetRowCount(3);
    grid->SetCells(1, 1, QStringLiteral("cell"));
    auto* tree = Named(new TTreeView(form), "TreeView1", form);
    TTreeNode* root = tree->Items()->Add(nullptr, QStringLiteral("root"));
    tree->Items()->AddChild(root, QStringLiteral("child"));
    auto* view = Named(new TListView(form), "ListView1", form);
    view->Items()->Add()->SetCaption(QStringLiteral("item"));
    auto* header = Named(new THeaderControl(form), "HeaderControl1", form);
    header->Sections()->Add();
    auto* status = Named(new TStatusBar(form), "StatusBar1", form);
    status->Panels()->Add();
    auto* pages = Named(new TPageControl(form), "PageControl1", form);
    // Tab sheets are attached through SetPageControl, so Named gets no parent for them.
    for (const char* name : {"TabSheet1", "TabSheet2"})
        Named(new TTabSheet(form), name)->SetPageControl(pages);
    Named(new TTabControl(form), "TabControl1", form);
    Named(new TTabSet(form), "TabSet1", form)->Tabs()->Add(QStringLiteral("tab"));
    auto* menu = Named(new TMainMenu(form), "MainMenu1");
    auto* item = Named(new TMenuItem(form), "File1");
    menu->Items()->Add(item);
    item->Add(Named(new TMenuItem(form), "Open1"));
    Named(new TPopupMenu(form), "PopupMenu1");
    return form;
}

// Both counts include inherited members, so QObject's own, such as objectName and deleteLater,
// become names as well. Overloads add the same name several times, which CollectNames undoes at
// its end.
void AddNames(const QMetaObject* meta) {
    for (int i = 0; i < meta->propertyCount(); ++i)
        Names.append(QString::fromLatin1(meta->property(i).name()));
    for (int i = 0; i < meta->methodCount(); ++i)
        Names.append(QString::fromLatin1(meta->method(i).name()));
}

// Fills Names once, before the first input. TScript::Name picks from the list by index modulo its
// size, so adding, removing or reordering names changes what an existing input does.
void CollectNames(TForm* form) {
    TClassMap* map = GetClassMap();
    for (int i = 0; i < map->Count(); ++i) {
        AddNames(map->Items(i)->RegisteredClass());
        AddNames(map->Items(i)->ObjWrapper().MetaClass());
    }
    AddNames(&TolveraUnit::TApplicationWrapper::staticMetaObject);
    for (QObject* child : form->children())
        if (!child->objectName().isEmpty())
            Names.append(child->objectName());
    for (const char* extra : {"SampleForm", "Form1", "Items", "Item", "Count", "Caption"})
        Names.append(QString::fromLatin1(extra));
    Names.removeDuplicates();
}

// The input, read as the script's choices; past its end every choice is 0.
class TInput {
public:
    // Keeps the pointer without copying, so the bytes must outlive this object.
    TInput(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    bool More() const { return FPos < FSize; }
    std::uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    // The first byte read is the highest: 00 00 01 02 gives 258. If the input ends midway the low
    // bytes are zero, so a single remaining 01 gives 0x01000000.
    std::uint32_t Word() {
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w = w << 8 | Byte();
        return w;
    }
    // Stops at the end of the input, so the text may be shorter than asked. Its 16-bit units are
    // arbitrary: NULs and unpaired surrogates can occur.
    QString Text(std::size_t length) {
        QString s;
        for (std::size_t i = 0; i < length && More(); ++i)
            s += QChar(static_cast<char16_t>(Byte() | Byte() << 8));
        return s;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

// The statuses the automation model defines (AutomationTypes.h).
bool KnownStatus(HRESULT status) {
    // Step checks the results of GetIDsOfNames and Invoke against this set, so a new status in the
    // bridge needs an entry here.
    static const std::set<HRESULT> known = {S_OK,
                                            S_FALSE,
                                            E_NOTIMPL,
                                            E_NOINTERFACE,
                                            E_FAIL,
                                            DISP_E_MEMBERNOTFOUND,
                                            DISP_E_PARAMNOTFOUND,
                                            DISP_E_UNKNOWNNAME,
                                            DISP_E_EXCEPTION,
                                            DISP_E_BADPARAMCOUNT};
    return known.count(status) != 0;
}

// Plays the script's part. Pool holds the strong references script would hold, while Seen only
// watches the dispatch objects through weak pointers, so that End can tell whether they were
// destroyed.
class TScript {
public:
    explicit TScript(TInput& input) : In(input) {}

    // Null references are ignored here, so callers may pass on the result of Wrap or of a call
    // unchecked.
    void Add(const DispatchRef& object) {
        if (!object)
            return;
        // A QPointer does not keep its object alive and turns null when the object is destroyed.
        // An object added twice is merely watched twice.
        if (auto* dispatch = dynamic_cast<TObjectDispatch*>(object.get()))
            Seen.emplace_back(dispatch);
        // The pool stops growing at 24 references. After that a new one replaces an entry chosen
        // by the input, which also drops the reference held there.
        if (Pool.size() < 24)
            Pool.push_back(object);
        else
            Pool[In.Byte() % Pool.size()] = object;
    }

    QString Name() {
        const std::uint8_t choice = In.Byte();
        // First bytes 0 to 223, seven in eight, pick a known name with a 16-bit index: bytes 1 and
        // 2 give entry 258 modulo the list size. The rest give arbitrary text of up to 23 units.
        if (choice < 224 && !Names.isEmpty())
            return Names[(choice << 8 | In.Byte()) % Names.size()];
        return In.Text(In.Byte() % 24);
    }

    // One byte modulo 10 picks the kind of argument, and further bytes its content. Once the input
    // has run out the result is the empty variant.
    QVariant Value() {
        switch (In.Byte() % 10) {
        case 0:
            return {};
        case 1:
            return static_cast<int>(In.Word());
        case 2: {
            const int extremes[] = {
                0,      -1, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                1 << 20};
            return extremes[In.Byte() % std::size(extremes)];
        }
        case 3:
            return (In.Byte() & 1) != 0;
        case 4:
            return Name();
        case 5:
            return In.Text(In.Byte());
        case 6: {
            const std::uint64_t bits = std::uint64_t(In.Word()) << 32 | In.Word();
            double d;
            // Copying raw bits reaches every double, including NaNs with any payload, infinities
            // and subnormal numbers.
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case 7: {
            // 2.5e9 is a whole number above the largest 32-bit int, 2147483647, so a conversion to
            // int has to cope with it.
            const double specials[] = {0.5, -0.0, 1e300, -1e300, std::nan(""), INFINITY, 2.5e9};
            return specials[In.Byte() % std::size(specials)];
        }
        case 8:
            // The argument can be any object in the pool, even the one being called.
            return Pool.empty() ? QVariant() : QVariant::fromValue(Pool[In.Byte() % Pool.size()]);
        default:
            // The remaining kind is a null object reference, which differs from the empty variant
            // of case 0.
            return QVariant::fromValue(DispatchRef());
        }
    }

    // Makes one move of the script: it drops a reference, or calls a member by an identifier that
    // was either looked up or taken raw from the input.
    void Step() {
        if (Pool.empty())
            return;
        // This copy keeps the object alive for the whole step, even if Add puts the call's result
        // over its pool entry.
        const DispatchRef object = Pool[In.Byte() % Pool.size()];
        const std::uint8_t op = In.Byte();
        // Of the 16 values, 15 drops a reference, 0 to 11 look a name up first, and 12 to 14 call
        // with the raw identifier.
        if (op % 16 == 15) { // script drops a reference
            // The index is read anew, so the dropped entry need not be the object picked above.
            Pool.erase(Pool.begin() + In.Byte() % Pool.size());
            return;
        }
        DISPID id = static_cast<DISPID>(In.Word());
        if (op % 16 < 12) {
            QStringList names{Name()};
            // Each further name needs a byte that is 3 modulo 4, up to three names in all. Bytes 3
            // and then 0, with a name between them, give two names.
            for (int extra = In.Byte() % 4; extra == 3 && names.size() < 3; extra = In.Byte() % 4)
                names.append(Name());
            // Starts with three entries, so for one or two names the size check below fails unless
            // GetIDsOfNames resizes the list.
            QList<DISPID> ids{7, 7, 7};
            const HRESULT status = object->GetIDsOfNames(names, ids);
            FUZZ_CHECK(KnownStatus(status), "GetIDsOfNames: status %08x", unsigned(status));
            FUZZ_CHECK(ids.size() == names.size(), "%lld identifiers for %lld names",
                       static_cast<long long>(ids.size()), static_cast<long long>(names.size()));
            // After a failed look-up the raw identifier stays in use, so Invoke is exercised
            // either way.
            if (status == S_OK)
                id = ids[0];
        }
        // Every combination of the four low flag bits can occur, contradictory ones included. Zero
        // becomes the combined get-or-call request.
        std::uint16_t flags = In.Byte() % 16;
        if (flags == 0)
            flags = DISPATCH_PROPERTYGET | DISPATCH_METHOD;
        DispParams params;
        for (int n = In.Byte() % 5; n > 0; --n)
            params.Args.append(Value());
        switch (In.Byte() % 4) {
        case 0:
            break;
        case 1:
            // This is the named argument that marks a property assignment. It is set whatever the
            // flags and the argument count, so there can be more named arguments than arguments.
            params.NamedArgs = {DISPID_PROPERTYPUT};
            break;
        case 2:
            params.NamedArgs = {static_cast<DISPID>(In.Word())};
            break;
        default:
            // Up to three identifiers from -4 to 251, which covers small positive ones and the
            // reserved negative ones next to zero.
            for (int n = In.Byte() % 4; n > 0; --n)
                params.NamedArgs.append(static_cast<DISPID>(In.Byte()) - 4);
        }
        QVariant result;
        ExcepInfo error;
        const HRESULT status = object->Invoke(id, flags, params, &result, &error);
        FUZZ_CHECK(KnownStatus(status), "Invoke: status %08x", unsigned(status));
        // Objects handed back join the pool, so later steps can call them or pass them as
        // arguments.
        if (status == S_OK && result.canConvert<DispatchRef>())
            Add(result.value<DispatchRef>());
    }

    // Drops every reference script holds; every dispatch object it saw must then be gone.
    void End() {
        // The pool must be emptied before the check, since its references are what keeps the
        // watched objects alive.
        Pool.clear();
        for (const QPointer<TObject>& dispatch : Seen)
            FUZZ_CHECK(dispatch.isNull(), "a dispatch object outlived its last reference");
    }

    // The same reader drives the loop in LLVMFuzzerTestOneInput, so steps and loop consume one
    // stream in turn.
    TInput& In;
    std::vector<DispatchRef> Pool;
    std::vector<QPointer<TObject>> Seen;
};

// Looks the wrapper class up by the object's run-time class. A class without a wrapper gives a
// null reference, which TScript::Add skips.
DispatchRef Wrap(TObject* object) {
    const TObjectWrapperClass cls = GetClassMap()->FindObjectWrapper(object->metaObject());
    return cls ? DispatchRef::Share(new TAutoObjectDispatch(cls.Connect(object))) : DispatchRef();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv for its whole life, so they must be static.
    static int argc = 1;
    static char name[] = "fuzz_dispatch";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    // A message box must never wait for a click here.
    Dialogs::SetMessagePresenter([](const TMessageRequest&) {});
    new TApplication;
    Automation::InitializeUnit();
    Application->Initialize();
    TForm* main = nullptr;
    Application->CreateForm(main);
    main->SetName(QStringLiteral("Form1"));
    // This form only supplies component names and is deleted again; each input builds its own.
    TForm* sample = MakeSampleForm();
    CollectNames(sample);
    delete sample;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TInput input(data, size);
    QPointer<TForm> form = MakeSampleForm();
    {
        // The inner block ends the script, and with it any reference it holds, before the form is
        // deleted below.
        TScript script(input);
        // The external object exactly as the page gets it, then the objects behind it.
        script.Add(DispatchRef::Share(new TAutoObjectDispatch(
            TObjectWrapperClass::Of<TolveraUnit::TApplicationWrapper>().Connect(Application))));
        script.Add(Wrap(Application));
        script.Add(Wrap(Screen));
        script.Add(Wrap(form));
        // At most 64 steps bound the time one input can take, however long it is.
        for (int steps = 0; steps < 64 && input.More(); ++steps) {
            // The byte is read on every step, whether or not the form still exists. The QPointer
            // turns null on deletion, so a second 0xFF does nothing.
            if (input.Byte() == 0xFF && form) // the form goes away under script's feet
                delete form.data();
            script.Step();
        }
        script.End();
    }
    // Harmless if the script already deleted the form, because the pointer is null then.
    delete form.data();
    // Handles events this input left pending, so that they do not run during the next one.
    QCoreApplication::processEvents();
    return 0;
}
