#pragma once
// One language at a time for the list window: Japanese under a Japanese locale, English
// otherwise, as the command-line tools choose (the first of LC_ALL, LC_MESSAGES and LANG that is
// set and not empty names the locale). The texts are written in both languages where they are
// used, so that a text and its translation never drift apart.

#include <QString>

namespace ListWindow {

// Decided once, at the first call.
bool Japanese();

inline QString Text(const char* japanese, const char* english) {
    return Japanese() ? QString::fromUtf8(japanese) : QString::fromUtf8(english);
}

// What a row the service has not been asked for yet says.
QString NotAskedText();

} // namespace ListWindow
