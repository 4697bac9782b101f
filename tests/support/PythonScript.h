#pragma once
// A script run by Debian's own Python (/usr/bin/python3, which has openpyxl and the other readers
// the tests check files with; the python3 first on the PATH may be another interpreter).

#include <QString>
#include <QStringList>

namespace TestSupport {

// What the script prints, run with `arguments`; a script that fails or takes over 30 s fails the
// calling test, with what it wrote to standard error.
QString RunPython(const char* script, const QStringList& arguments);

} // namespace TestSupport
