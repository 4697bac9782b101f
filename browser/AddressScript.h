#pragma once

#include <QString>

namespace TolveraUnit {

// The script text that hands an address to the page: codeAddress("…"), the address one
// JavaScript string literal in which backslash, U+0022, every character below U+0020, U+2028
// and U+2029 are escape sequences and every other character stands for itself.
QString AddressSearchScript(const QString& address);

} // namespace TolveraUnit
