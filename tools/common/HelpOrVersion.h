#pragma once
// The options every tool takes: --help and --version.

#include <QString>
#include <string>

namespace ToolCommon {

struct THelpOrVersion {
    bool Help = false;    // --help, -h
    bool Version = false; // --version

    // Notes arg when it is one of these options; true when it was.
    bool TakeHelpOrVersion(const std::string& arg);
};

// Answers --help (the help text) and --version (the program's name and the project's version) on
// standard output; true when it did, and the program has nothing more to do.
bool AnswerHelpOrVersion(const THelpOrVersion& asked, const char* program, const QString& helpText);

} // namespace ToolCommon
