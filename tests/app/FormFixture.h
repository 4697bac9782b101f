#pragma once
// One program per test process, started as the real entry starts it: the application object,
// the title, the main form created hidden. Message boxes are recorded instead of shown.

#include "app/TolveraUnit.h"
#include "rtl/Dialogs.h"

#include <QList>

namespace TestForm {

// Starts the program once (QApplication must exist); later calls return the same form.
TolveraUnit::TForm1& Start();
// Every box requested since the last Clear.
QList<TMessageRequest>& Boxes();
// Empties all seven boxes and the recorded message boxes.
void Reset();

} // namespace TestForm
