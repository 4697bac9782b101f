/*
 * Passes a script's text to python3 with -c and turns a time-out or non-zero exit into failed
 * GoogleTest expectations.
 */
#include "tests/support/PythonScript.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace TestSupport {

QString RunPython(const char* script, const QStringList& arguments) {
    QProcess python;
    // The script finds `arguments` from sys.argv[1] on.
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromUtf8(python.readAllStandardOutput());
}

} // namespace TestSupport
