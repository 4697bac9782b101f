#pragma once
// The local batch: a site list in, the same list out with the half-mesh code and the table's
// factor appended to every record (OutputColumns.h). A record that cannot be looked up keeps its
// place, with its status and its message, and the batch goes on.
//
// A list read from a file waits, up to a million rows at a time, for one pass over the table in
// file order (a million records lie a few hundred bytes apart in the table: one pass reads it in
// large pieces); from a pipe, rows go out as they come.

#include "sites/Batch.h"

namespace TolveraUnit {
class TMeshTable;
}

namespace Sites {

BatchOutcome RunLocalBatch(int input, const OutputOpener& openOutput,
                           TolveraUnit::TMeshTable* table, const BatchOptions& options);

} // namespace Sites
