// What a run says when it ends, and the exit status it ends with.

#include "tools/lookup/LookupRun.h"

#include "rtl/ToolText.h"
#include "sites/OutputColumns.h"
#include "sites/ProgressText.h"

#include <QCoreApplication>

using namespace ToolCommon; // exit statuses

std::optional<int> Failure(const Sites::BatchOutcome& outcome, const QString& input,
                           const QString& output) {
    using Sites::BatchEnd;
    const QString& message = outcome.Message;
    switch (outcome.End) {
    case BatchEnd::Done:
    case BatchEnd::TableCut:     // reported after the summary: the whole list was written
    case BatchEnd::NothingFound: // the same
        return std::nullopt;
    case BatchEnd::ColumnsUnfit:
        return Usage(message);
    case BatchEnd::NotText:
    case BatchEnd::RowTooLong:
        Say(QStringLiteral("%1: %2").arg(input, message));
        return ExitIo;
    case BatchEnd::ReadFailed:
        Say(QCoreApplication::translate("tolvera-lookup", "cannot read %1: %2")
                .arg(input, message));
        return ExitIo;
    case BatchEnd::WriteFailed:
        Say(QCoreApplication::translate("tolvera-lookup", "cannot write %1: %2")
                .arg(output, message));
        return ExitIo;
    case BatchEnd::OutOfMemory:
        Say(QCoreApplication::translate("tolvera-lookup", "out of memory: %1").arg(message));
        return ExitIo;
    }
    return ExitIo;
}

int Finish(const Sites::BatchOutcome& outcome, std::size_t unanswered, const QString& tablePath,
           const QString& writtenAs) {
    const QString counts =
        unanswered == 0
            ? QCoreApplication::translate("tolvera-lookup",
                                          "rows read: %1, looked up: %2, failed: %3")
                  .arg(outcome.Rows)
                  .arg(outcome.LookedUp)
                  .arg(outcome.Failed)
            : QCoreApplication::translate(
                  "tolvera-lookup",
                  "rows read: %1, looked up: %2, failed: %3, not answered by the service: %4")
                  .arg(outcome.Rows)
                  .arg(outcome.LookedUp)
                  .arg(outcome.Failed)
                  .arg(unanswered);
    Say(QCoreApplication::translate("tolvera-lookup", "%1; written as %2")
            .arg(counts, writtenAs.isEmpty() ? Sites::FormatSummary(outcome.Written) : writtenAs));
    if (outcome.Unwritable > 0)
        Say(QCoreApplication::translate(
                "tolvera-lookup",
                "%1 characters could not be written in the list's encoding and were written as "
                "U+XXXX instead")
                .arg(outcome.Unwritable));
    if (outcome.TableBusy)
        Say(QCoreApplication::translate(
            "tolvera-lookup",
            "another process held the table too long; some rows got no factor (status "
            "error)"));
    if (outcome.End == Sites::BatchEnd::TableCut) {
        Say(QStringLiteral("%1: %2").arg(tablePath, outcome.Message));
        return ExitTable;
    }
    if (outcome.End == Sites::BatchEnd::NothingFound) {
        Say(outcome.Message);
        return ExitNothingFound;
    }
    if (unanswered > 0)
        return ExitUnanswered;
    return outcome.Failed > 0 ? ExitBadRows : ExitOk;
}
