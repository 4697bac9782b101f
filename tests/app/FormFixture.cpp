/*
 * Starts the application and its main form on the first call and hands out that same form
 * afterwards, while message boxes collect in one shared list. Reset goes through Start, so it may
 * be the first call a test makes.
 */
#include "tests/app/FormFixture.h"

#include "browser/TolveraWebBrowser.h"

namespace TestForm {

QList<TMessageRequest>& Boxes() {
    static QList<TMessageRequest> boxes;
    return boxes;
}

TolveraUnit::TForm1& Start() {
    static TApplication* application = nullptr;
    if (!application) {
        application = new TApplication;
        // Set before the form is created, so a box requested during creation is recorded too.
        Dialogs::SetMessagePresenter([](const TMessageRequest& r) { Boxes().append(r); });
        Application->Initialize();
        Application->SetMainFormOnTaskBar(true);
        Application->SetTitle(QStringLiteral("地盤増幅率の検索"));
        Application->CreateForm(TolveraUnit::Form1);
    }
    return *TolveraUnit::Form1;
}

void Reset() {
    TolveraUnit::TForm1& f = Start();
    for (TLabeledEdit* e : {f.LabeledEdit1, f.LabeledEdit2, f.LabeledEdit3, f.LabeledEdit4,
                            f.LabeledEdit5, f.LabeledEdit6, f.LabeledEdit7})
        e->SetText(QString());
    Boxes().clear();
}

} // namespace TestForm
