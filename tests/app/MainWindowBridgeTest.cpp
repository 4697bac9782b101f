// From the running main window: script walks Application -> MainForm -> LabeledEdit1 -> Text,
// reads the box and writes it.

#include "app/TolveraUnit.h"
#include "browser/TolveraWebBrowser.h"
#include "rtl/Dialogs.h"
#include "script_bridge/Automation.h"
#include "tests/script_bridge/Support/Script.h"

#include <QApplication>
#include <QLineEdit>

using namespace Automation;
using namespace BridgeTest;

namespace {

// Works on the one form that main creates and shows, so the text written here is still in the box
// when later tests run.
TEST(MainWindow, ScriptReadsAndWritesTheLatitudeBoxThroughTheApplication) {
    TolveraUnit::TForm1* form = TolveraUnit::Form1;
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->Showing());
    form->LabeledEdit1->SetText(QStringLiteral("35.6895"));

    // The page's view of the program: a dispatch object over the application's wrapper.
    const DispatchRef application = Wrap(Application);
    ASSERT_EQ(InstanceOf(application)->ClassName(), QStringLiteral("TApplicationWrapper"));
    const TCallResult mainForm = Get(application, QStringLiteral("MainForm"));
    ASSERT_EQ(mainForm.Status, S_OK);
    // Comparing pointers shows that the wrapper leads to the live form itself; a copy would pass a
    // check of names or texts but fail here.
    ASSERT_EQ(WrappedOf(mainForm.Object()), form);
    const TCallResult edit = Get(mainForm.Object(), QStringLiteral("LabeledEdit1"));
    ASSERT_EQ(edit.Status, S_OK);
    ASSERT_EQ(WrappedOf(edit.Object()), form->LabeledEdit1);

    const TCallResult read = Get(edit.Object(), QStringLiteral("Text"));
    ASSERT_EQ(read.Status, S_OK);
    EXPECT_EQ(read.Value, QStringLiteral("35.6895"));

    // The write names the property in lower case while the reads use Text, which makes this line
    // also a check that names are matched without regard to case.
    ASSERT_EQ(Put(edit.Object(), QStringLiteral("text"), QStringLiteral("34.9876")).Status, S_OK);
    QApplication::processEvents();
    EXPECT_EQ(form->LabeledEdit1->LineEdit()->text(), QStringLiteral("34.9876"));
    EXPECT_EQ(form->LabeledEdit1->LineEdit()->displayText(), QStringLiteral("34.9876"));
    EXPECT_EQ(Get(edit.Object(), QStringLiteral("Text")).Value, QStringLiteral("34.9876"));
    // Only that box changed.
    EXPECT_NE(form->LabeledEdit2->Text(), QStringLiteral("34.9876"));
}

TEST(MainWindow, ScriptReachesTheFormsControlsAndTheFormStaysAfterRelease) {
    TolveraUnit::TForm1* form = TolveraUnit::Form1;
    // A QPointer keeps nothing alive and turns null when its object is destroyed. The inner block
    // drops each dispatch reference at its end, so the pointer then tells whether the wrapper went
    // with them.
    QPointer<TObject> wrapper;
    {
        const DispatchRef main = Get(Wrap(Application), QStringLiteral("MainForm")).Object();
        wrapper = InstanceOf(main);
        EXPECT_EQ(InstanceOf(main)->ClassName(), QStringLiteral("TWinControlWrapper"));
        EXPECT_EQ(Get(main, QStringLiteral("ClassName")).Value, QStringLiteral("TForm1"));
        EXPECT_EQ(Call(main, QStringLiteral("InheritsFrom"), {QStringLiteral("tform")}).Value,
                  true);
        const DispatchRef button = Get(main, QStringLiteral("Button1")).Object();
        EXPECT_EQ(Get(button, QStringLiteral("Text")).Value, QStringLiteral("取得"));
        EXPECT_EQ(WrappedOf(Get(main, QStringLiteral("WebBrowser1")).Object()), form->WebBrowser1);
    }
    EXPECT_FALSE(wrapper);
    // The wrapper only refers to the form. If releasing it deleted or hid the form, script
    // dropping a reference would close the program's window.
    EXPECT_EQ(TolveraUnit::Form1, form);
    EXPECT_TRUE(form->Showing());
}

} // namespace

int main(int argc, char** argv) {
    // Qt reads this attribute while the application object is constructed, so it has to be set
    // first; Qt WebEngine relies on the shared contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApplication(argc, argv);
    TApplication application;
    // Swallows message boxes, since a modal one would wait for a user and hang the run.
    Dialogs::SetMessagePresenter([](const TMessageRequest&) {});
    Automation::InitializeUnit();
    Application->Initialize();
    Application->SetTitle(QStringLiteral("地盤増幅率の検索"));
    Application->CreateForm(TolveraUnit::Form1);
    // As the event loop starts it: the main form shown.
    Application->MainForm()->Show();
    QApplication::processEvents();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    return result;
}
