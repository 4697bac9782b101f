#pragma once
// Message boxes as requests. The running program presents them as real modal Qt boxes (the
// widget layer installs that presenter); tests install a recorder and see exactly what a box
// would show without a modal loop. Code without widgets (mesh/, hazard/) shows messages only
// through here.

#include <QString>
#include <functional>

enum class TMsgDlgType { mtError, mtPlain };

struct TMessageRequest {
    QString Caption;
    QString Text;
    TMsgDlgType Type;
};

using TMessagePresenter = std::function<void(const TMessageRequest&)>;

namespace Dialogs {

// Replaces the presenter; returns the previous one. With none installed, requests are dropped.
TMessagePresenter SetMessagePresenter(TMessagePresenter presenter);

// The caption of every box: the application's title.
void SetApplicationTitle(const QString& title);

// The plain message dialog: title caption, no icon, one OK button.
void ShowMessage(const QString& text);

// The application's error box: title caption, error icon, OK, and the message with "." added.
void ShowErrorBox(const QString& message);

// "." is appended unless the message is empty or its last character's code is at most that of ".".
QString ErrorBoxText(const QString& message);

} // namespace Dialogs
