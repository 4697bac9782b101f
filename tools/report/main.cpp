// tolvera-report: the site report as PDF, headless. The command line only: the list's and the
// service's options are read as tolvera-lookup reads them (tools/common), report/ReportRun
// gathers the values (the remote batch's) and report/ lays the pages out and prints them.

#include "mesh/MeshTable.h"
#include "report/ReportRun.h"
#include "report/TableIdentity.h"
#include "rtl/ToolLanguage.h"
#include "rtl/ToolText.h"
#include "sites/ProgressText.h"
#include "tools/common/ExitStatus.h"
#include "tools/common/FileIdentity.h"
#include "tools/common/HelpOrVersion.h"
#include "tools/common/ListOptions.h"
#include "tools/common/ServiceOptions.h"
#include "tools/common/StopSignal.h"
#include "tools/common/TableOpening.h"

#include <QDateTime>
#include <QGuiApplication>
#include <atomic>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ToolCommon; // exit statuses, the shared options, the table
using namespace ToolText;   // texts out, in the message language

namespace {

// Pages written, but values of the service are missing: not answered, or not asked (--offline).
constexpr int ExitMissing = 5;

// QT_TRANSLATE_NOOP only marks the text for the translation tools; main translates it when help is
// asked for, under the same context "tolvera-report". The English text is the lookup key, so
// editing it here leaves existing translations unmatched. The defaults and exit statuses are
// written out by hand, not built from the constants, and must be kept in step with them.
const char HelpText[] = QT_TRANSLATE_NOOP("tolvera-report", R"(Usage:
  tolvera-report --csv LIST -o OUT.pdf [--only summary|pages] [--table PATH] [--offline]
  tolvera-report LATITUDE LONGITUDE -o OUT.pdf [--table PATH] [--offline]
  tolvera-report ... [--encoding E] [--delimiter D] [--lat COL --lon COL] [--header-row N]
                 [--sheet NAME|N] [--geocode | --no-geocode] [--min-level L] [--datum tokyo]
                 [--plane N] [--service URL] [--gap MS] [--jobs N] [--tries N] [--backoff MS]
  tolvera-report --help | --version

Writes the site report as PDF: for a list, summary pages (a table of every site's main
numbers) and then an A4 page per site; for one position, its page. Each page holds the
position as entered and as used (WGS 84 and Tokyo Datum), the half-mesh code, the table's
factor with the table's name, size, date and rule, the hazard service's factors (V1, V2),
the 2020 model's ARV, AVS30 and landform, the 2024 probabilities, the 2024 hazard curves
over 30 and 50 years (average case, every source) as a plot, the sources and what the
numbers mean, and maps at about 1:25,000 and 1:2,500 (on the summary, a map of all sites)
from the map page's tiles (the setting map/tileUrl), kept in the user's cache folder.
Runs without a screen.

  --csv LIST        a site list ("-" for standard input), as tolvera-lookup reads it
  -o OUT.pdf        the PDF to write
  --only summary    the summary pages only; --only pages: the site pages only
  --table PATH      the table (default: the first of the usual places that holds one)
  --offline         asks nothing: the values the service and the address search are not
                    asked for are missing (the pages say which); addresses come from the
                    address search's cache, the maps' tiles from the tile cache

The list is read as tolvera-lookup reads it, with the same options (tolvera-lookup --help
says more): CSV in UTF-8 or CP932, or an .xlsx or .ods workbook; the header found by its
names; positions in decimal degrees or degrees, minutes and seconds; or addresses, Tokyo
Datum positions and plane survey coordinates.
  --encoding E      utf-8 or cp932 (default: found from the list)
  --delimiter D     comma, tab or semicolon (default: found from the first lines)
  --lat COL --lon COL  the position's columns: a header name or a column number from 1
  --header-row N    the header is row N (counting every row from 1)
  --sheet NAME|N    a workbook's sheet, by its name or its number from 1 (default: the first)
  --geocode, --no-geocode, --min-level L, --geocode-gap MS
                    the address search, as tolvera-lookup asks it (its cache too)
  --datum tokyo     the list's latitudes and longitudes are in the Tokyo Datum
  --plane N         the list holds X and Y of zone N of the plane rectangular coordinates

The hazard service is asked as tolvera-lookup --remote asks it, with the same pace:
  --service URL     the service's base address (default: the setting the window uses)
  --gap MS          the least time between the starts of two requests (default 100)
  --jobs N          connections used at once, 1 to 4 (default 1)
  --tries N         tries per request on time-outs, 503 and 429 (default 4)
  --backoff MS      wait before the second try, doubled before each further one (default 500)

On a terminal, standard error shows a progress line while the service is asked: sites
done/all, sites a second and the time left; then the pages are laid out and printed.

Exit status:
  0  the report is written, with every value
  1  the report is written, but some sites have no half-mesh code (their pages say why)
  2  the command line is wrong
  3  the table cannot be opened or is no whole table
  4  the list cannot be read, or the PDF not written
  5  the report is written, but values or hazard curves of the service, or map tiles, are
     missing: not answered (the pages say why) or not asked (--offline)
)");

// One object holds the shared option groups and this tool's own, so the same variable can be
// handed to the help, list and service readers in turn. It starts as a run with summary and site
// pages, online.
struct Options : THelpOrVersion, TListOptions, TServiceOptions {
    // Unset means not given: a missing Output is refused, while a missing Table leads to the
    // search of the usual places.
    std::optional<std::string> Output, Table;
    // Kept as typed; only their number is checked here, and RunFor passes the text on as latitude
    // and longitude.
    std::vector<std::string> Positionals;
    bool Offline = false;
    bool Summary = true, SitePages = true;
    // Remembers that a service option was named at all, which its value could not tell when it
    // equals the default. Needed to refuse it together with --offline.
    bool ServiceOptionSeen = false;
};

// Also passed as a callback to the table opening, the address search, the service settings and the
// run, so that their messages carry the same prefix and stay off standard output.
void Say(const QString& text) {
    Print(stderr, QStringLiteral("tolvera-report: %1\n").arg(text));
}

// Prints the reason and the hint, then returns the status, so a caller can write return
// Usage(...). UsageError is the other way out: it is used inside ParseArguments and ends in main's
// catch, which calls this.
int Usage(const QString& text) {
    Say(text);
    Say(QCoreApplication::translate("tolvera-report", "Try 'tolvera-report --help'."));
    return ExitUsage;
}

// Tells a negative coordinate from an option: "-35.6" and "-.5" count as numbers, "-o" and a lone
// "-" do not. Only the first two characters are looked at, so "-5x" passes as a positional too.
// The cast is needed because isdigit is undefined for negative char values, which UTF-8 bytes can
// be.
bool LooksLikeNumber(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-' &&
           (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.');
}

// The command line read and checked; throws UsageRefusal when it cannot be run.
Options ParseArguments(int argc, char** argv) {
    Options options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An empty argument counts as a positional, so it takes part in the count below instead of
        // being reported as an unknown option.
        if (arg.empty() || arg[0] != '-' || LooksLikeNumber(arg)) {
            options.Positionals.push_back(arg);
            continue;
        }
        // Noted before the readers below consume the option and continue; once true it stays true
        // for the rest of the loop.
        options.ServiceOptionSeen = options.ServiceOptionSeen || IsServiceOption(arg);
        // The shared readers come first and get the index as well as the arguments, since an
        // option's value is the next argument and must not be read as an option or positional
        // itself.
        if (options.TakeHelpOrVersion(arg) || TakeListOption(args, i, options) ||
            TakeServiceOption(args, i, options))
            continue;
        if (arg == "-o" || arg == "--table" || arg == "--only") {
            // Relies on UsageError throwing: if it returned, the read of the next argument would
            // run past the end of the vector.
            if (i + 1 >= args.size())
                UsageError(QCoreApplication::translate("tolvera-report", "%1 needs a value")
                               .arg(QString::fromStdString(arg)));
            // The value is taken whatever it looks like, even when it starts with a dash.
            const std::string value = args[++i];
            if (arg == "-o") {
                Once(options.Output, "-o", value);
            } else if (arg == "--table") {
                Once(options.Table, "--table", value);
            } else {
                if (value != "summary" && value != "pages")
                    UsageError(QCoreApplication::translate("tolvera-report",
                                                           "--only takes summary or pages"));
                // Both flags are set from the one value, so "pages" gives Summary false and
                // SitePages true, and the two can never both be false. A repeated --only replaces
                // the earlier one.
                options.Summary = value == "summary";
                options.SitePages = value == "pages";
            }
        } else if (arg == "--offline") {
            options.Offline = true;
        } else {
            UsageError(QCoreApplication::translate("tolvera-report", "unknown option %1")
                           .arg(PathText(arg)));
        }
    }
    // Returns before the checks, so --help works without -o or a list. An unknown option in the
    // same command line has already been refused in the loop.
    if (options.Help || options.Version)
        return options;
    CheckListOptions(options);
    // With --csv no positional may be left over; without it there must be exactly two. So "35.6
    // 139.7" passes, while "35.6" alone and "--csv a.csv 35.6" are refused.
    if (options.Csv ? !options.Positionals.empty() : options.Positionals.size() != 2)
        UsageError(
            QCoreApplication::translate("tolvera-report", "give either --csv LIST or LAT LON"));
    if (!options.Csv && options.ListOptionSeen)
        UsageError(QCoreApplication::translate(
            "tolvera-report", "--lat, --lon, --delimiter, --encoding, --header-row, --sheet, "
                              "--geocode, --no-geocode, --min-level, --geocode-gap, --datum and "
                              "--plane are for --csv"));
    if (!options.Output)
        UsageError(QCoreApplication::translate("tolvera-report", "-o OUT.pdf is needed"));
    if (options.Offline && options.ServiceOptionSeen)
        UsageError(QCoreApplication::translate("tolvera-report",
                                               "--offline asks no service; leave out --service, "
                                               "--gap, --jobs, --tries and --backoff"));
    return options;
}

// The table named, or the first of the usual places that holds one, or none. False when a
// table that is to be used cannot be opened or is no whole table.
bool OpenTable(const Options& options, std::unique_ptr<TolveraUnit::TMeshTable>& table) {
    // The qualification is needed: an unqualified call would find this function first and hide the
    // shared one of the same name.
    switch (ToolCommon::OpenTable(options.Table, table, Say)) {
    case TableOpening::Opened:
        return true;
    case TableOpening::Refused:
        return false;
    case TableOpening::NoneFound:
        break;
    }
    // Finding no table is not a failure: the pointer stays empty and the run goes on, so later
    // users of the table must allow for null.
    Say(QCoreApplication::translate("tolvera-report",
                                    "no table found; the pages carry no table factor"));
    return true;
}

// How the run's end reads on the command line; nothing when the pages can be written.
std::optional<int> Failure(const Report::TReportOutcome& outcome, const QString& input) {
    // Maps each end to a status: an unknown sheet is a fault of the command line (2, with the
    // hint), an unreadable list or unwritten PDF is 4. A failed batch can be either and is decided
    // after the switch.
    switch (outcome.End) {
    case Report::TRunEnd::Gathered:
    case Report::TRunEnd::Written:
        return std::nullopt;
    case Report::TRunEnd::SheetUnknown:
        return Usage(outcome.Message);
    case Report::TRunEnd::Unreadable:
    case Report::TRunEnd::NotWritten:
        Say(outcome.Message);
        return ExitIo;
    case Report::TRunEnd::BatchFailed:
        break;
    }
    // Columns that do not fit are put right by options such as --lat and --lon, hence the usage
    // status; other batch failures count as input trouble.
    if (outcome.Batch.End == Sites::BatchEnd::ColumnsUnfit)
        return Usage(outcome.Message);
    // Both values go into one arg call, so a "%2" inside a file name is not taken for the second
    // placeholder.
    Say(QStringLiteral("%1: %2").arg(input, outcome.Message));
    return ExitIo;
}

// What the run reads, asks and prints, as the options say.
Report::TReportRun RunFor(const Options& options, TolveraUnit::TMeshTable* table) {
    // The run borrows the table pointer and does not own it; main keeps the table alive until
    // MakeReport has returned.
    Report::TReportRun run;
    if (options.Csv) {
        run.Source.ListPath = PathText(*options.Csv);
    } else {
        run.Source.Latitude = options.Positionals[0];
        run.Source.Longitude = options.Positionals[1];
    }
    run.Source.List = BatchWithPlaces(options, PlaceAskingFor(options, Say));
    run.Source.Sheet = options.Sheet;
    run.Table = table;
    run.Offline = options.Offline;
    run.Context.ProgramVersion = QStringLiteral(TOLVERA_VERSION);
    run.Context.Retrieved =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // --only matters for lists alone. For a single position the two lines give Summary false and
    // SitePages true, even with --only summary.
    run.Context.Summary = options.Csv && options.Summary;
    run.Context.SitePages = !options.Csv || options.SitePages;
    // Without a table an empty path is passed on, in place of dereferencing null.
    run.Context.Table = Report::IdentifyTable(table ? table->FullPath() : QString());
    // Offline, the service fields keep the defaults of TReportRun, and neither the cancel flag nor
    // the signal handling is set up.
    if (!options.Offline) {
        Sites::RemoteSettings service;
        ApplyServiceOptions(options, service, Say);
        run.ServiceUrl = service.BaseUrl;
        run.Gap = service.Gap;
        run.Jobs = service.Jobs;
        run.Tries = service.Tries;
        run.Backoff = service.Backoff;
        run.Cancel = &StopRequested;
        StopAskingOnSignal();
    }
    // Offline too: the map tiles' setting may be unusable.
    run.Notice = Say;
    // Both callbacks stay unset when standard error goes to a file or pipe, which keeps carriage
    // returns and escape sequences out of logs.
    if (::isatty(STDERR_FILENO) == 1) {
        run.Progress = [](const Sites::RemoteProgress& p) {
            const QString line = Sites::FormatProgress(p.Done, p.Total, p.DoneThisRun, p.Seconds,
                                                       Sites::ProgressUnit::Sites);
            // The carriage return goes back to the line's start and the escape sequence erases to
            // its end, so a shorter text leaves no tail of the longer one before it. Only the last
            // report ends the line, letting later messages start on a fresh one.
            Print(stderr, QStringLiteral("\r%1\x1b[K%2")
                              .arg(line, p.Last ? QStringLiteral("\n") : QString()));
        };
        run.Printing = [](std::size_t sites) {
            Print(stderr, QCoreApplication::translate(
                              "tolvera-report", "laying out and printing the pages (%1 sites)")
                                  .arg(sites) +
                              QLatin1Char('\n'));
        };
    }
    return run;
}

} // namespace

int main(int argc, char** argv) {
    // No screen: the pages are laid out and printed offscreen. Chromium refuses to run as root
    // inside its sandbox; the report loads only the document it wrote itself.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine's start-up report (its GL and command-line settings) is no message for the user.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false");
    // Qt reads this attribute when the application object is built, so it has to come before the
    // next line; the environment variables above are set early for the same reason.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    ToolText::UseMessageLanguage();

    Options options;
    try {
        // Parsed only after the message language is chosen, because the refusals are translated at
        // the moment they are raised.
        options = ParseArguments(argc, argv);
    } catch (const UsageRefusal& refusal) {
        return Usage(refusal.Message);
    }
    if (AnswerHelpOrVersion(options, "tolvera-report",
                            QCoreApplication::translate("tolvera-report", HelpText)))
        return ExitOk;
    // Checked before anything is opened or written, as writing the PDF would replace the list
    // being read. For "-" the descriptor of standard input is compared, which covers "-o a.csv <
    // a.csv" as well.
    if (options.Csv &&
        IdentityOf(*options.Output) ==
            (*options.Csv == "-" ? IdentityOf(STDIN_FILENO) : IdentityOf(*options.Csv)))
        return Usage(QCoreApplication::translate("tolvera-report", "-o names the list itself"));

    std::unique_ptr<TolveraUnit::TMeshTable> table;
    if (!OpenTable(options, table))
        return ExitTable;
    // This has to wait until the table is open: without --table, its path is known only once the
    // search has found one.
    if (table && IdentityOf(*options.Output) == IdentityOf(table->FullPath().toStdString()))
        return Usage(QCoreApplication::translate("tolvera-report", "-o names the table itself"));

    const QString inputName = options.Csv ? PathText(*options.Csv) : QStringLiteral("LAT LON");
    const Report::TReportOutcome outcome =
        Report::MakeReport(RunFor(options, table.get()), PathText(*options.Output));
    // A failed run ends here with its own status; the checks below concern only reports that were
    // written.
    if (const std::optional<int> status = Failure(outcome, inputName))
        return *status;
    if (!outcome.Message.isEmpty())
        Say(outcome.Message); // the table was cut: those sites' pages say so
    // Comes before the missing values, so a report with both a failed site and unanswered values
    // exits with 1, not 5.
    if (outcome.Batch.Failed > 0)
        return ExitBadRows;
    if (outcome.ValuesMissing())
        return ExitMissing;
    return ExitOk;
}
