// The runs without the hazard service's values: one position, a CSV list, a workbook (and a
// workbook's remote run, which writes a workbook).

#include "tools/lookup/LookupRun.h"

#include "mesh/MeshTable.h"
#include "mesh/SiteLookup.h"
#include "rtl/ToolText.h"
#include "sites/LocalBatch.h"
#include "sites/SheetBatch.h"
#include "sites/SheetReader.h"
#include "sites/SiteRows.h"
#include "tools/common/StopSignal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace ToolCommon; // exit statuses
using namespace ToolText;   // texts out, in the message language

namespace {

// The lines of the result workbook's 「出典」 sheet.
std::vector<std::pair<QString, QString>>
Sources(const Options& options, const TolveraUnit::TMeshTable* table, const std::string& sheet) {
    // The label モデルのバージョン is also a key: the remote branch of WriteSheetResult looks this line up
    // by the same text and overwrites its value. Renaming it here alone would leave a remote
    // result saying that the service was not asked. options.Csv must be set, since it is
    // dereferenced without a test.
    std::vector<std::pair<QString, QString>> lines = {
        {QStringLiteral("入力"),
         PathText(*options.Csv) +
             QStringLiteral(" (シート %1)").arg(QString::fromStdString(sheet))},
        {QStringLiteral("プログラム"),
         QStringLiteral("tolvera-lookup %1").arg(QLatin1String(TOLVERA_VERSION))},
        {QStringLiteral("実行日時"), QDateTime::currentDateTime().toString(Qt::ISODate)},
        {QStringLiteral("モデルのバージョン"),
         QStringLiteral("なし (ハザードサービスには問い合わせていません)")},
    };
    // A null table means a run without factors. It still gets a line, so that the sheet itself
    // explains why the factor column is empty.
    if (table) {
        const QFileInfo file(table->FullPath());
        lines.push_back({QStringLiteral("増幅率のテーブル"), file.fileName()});
        lines.push_back({QStringLiteral("テーブルの場所"), file.absoluteFilePath()});
        lines.push_back(
            {QStringLiteral("テーブルの大きさ"), QStringLiteral("%1 バイト").arg(file.size())});
        lines.push_back(
            {QStringLiteral("テーブルの日付"), file.lastModified().toString(Qt::ISODate)});
        lines.push_back({QStringLiteral("テーブルの規則"),
                         QStringLiteral("位置を旧日本測地系に変換し、それを含む 2分の1メッシュ "
                                        "(500 m、JIS X 0410) のコードで引いた値 (小数 4 桁)")});
    } else {
        lines.push_back(
            {QStringLiteral("増幅率のテーブル"), QStringLiteral("なし (factor 列は空です)")});
    }
    return lines;
}

// A sheet looked up and written where -o says, as .xlsx or (-o OUT.csv) as CSV.
int WriteSheetResult(const Options& options, const Sites::Sheet& sheet,
                     TolveraUnit::TMeshTable* table) {
    Sites::SheetOutput output;
    output.Path = *options.Output;
    // The lower-cased suffix makes OUT.CSV count as csv. Anything but csv or txt selects a
    // workbook, while output.Path stays as given: "-o result.ods" writes .xlsx content under the
    // name result.ods, and the message below tells the user so.
    const QString suffix = QFileInfo(PathText(*options.Output)).suffix().toLower();
    output.Kind = suffix == QStringLiteral("csv") || suffix == QStringLiteral("txt")
                      ? Sites::SheetOutputKind::Csv
                      : Sites::SheetOutputKind::Xlsx;
    if (output.Kind == Sites::SheetOutputKind::Xlsx && suffix != QStringLiteral("xlsx"))
        Say(QCoreApplication::translate("tolvera-lookup",
                                        "%1 is written as an .xlsx workbook (the program writes "
                                        "workbooks as .xlsx only)")
                .arg(PathText(*options.Output)));
    output.Sources = Sources(options, table, sheet.Name);
    if (options.Remote) {
        // Tested before the signal handling is set up and the batch starts, so a wrong -o costs no
        // request.
        if (output.Kind != Sites::SheetOutputKind::Xlsx)
            return Usage(QCoreApplication::translate(
                "tolvera-lookup",
                "--remote writes a workbook's result as a workbook: -o OUT.xlsx"));
        const Sites::RemoteSettings settings = RemoteSettingsFor(options);
        output.Sources.push_back(
            {QStringLiteral("ハザードサービス"), QString::fromStdString(settings.BaseUrl)});
        QStringList versions;
        for (const int version : settings.Asked.Versions)
            versions << QString::number(version);
        // The bindings are references, so the assignment changes output.Sources in place. Versions
        // 1 and 2 turn the default "not asked" text into "1, 2".
        for (auto& [what, value] : output.Sources)
            if (what == QStringLiteral("モデルのバージョン"))
                value = versions.join(QStringLiteral(", "));
        // settings.Stop already points at the flag that the batch watches. This has to come before
        // the batch, so that a Ctrl-C during the first requests also ends the asking in good
        // order.
        StopAskingOnSignal();
        const Sites::RemoteOutcome outcome =
            Sites::RunRemoteSheetBatch(sheet, table, WithPlaces(options), settings, output);
        // A status here means the batch ended early and the reason has been said. Finish describes
        // a batch that ran to its end, so it must come second.
        if (const std::optional<int> status =
                Failure(outcome, PathText(*options.Csv), PathText(*options.Output)))
            return *status;
        return Finish(outcome, outcome.Unanswered, TablePath(table),
                      QCoreApplication::translate("tolvera-lookup", "an .xlsx workbook"));
    }
    // The place settings are passed in a run without --remote too, because the address search is
    // separate from the hazard service.
    const Sites::BatchOutcome outcome =
        Sites::RunSheetBatch(sheet, table, WithPlaces(options), output);
    if (const std::optional<int> status =
            Failure(outcome, PathText(*options.Csv), PathText(*options.Output)))
        return *status;
    return Finish(outcome, outcome.Unanswered, TablePath(table),
                  output.Kind == Sites::SheetOutputKind::Xlsx
                      ? QCoreApplication::translate("tolvera-lookup", "an .xlsx workbook")
                      : QString());
}

// A site list kept as a workbook (or a CSV list whose result is to be one): read whole, looked
// up, written as .xlsx (or as CSV when -o names a .csv file).
int LookUpSheet(const Options& options, Sites::ListKind kind, TolveraUnit::TMeshTable* table) {
    // A workbook is read whole and written whole: there is no earlier output to take rows over
    // from, and the curves' file follows the CSV rows.
    if (options.Resume)
        return Usage(QCoreApplication::translate(
            "tolvera-lookup", "--resume takes CSV lists and results; a workbook is asked whole "
                              "(run it again without --resume, or save the sheet as CSV)"));
    if (options.Curve)
        return Usage(QCoreApplication::translate(
            "tolvera-lookup", "--curve takes CSV lists; save the sheet as CSV for it"));
    // WriteSheetResult dereferences options.Output at once, so this test has to stay ahead of both
    // calls below.
    if (!options.Output)
        return Usage(QCoreApplication::translate(
            "tolvera-lookup",
            "a workbook's result is a workbook: name it with -o OUT.xlsx (or -o OUT.csv)"));
    const int input = OpenInput(*options.Csv);
    if (input < 0)
        return ExitIo;
    Sites::Sheet sheet;
    QString error;
    // LookUpList sends a CSV list here only when the output is to be a workbook. The list is read
    // from the descriptor, which lets standard input work; that one is left open, as it was not
    // opened here.
    if (kind == Sites::ListKind::Csv) {
        const bool read = Sites::SheetFromCsv(input, options.Batch.Format, sheet, error);
        if (input != STDIN_FILENO)
            ::close(input);
        if (!read) {
            Say(QStringLiteral("%1: %2").arg(PathText(*options.Csv), error));
            return ExitIo;
        }
        return WriteSheetResult(options, sheet, table);
    }
    // For a workbook the descriptor serves only to report an unreadable file and to measure its
    // size; ReadSheet is given the path instead.
    struct stat info {};
    constexpr off_t Largest = off_t(256) << 20;
    // The limit is 256 << 20 = 268435456 bytes. A file of exactly that size passes, one byte more
    // is refused, and the message shifts the limit back to print 256. If fstat fails the size
    // counts as acceptable, and ReadSheet reports whatever is wrong.
    const bool tooLarge = ::fstat(input, &info) == 0 && info.st_size > Largest;
    ::close(input);
    if (tooLarge) {
        Say(QCoreApplication::translate("tolvera-lookup",
                                        "%1: a workbook of more than %2 MB is not read")
                .arg(PathText(*options.Csv))
                .arg(Largest >> 20));
        return ExitIo;
    }
    if (!Sites::ReadSheet(*options.Csv, kind, options.Sheet, sheet, error)) {
        // The start of the error text decides the exit status: a message beginning with "--sheet"
        // is about the option and becomes a usage error, others are reading errors and get the
        // file's name in front. Rewording or translating that beginning would change the status.
        if (error.startsWith(QStringLiteral("--sheet")))
            return Usage(error);
        Say(QStringLiteral("%1: %2").arg(PathText(*options.Csv), error));
        return ExitIo;
    }
    return WriteSheetResult(options, sheet, table);
}

} // namespace

int LookUpOne(const Options& options, TolveraUnit::TMeshTable* table) {
    Sites::SiteRow row;
    row.Fault = Sites::ReadPosition(options.Positionals[0], options.Positionals[1], row.Position);
    // The lookup runs only on a position that was read without fault. Its false result is taken to
    // mean a busy table.
    if (row.Fault == Sites::RowFault::None &&
        !Mesh::LookUpSites(&row.Position, 1, table, &row.Site))
        row.Fault = Sites::RowFault::TableBusy;
    // Handled ahead of the other faults because the position is not to blame: it has its own
    // message and exit status.
    if (row.Fault == Sites::RowFault::TableBusy) {
        Say(QCoreApplication::translate(
            "tolvera-lookup", "the table is in use by another process; no factor was read"));
        return ExitTable;
    }
    if (row.Fault != Sites::RowFault::None) {
        Say(Sites::PositionMessage(row.Fault, PathText(options.Positionals[0]),
                                   PathText(options.Positionals[1])));
        return ExitBadRows;
    }
    // A position can be well formed and still have no mesh code. It counts as a bad row, and
    // nothing has gone to standard output yet.
    if (!Mesh::HasCode(row.Site)) {
        Say(Mesh::SiteMessage(row.Position, row.Site));
        return ExitBadRows;
    }
    // The text is gathered in one string after the last early return for a bad position, so
    // standard output never gets half a result. Labels are padded to 11 characters to line the
    // values up.
    std::string out = "tokyo_lat  ";
    Sites::AppendCoordinate(out, row.Site.Tokyo.Lat);
    out += "\ntokyo_lon  ";
    Sites::AppendCoordinate(out, row.Site.Tokyo.Lon);
    out += "\nmesh_code  ";
    char code[TolveraUnit::HalfMeshCodeLength];
    Mesh::CodeDigits(row.Site.Code, code);
    // The digits are appended by the array's size, not as a C string, so no terminator is needed.
    out.append(code, sizeof code);
    out += '\n';
    // Three cases: without a table there is no factor line, with a table but no factor the bare
    // word "factor" is printed, and otherwise the value follows it. The padding is added only with
    // a value, which avoids trailing blanks.
    if (table) {
        out += "factor";
        if (row.Site.Status == Mesh::SiteStatus::Factor) {
            char factor[6];
            out += "     ";
            out.append(factor, static_cast<std::size_t>(
                                   TolveraUnit::FactorDigits(row.Site.Record, factor)));
        }
        out += '\n';
    }
    std::fputs(out.c_str(), stdout);
    // Output to a file or pipe is buffered, so a full disk may show only at the flush; without
    // this test the run would report success.
    return std::fflush(stdout) == 0 ? ExitOk : ExitIo;
}

int LookUpList(const Options& options, TolveraUnit::TMeshTable* table) {
    const Sites::ListKind kind = Sites::KindOfList(ListStartBytes(*options.Csv), *options.Csv);
    // A CSV list also takes the sheet route when -o asks for a workbook. What remains below is CSV
    // in and CSV out.
    if (kind != Sites::ListKind::Csv || WorkbookOut(options))
        return LookUpSheet(options, kind, table);
    if (options.Sheet)
        return Usage(QCoreApplication::translate("tolvera-lookup",
                                                 "--sheet is for workbooks (.xlsx, .ods)"));
    const int input = OpenInput(*options.Csv);
    if (input < 0)
        return ExitIo;
    // The opener sets this through a reference when the batch asks for its output. It stays -1 if
    // the batch ends before that.
    int output = -1;
    Sites::BatchOutcome outcome =
        Sites::RunLocalBatch(input, Opener(options.Output, output), table, WithPlaces(options));
    std::string closeError;
    // Some write errors surface only at close, so a failure is put into the outcome before Failure
    // examines it. No sync is asked for here; LookUpRemote, which may rename its result over an
    // earlier output, asks for one.
    if (!CloseOutput(output, false, closeError))
        outcome.Fail(Sites::BatchEnd::WriteFailed, closeError);
    if (const std::optional<int> status =
            Failure(outcome, PathText(*options.Csv), OutputName(options.Output)))
        return *status;
    return Finish(outcome, outcome.Unanswered, TablePath(table));
}
