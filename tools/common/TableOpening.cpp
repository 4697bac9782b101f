/*
 * Settles on a path, opens the table there and checks it, and reports the outcome as one of three
 * states.
 */
#include "tools/common/TableOpening.h"

#include "mesh/MeshTable.h"
#include "mesh/TableCheck.h"
#include "mesh/TableLocation.h"
#include "rtl/SysUtils.h"
#include "rtl/ToolText.h"

#include <QCoreApplication>

namespace ToolCommon {

TableOpening OpenTable(const std::optional<std::string>& named,
                       std::unique_ptr<TolveraUnit::TMeshTable>& table,
                       const std::function<void(const QString&)>& say) {
    const QString path = named ? ToolText::PathText(*named)
                               : TolveraUnit::FindTable(QCoreApplication::applicationDirPath());
    // Only the search can end this way; a path that was named goes on to be opened, and a failure
    // there is a refusal.
    if (!named && path.isEmpty())
        return TableOpening::NoneFound;
    try {
        table = std::make_unique<TolveraUnit::TMeshTable>(path);
    } catch (const Exception& fault) {
        say(fault.Message());
        return TableOpening::Refused;
    }
    const Mesh::TableVerdict verdict = Mesh::CheckTable(table->FullPath());
    if (!verdict.Full) {
        say(QCoreApplication::translate("TableOpening",
                                        "%1: %2; tolvera-mktable builds a whole one")
                .arg(table->FullPath(), verdict.Reason));
        // Dropped only after the message, which still reads the table's path, so that the caller
        // is not left holding a table that failed the check.
        table.reset();
        return TableOpening::Refused;
    }
    return TableOpening::Opened;
}

} // namespace ToolCommon
