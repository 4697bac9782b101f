/*
 * Compares the last dot's place with the last slash's, so /a.b/run gives /a.b/run.html, not
 * /a.html.
 */
#include "app/PagePath.h"

namespace TolveraUnit {

QString PagePathFor(const QString& exeName) {
    const qsizetype slash = exeName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = exeName.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? exeName.left(dot) : exeName;
    return stem + QLatin1String(".html");
}

} // namespace TolveraUnit
