/*
 * Runs a tool with the given environment and collects its exit code and both outputs.
 */
#include "tests/support/ToolRun.h"

#include <QProcess>

namespace TestSupport {

ToolRun RunToolProcess(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment, int timeoutMs) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.closeWriteChannel();
    const bool ended = process.waitForFinished(timeoutMs);
    ToolRun run;
    // A tool that times out reports -1 but keeps its output so far; the QProcess destructor then
    // kills it.
    run.Exit = ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput().toStdString();
    run.Err = process.readAllStandardError().toStdString();
    return run;
}

} // namespace TestSupport
