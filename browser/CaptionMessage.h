#pragma once
// The page's messages to the program: the strings it writes to window.external.Caption.

#include <QString>

namespace TolveraUnit {

struct TCaptionMessage {
    enum class Kind { Ignored, Position, Address };
    Kind kind = Kind::Ignored;
    QString Longitude; // Position: the text before the first comma of the rest
    QString Latitude;  // Position: the text after it (the whole rest without a comma)
    QString Address;   // Address: the rest, or without "日本, " and blanks around it
};

// Reads one message. Characters are UTF-16 code units. "p:" (case-sensitive) introduces a
// position "lon,lat"; any other two characters an address; two characters or fewer are ignored.
TCaptionMessage ParseCaptionMessage(const QString& S);

} // namespace TolveraUnit
