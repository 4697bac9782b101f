#pragma once
// The local batch: a site list in, the same list out with the half-mesh code and the table's
// factor appended to every row (OutputColumns.h). A row that cannot be looked up keeps its
// place, with its status and its message, and the batch goes on.
//
// The rows of each read are looked up (in parts side by side, rtl/SideBySide.h), their factors
// read in one pass over the table in file order (in parts again), and written (in parts), before
// the next read: from a pipe, rows go out as they come.

#include "sites/Batch.h"

namespace TolveraUnit {
class TMeshTable;
}

namespace Sites {

BatchOutcome RunLocalBatch(int input, const OutputOpener& openOutput,
                           TolveraUnit::TMeshTable* table, const BatchOptions& options);

} // namespace Sites
