#pragma once
// One language at a time for the list window: Japanese under a Japanese locale, English
// otherwise, chosen as the command-line tools choose (rtl/ToolLanguage.h). The window's texts are
// written in both languages where they are used, so that a text and its translation never drift
// apart; the site-list library's texts come through the tools' catalogue (UseLanguage).

#include <QString>

namespace ListWindow {

// Decided once, at the first call.
bool Japanese();

// Installs the tools' catalogue when the language is Japanese; once, before any list opens.
void UseLanguage();

inline QString Text(const char* japanese, const char* english) {
    return Japanese() ? QString::fromUtf8(japanese) : QString::fromUtf8(english);
}

// The open dialogs' filter: every kind of list the window reads.
QString ListFileFilter();

// What a row the service has not been asked for yet says.
QString NotAskedText();

} // namespace ListWindow
