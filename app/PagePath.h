#pragma once

#include <QString>

namespace TolveraUnit {

// The map page beside the executable: the executable's full path with the extension of its file
// name (from the last "." on) replaced by ".html"; a file name without one gets ".html" appended.
// Directory names are never changed.
QString PagePathFor(const QString& exeName);

} // namespace TolveraUnit
