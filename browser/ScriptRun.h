#pragma once
// Running script in a page and waiting for it to end.

#include <QVariant>
#include <QWebEnginePage>

namespace TolveraUnit {

// How long the program waits for the page before it gives up with an error. Generous: a page
// that answers at all answers long before; one that never does must not hang the program.
constexpr int kScriptWaitMs = 30000;

// Runs `script` in `world` of the page's top document and returns its value once the run has
// ended. The wait is a local event loop that takes no user input, so requests the page sends
// meanwhile are answered before this returns. Raises Exception when the page does not finish
// within `timeoutMs` or goes away meanwhile.
QVariant RunScriptAndWait(QWebEnginePage& page, const QString& script, quint32 world,
                          int timeoutMs = kScriptWaitMs);

} // namespace TolveraUnit
