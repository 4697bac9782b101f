#pragma once
// The rule a table was built with, kept with the file as an extended attribute
// ("user.tolvera.rule"): the table's layout has no room for it and the window never reads it. A
// copy that drops extended attributes (or a file system without them) loses it; the table itself
// is unchanged either way.

#include "tablebuild/Rule.h"

#include <optional>

namespace TableBuild {

// False when the file system keeps no extended attributes.
bool StampRule(int file, TRule rule);

// The rule stamped on an open table; none when there is no stamp or it names no rule.
std::optional<TRule> StampedRule(int file);

} // namespace TableBuild
