#pragma once
// Writing the tools' texts: UTF-8 out, the system's error texts in the message language.

#include <QString>
#include <cstdio>
#include <string>

namespace ToolCommon {

// Writes the text to the stream as UTF-8.
void Print(std::FILE* stream, const QString& text);

// The C library's description of an error number, in the language of messages that
// UseMessageLanguage chose.
QString SystemText(int error);

// A file name given on the command line, as text for a message.
QString PathText(const std::string& path);

// The options every tool takes.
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
