#pragma once
// Qt's own texts (the boxes' context menus, the message boxes' buttons) in the user's language.

#include <QLocale>

class QTranslator;

namespace TolveraUnit {

// Installs Qt's catalogue for the locale's language (qtbase, from Qt's translations folder) on
// the application, which owns it; null when there is none for it (English: Qt's texts are
// English already).
QTranslator* InstallQtTranslations(const QLocale& locale);

} // namespace TolveraUnit
