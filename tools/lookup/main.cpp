// tolvera-lookup: the half-mesh code and the table's factor of one position or of a whole site
// list, computed by the same code as the window. This is the driver: it reads the command line
// (LookupOptions), opens the table and hands over to the run the options ask for (LookupRuns,
// RemoteRun); the work is done by the libraries (sites/, mesh/).

#include "mesh/MeshTable.h"
#include "mesh/TableLocation.h"
#include "rtl/ToolLanguage.h"
#include "sites/SheetReader.h"
#include "tools/common/TableOpening.h"
#include "tools/lookup/LookupOptions.h"
#include "tools/lookup/LookupRun.h"

#include <QCoreApplication>
#include <memory>
#include <optional>

using namespace ToolCommon; // exit statuses, --help and --version, the table

namespace {

// The table named, or the first of the usual places that holds one, or none (said on standard
// error, with where it looked and how to get one). False when a table that is to be used cannot
// be opened or is no whole table.
bool OpenTable(const Options& options, std::unique_ptr<TolveraUnit::TMeshTable>& table) {
    switch (ToolCommon::OpenTable(options.Table, table, Say)) {
    case TableOpening::Opened:
        return true;
    case TableOpening::Refused:
        return false;
    case TableOpening::NoneFound:
        break;
    }
    const QString folder = QCoreApplication::applicationDirPath();
    Say(QCoreApplication::translate(
            "tolvera-lookup",
            "no table found (looked for %1); no factor is looked up. Build one with "
            "tolvera-mktable (see tolvera-mktable --help) and put it in one of those "
            "places, or name one with --table.")
            .arg(TolveraUnit::TablePlaces(folder).join(
                QCoreApplication::translate("tolvera-lookup", " and "))));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // For the program's folder and the texts' language only; no event loop, no screen. The
    // language is chosen before the arguments are read, so that usage errors speak it too.
    QCoreApplication application(argc, argv);
    ToolText::UseMessageLanguage();
    Options options;
    try {
        options = ParseArguments(argc, argv);
    } catch (const UsageRefusal& refusal) {
        return Usage(refusal.Message);
    }
    if (AnswerHelpOrVersion(options, "tolvera-lookup", LookupHelp()))
        return ExitOk;
    std::unique_ptr<TolveraUnit::TMeshTable> table;
    if (!OpenTable(options, table))
        return ExitTable;
    if (options.Csv) {
        if (const std::optional<int> refused = RefuseOverwrites(options, table.get()))
            return *refused;
    }
    // A list resumed goes through the remote batch, which takes over an earlier run's rows (its
    // addresses' answers come from the cache), with or without the hazard service.
    if ((options.Remote || options.Resume) && options.Csv &&
        (Sites::KindOfList(ListStartBytes(*options.Csv), *options.Csv) != Sites::ListKind::Csv ||
         WorkbookOut(options)))
        return LookUpList(options, table.get());
    if (options.Remote || options.Resume)
        return LookUpRemote(options, table.get());
    return options.Csv ? LookUpList(options, table.get()) : LookUpOne(options, table.get());
}
