/*
 * Pairs each message with the title held at that moment and hands it synchronously to one
 * replaceable presenter; both live in function-local statics.
 */
#include "rtl/Dialogs.h"

namespace Dialogs {

namespace {
TMessagePresenter& Presenter() {
    // Built on first use, so a call during static initialisation still finds it constructed.
    static TMessagePresenter presenter;
    return presenter;
}
QString& Title() {
    static QString title;
    return title;
}
void Present(const TMessageRequest& request) {
    if (Presenter())
        Presenter()(request);
}
} // namespace

TMessagePresenter SetMessagePresenter(TMessagePresenter presenter) {
    TMessagePresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

void SetApplicationTitle(const QString& title) {
    Title() = title;
}

void ShowMessage(const QString& text) {
    Present({Title(), text, TMsgDlgType::mtPlain});
}

void ShowErrorBox(const QString& message) {
    Present({Title(), ErrorBoxText(message), TMsgDlgType::mtError});
}

QString ErrorBoxText(const QString& message) {
    // A final "!" (0x21) stays as it is, while "?" (0x3F) or "。" (U+3002) still gains a ".".
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

} // namespace Dialogs
