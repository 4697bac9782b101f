/*
 * Lets page script read the main form's caption, and turns a write into a method call on that
 * form; both look the form up afresh through the global application object.
 */
#include "browser/ApplicationWrapper.h"

#include "rtl/SysUtils.h"

namespace TolveraUnit {

namespace {
TForm* MainFormOrRaise() {
    TForm* form = ::Application ? ::Application->MainForm() : nullptr;
    if (!form)
        throw Exception(QStringLiteral("メインフォームがありません"));
    return form;
}
} // namespace

TApplication* TApplicationWrapper::GetApplication() const {
    return ::Application;
}

QString TApplicationWrapper::GetCaption() const {
    return MainFormOrRaise()->Caption();
}

void TApplicationWrapper::SetCaption(const QString& value) {
    TForm* form = MainFormOrRaise();
    // invokeMethod returns false if the form has no invokable CaptionChanged taking a QString; the
    // direct connection runs it before SetCaption returns.
    if (!QMetaObject::invokeMethod(form, "CaptionChanged", Qt::DirectConnection,
                                   Q_ARG(QString, value)))
        throw Exception(
            QStringLiteral("%1 にメソッド CaptionChanged がありません").arg(form->ClassName()));
}

} // namespace TolveraUnit
