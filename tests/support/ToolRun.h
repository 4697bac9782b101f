#pragma once
// A command-line tool run as a child process to its end: its exit status and what it wrote.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

namespace TestSupport {

struct ToolRun {
    int Exit = -1; // -1: did not start, ended by a signal, or still running after `timeoutMs`
    std::string Out;
    std::string Err;
};

// Standard input is closed at once.
ToolRun RunToolProcess(const QString& program, const QStringList& arguments,
                       const QProcessEnvironment& environment, int timeoutMs = 120000);

} // namespace TestSupport
