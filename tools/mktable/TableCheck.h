#pragma once
// Whether an open file is a table at all, before anything is read from it as one.
//
// A small local check: a table has exactly the full layout's size. It stands alone so that a
// shared table-validity check can take its place.

#include "mesh/TableFile.h"

#include <QString>
#include <optional>

namespace MkTable {

// Why the file is not a table (in the message language), or nothing when it has a table's size.
std::optional<QString> NotATable(const TolveraUnit::TTableFile& file);

} // namespace MkTable
