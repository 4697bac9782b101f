#pragma once
// Opening the table a tool looks factors up in: the one named on the command line, or the first
// of the usual places that holds one (beside the program, then the user's data folder), checked
// to be whole before it is used.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace TolveraUnit {
class TMeshTable;
}

namespace ToolCommon {

enum class TableOpening {
    Opened,    // `table` holds it
    NoneFound, // nothing named and none in the usual places: the tool goes on without factors
    Refused,   // it cannot be opened or is no whole table: said through `say`
};

// The table `named` (none: the usual places). A refusal is said through `say`, with the file
// and the reason; finding none is left to the tool to say, in its own words.
TableOpening OpenTable(const std::optional<std::string>& named,
                       std::unique_ptr<TolveraUnit::TMeshTable>& table,
                       const std::function<void(const QString&)>& say);

} // namespace ToolCommon
