#pragma once
// Writing the texts of the programs without a window (the tools, the table builder): UTF-8 out,
// the system's error texts in the message language (ToolLanguage.h).

#include <QString>
#include <cstdio>
#include <string>

namespace ToolText {

// Writes the text to the stream as UTF-8.
void Print(std::FILE* stream, const QString& text);

// The C library's description of an error number, in the language of messages that
// UseMessageLanguage chose.
QString SystemText(int error);

// A file name given on the command line, as text for a message.
QString PathText(const std::string& path);

} // namespace ToolText
