// tolvera-mktable: builds the local table 500Mesh.dat from the hazard service's open data of
// 250 m cell factors, and reports what a table holds.

#include "mesh/MeshTable.h"
#include "mesh/TableCheck.h"
#include "mesh/TableFile.h"
#include "mesh/TableLocation.h"
#include "rtl/SysUtils.h"
#include "rtl/ToolLanguage.h"
#include "rtl/ToolText.h"
#include "tablebuild/Coverage.h"
#include "tablebuild/OpenData.h"
#include "tablebuild/Rule.h"
#include "tablebuild/TableStamp.h"
#include "tablebuild/TableWriter.h"
#include "tools/common/ExitStatus.h"
#include "tools/common/FileIdentity.h"
#include "tools/common/HelpOrVersion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace ToolCommon; // exit statuses, --help and --version
using namespace ToolText;   // texts out, in the message language

namespace {

// The limits and exit statuses are written out here as plain text, so a change to
// ShownBadRowsPerFile or to what Build and Check return has to be made here as well. The sizes
// follow from the code range: 695400001 - 302200001 + 1 = 393,200,001 records of two bytes are
// 786,400,002 bytes. Each literal is also the key of its translation, so a reworded part appears
// in English until the translation follows.
QString HelpText() {
    return QCoreApplication::translate(
               "tolvera-mktable",
               "Usage:\n"
               "  tolvera-mktable [--rule centre|max|mean] [-o TABLE] FILE...\n"
               "  tolvera-mktable --check TABLE\n"
               "  tolvera-mktable --help | --version\n"
               "\n"
               "Builds the local table 500Mesh.dat that the Tolvera window reads, from the\n"
               "surface-ground amplification files for 250 m cells published as open data by the\n"
               "national seismic-hazard service (J-SHIS), named like\n"
               "Z-V3-JAPAN-AMP-VS400_M250.csv: one file for the country or one per primary\n"
               "square; give them all at once.\n") +
           QCoreApplication::translate(
               "tolvera-mktable",
               "\n"
               "Input:\n"
               "  Comment lines begin with \"#\"; one of them names the columns, e.g.\n"
               "  \"# CODE, JCODE, AVS, ARV\" (more columns may follow). Rows are "
               "comma-separated,\n"
               "  with exactly as many fields as the column line names; values may be padded\n"
               "  with blanks; \"-\" is no value; lines end in LF or CR LF. CODE is the 10-digit\n"
               "  250 m grid-square code (JIS X 0410, WGS 84) and ARV the amplification factor,\n"
               "  0 to 6.5535. A bad row (a field too many or too few, a CODE that is no 250 m\n"
               "  code, an ARV that is no number or out of range) is reported on standard error\n"
               "  as FILE:LINE: reason (at most 20 per file are shown) and skipped: nothing is\n"
               "  clamped or guessed, and the build goes on. A later row for the same cell\n"
               "  replaces an earlier one.\n") +
           QCoreApplication::translate(
               "tolvera-mktable",
               "\n"
               "Table:\n"
               "  Every 500 m half-square code from 302200001 to 695400001 whose digits are\n"
               "  valid names a half square in the Tokyo Datum, as the window computes its codes.\n"
               "  The half square is taken back to WGS 84 by inverting the window's own\n"
               "  conversion formula with Newton steps in extended precision (the formula at the\n"
               "  result misses the target by less than 1e-15 degrees), and its record gets\n"
               "  round(ARV x 10000) by the rule:\n"
               "    centre  the 250 m cell that holds the half square's centre (the default)\n"
               "    max     the largest ARV among the 250 m cells that the half square\n"
               "            overlaps: the conservative choice for design\n"
               "    mean    the mean ARV of the cells it overlaps, each weighted by the ground\n"
               "            area of the half square within it\n"
               "  Cells without data take no part: max and mean are those of the cells with\n"
               "  data (at the coast, of the part on land); a half square without any gives 0,\n"
               "  the table's \"no data\". The file has the window's layout: 393,200,001\n"
               "  little-endian unsigned 16-bit records, the record of code N at byte\n"
               "  2 x (N - 302200001). It is written sparse (only blocks with a non-zero record\n"
               "  take disk space) into a temporary file beside TABLE, synced, and renamed over\n"
               "  TABLE only when complete: a failed or interrupted build leaves any existing\n"
               "  table as it was. The rule is recorded with the file (an extended attribute)\n"
               "  for --check.\n") +
           QCoreApplication::translate(
               "tolvera-mktable",
               "\n"
               "  -o TABLE       the table to write. Without it: 500Mesh.dat in the user's data\n"
               "                 folder (~/.local/share/Tolvera, or under $XDG_DATA_HOME), where\n"
               "                 the window and tolvera-lookup look when there is none beside\n"
               "                 their program.\n"
               "  --rule RULE    centre, max or mean (above); centre by default.\n"
               "  --check TABLE  refuses a file that is not a table (not 786,400,002 bytes);\n"
               "                 else prints the rule it was built by (where recorded) and how\n"
               "                 many records are set (non-zero), in total and per primary square\n"
               "                 (4 digits: latitude x 1.5, longitude - 100).\n"
               "  --version      prints the version.\n"
               "\n"
               "A progress line is shown on standard error when it is a terminal. Messages are\n"
               "in Japanese under a Japanese locale (LANG=ja_JP.UTF-8), in English otherwise.\n") +
           QCoreApplication::translate(
               "tolvera-mktable",
               "\n"
               "Exit status:\n"
               "  0  done (the table was written; or --check read a table)\n"
               "  1  the table was written, but some rows were bad and skipped\n"
               "  2  usage error (unknown option, missing or extra argument)\n"
               "  3  the table cannot be written (or, with --check, opened or read, or the file\n"
               "     is not a table); nothing was replaced\n"
               "  4  an input file cannot be read, names no CODE and ARV columns, has a line\n"
               "     longer than 1 MiB or gives no factor at all; nothing was written\n");
}

// Limits only what is printed; the rows beyond it are still counted, for the line that says how
// many were left out.
constexpr int ShownBadRowsPerFile = 20;

// The optional members tell "not given" from any value given. ParseArguments needs that to refuse
// an option given twice and to refuse --rule beside --check even when it names the default.
struct TOptions : THelpOrVersion {
    std::optional<std::string> Check;
    std::optional<std::string> Output;
    std::optional<TableBuild::TRule> Rule;
    std::vector<std::string> Inputs;
};

// Every message starts with the tool's name, as error messages of command-line tools do.
void Report(const QString& message) {
    Print(stderr, QStringLiteral("tolvera-mktable: %1\n").arg(message));
}

// Says what is wrong with the command line; the exit status for it.
int Usage(const QString& message) {
    Report(message);
    Print(stderr,
          QCoreApplication::translate("tolvera-mktable", "Try 'tolvera-mktable --help'.\n"));
    return ExitUsage;
}

// A command line that cannot be run, found while reading it: main says so and ends.
struct TUsageRefusal {
    QString Message;
};

// Throwing lets the lambdas inside ParseArguments end the whole parse; main catches the refusal
// and turns it into the exit status through Usage.
[[noreturn]] void UsageError(const QString& message) {
    throw TUsageRefusal{message};
}

// Works in two passes: the loop takes the arguments one by one, and the rules on combinations are
// checked after it, so the order of options on the command line does not matter. On return without
// --help or --version there is either a table to check and nothing else, or at least one input
// file.
TOptions ParseArguments(int argc, char** argv) {
    TOptions options;
    // Takes the next argument whatever it looks like, so "-o --rule" names a table "--rule". The
    // index comes by reference, so that the loop does not read the value again as an argument of
    // its own.
    auto value = [&](int& i, const std::string& name) -> std::string {
        if (i + 1 >= argc)
            UsageError(QCoreApplication::translate("tolvera-mktable", "%1 needs a value")
                           .arg(PathText(name)));
        return argv[++i];
    };
    auto twice = [](const std::string& name) {
        UsageError(
            QCoreApplication::translate("tolvera-mktable", "%1 given twice").arg(PathText(name)));
    };
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After "--" everything is a file name, which is how a file whose name begins with "-" can
        // be given. An empty argument counts as a file name too.
        if (onlyFiles || arg.empty() || arg[0] != '-') {
            options.Inputs.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (options.TakeHelpOrVersion(arg)) {
            // nothing more to read for them
        } else if (arg == "--check") {
            if (options.Check)
                twice(arg);
            options.Check = value(i, arg);
        } else if (arg == "-o" || arg == "--output") {
            if (options.Output)
                twice(arg);
            options.Output = value(i, arg);
        } else if (arg == "--rule") {
            if (options.Rule)
                twice(arg);
            const std::string name = value(i, arg);
            // Has no value until ParseRule accepts the name; a refusal throws, so the unset rule
            // is not copied into the options.
            TableBuild::TRule rule;
            if (!TableBuild::ParseRule(name, rule))
                UsageError(QCoreApplication::translate("tolvera-mktable",
                                                       "unknown rule %1: give centre, max or mean")
                               .arg(PathText(name)));
            options.Rule = rule;
        } else {
            UsageError(QCoreApplication::translate("tolvera-mktable", "unknown option %1")
                           .arg(PathText(arg)));
        }
    }
    // Help and version need no files, so the checks below are skipped for them. Errors met in the
    // loop come first all the same: an unknown option beside --help is still refused.
    if (options.Help || options.Version)
        return options;
    if (options.Check) {
        if (options.Output || options.Rule || !options.Inputs.empty())
            UsageError(
                QCoreApplication::translate("tolvera-mktable", "--check takes no other arguments"));
    } else if (options.Inputs.empty()) {
        UsageError(QCoreApplication::translate("tolvera-mktable", "no open-data file given"));
    }
    return options;
}

// One line on standard error, rewritten in place, when it is a terminal; otherwise nothing.
class TProgress {
public:
    // Decided once, at construction: when standard error goes to a file or a pipe, Show returns at
    // once and Clear has nothing to clear, so no control codes end up there.
    TProgress() : FShown(::isatty(STDERR_FILENO) == 1) {}

    void Show(const QString& text) {
        if (!FShown)
            return;
        const auto now = std::chrono::steady_clock::now();
        // Redraws at most ten times a second, however often the reader or writer calls. Right
        // after Clear the line is not active, so the next text is drawn without waiting.
        if (FActive && now - FLast < std::chrono::milliseconds(100))
            return;
        FLast = now;
        FActive = true;
        // The carriage return goes back to the start of the line and the escape sequence erases to
        // its end, so a shorter text leaves nothing of a longer one behind.
        Print(stderr, QStringLiteral("\r\033[K") + text);
        // The text has no line end, so a line-buffered stream could hold it back.
        std::fflush(stderr);
    }
    // Clears the line so that a message can be printed.
    void Clear() {
        if (FActive)
            std::fputs("\r\033[K", stderr);
        FActive = false;
    }

private:
    bool FShown;
    bool FActive = false;
    // Read only while FActive is true, that is after Show has set it, so its initial value does
    // not matter.
    std::chrono::steady_clock::time_point FLast;
};

// Serves the percentage of the progress line only. A file that cannot be examined gives 0, like an
// empty one, and reporting the failure is left to ReadOpenData.
long long FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

// The table's place without -o: the user's data folder, made when missing. Empty (with the
// reason reported) when there is none.
std::string DefaultOutput() {
    const QString path = TolveraUnit::UserTablePath();
    if (path.isEmpty()) {
        Report(QCoreApplication::translate(
            "tolvera-mktable",
            "there is no user's data folder to put the table in: give -o TABLE"));
        return {};
    }
    // mkpath makes the missing parents as well and succeeds when the folder is already there.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        Report(QCoreApplication::translate("tolvera-mktable", "cannot make the folder %1")
                   .arg(folder));
        return {};
    }
    Report(QCoreApplication::translate("tolvera-mktable",
                                       "no -o given: the table goes to %1, where the window and "
                                       "tolvera-lookup find it")
               .arg(path));
    return path.toStdString();
}

// Gathers the rows of all the inputs first and calls WriteTable once, after the last of them, so a
// failure while reading ends the build before the table is touched. ExitTable stands for a missing
// place or a failed write, ExitIo for inputs that cannot be read or give no factor, and
// ExitBadRows for a table that was written although rows were skipped.
int Build(const TOptions& options) {
    const TableBuild::TRule rule = options.Rule.value_or(TableBuild::TRule::Centre);
    // Where the table goes, decided first: it must be none of the files the build reads, which is
    // checked before anything is read or written.
    const std::string output = options.Output ? *options.Output : DefaultOutput();
    if (output.empty())
        return ExitTable;
    // Taken after the path is settled, so the default table is guarded against being an input just
    // like one named with -o.
    const ToolCommon::FileIdentity target = ToolCommon::IdentityOf(output);
    for (const std::string& input : options.Inputs) {
        if (ToolCommon::IdentityOf(input) == target)
            return Usage(QCoreApplication::translate("tolvera-mktable",
                                                     "the table %1 would overwrite the input %2")
                             .arg(PathText(output), PathText(input)));
    }
    TProgress progress;
    // One set of values and one set of totals go through every ReadOpenData call, so files for
    // single primary squares add up to one table. The files are read in command-line order, which
    // matters where two of them hold the same cell.
    TableBuild::TCellValues values;
    TableBuild::TReadTotals totals;
    for (const std::string& input : options.Inputs) {
        long long shown = 0;
        auto onBad = [&](const TableBuild::TBadRow& row) {
            // Counts before it tests, so the count also covers rows that are not printed. With 25
            // bad rows in a file, 20 are shown and the line after the reading reports 5 more.
            if (++shown > ShownBadRowsPerFile)
                return;
            // Without this the message would be appended to the progress text on the same terminal
            // line.
            progress.Clear();
            Print(stderr, QStringLiteral("%1:%2: %3\n")
                              .arg(PathText(row.File))
                              .arg(row.Line)
                              .arg(row.Reason));
        };
        const long long size = FileSize(input);
        auto onProgress = [&](long long bytes) {
            // A size of 0 is shown as 100% instead of dividing by zero; otherwise 31,000,000 of
            // 62,000,000 bytes give 50. Multiplying first keeps the whole-number division from
            // giving 0 until the end.
            progress.Show(QCoreApplication::translate("tolvera-mktable", "reading %1: %2%")
                              .arg(PathText(input))
                              .arg(size > 0 ? bytes * 100 / size : 100));
        };
        QString error;
        const bool read = TableBuild::ReadOpenData(input, values, totals, onBad, onProgress, error);
        progress.Clear();
        // Stands before the test of the result, so that the hidden rows are also mentioned for a
        // file whose reading failed part of the way.
        if (shown > ShownBadRowsPerFile)
            Print(stderr,
                  QCoreApplication::translate("tolvera-mktable", "%1: %2 more bad rows not shown\n")
                      .arg(PathText(input))
                      .arg(shown - ShownBadRowsPerFile));
        // The first file that fails ends the build, even if earlier ones were read well: a table
        // from only some of the inputs would lack cells without showing it.
        if (!read) {
            Report(error);
            Report(QCoreApplication::translate("tolvera-mktable", "no table written"));
            return ExitIo;
        }
    }

    if (totals.Stored == 0) {
        // A build would set no record: the table in place, if any, stays as it is.
        Report(QCoreApplication::translate(
                   "tolvera-mktable",
                   "no row gave a factor (%1 rows read, %2 bad, %3 without a value, %4 outside the "
                   "table's area): no table written, %5 is as it was")
                   .arg(totals.Rows)
                   .arg(totals.Bad)
                   .arg(totals.NoValue)
                   .arg(totals.Outside)
                   .arg(PathText(output)));
        return ExitIo;
    }
    TableBuild::TBuildTotals built;
    QString error;
    auto onProgress = [&](int done) {
        progress.Show(
            QCoreApplication::translate("tolvera-mktable", "writing %1: %2/%3 primary squares")
                .arg(PathText(output))
                .arg(done)
                .arg(TableBuild::PrimaryCount));
    };
    // Reached only when every input was read and at least one factor was stored. The totals in
    // built are reported only if this succeeds.
    const bool written = TableBuild::WriteTable(output, values, rule, onProgress, built, error);
    progress.Clear();
    if (!written) {
        Report(error);
        return ExitTable;
    }
    // All nine texts go in with a single arg call, which replaces the markers in one pass, so a
    // percent sign in the path is not taken for a marker. The residual is narrowed to double
    // because QString::number has no long double form; one decimal in exponent form is enough to
    // show its size.
    Report(QCoreApplication::translate(
               "tolvera-mktable",
               "wrote %1 by the rule %2: %3 of %4 half squares set, from %5 rows (%6 bad, %7 "
               "without a value, %8 outside the table's area); largest residual of the inverse "
               "conversion %9 degrees")
               .arg(PathText(output), QString::fromLatin1(TableBuild::RuleName(rule)),
                    QString::number(built.Set), QString::number(built.Squares),
                    QString::number(totals.Rows), QString::number(totals.Bad),
                    QString::number(totals.NoValue), QString::number(totals.Outside),
                    QString::number(static_cast<double>(built.MaxResidual), 'e', 1)));
    // Only bad rows change the status. Rows without a value or outside the table's area are
    // counted separately and still end in ExitOk.
    return totals.Bad > 0 ? ExitBadRows : ExitOk;
}

// Collects everything before it prints: the size is judged, then the recorded rule and the
// coverage are read, and only then does the report go to standard output. A refused or unreadable
// table therefore leaves no partial report there, just a message on standard error and ExitTable.
// The results are declared outside the try block because the file is closed at its end.
int Check(const std::string& path) {
    TableBuild::TCoverage coverage;
    QString error;
    std::optional<TableBuild::TRule> rule;
    try {
        const TolveraUnit::TTableFile file(PathText(path)); // locked like the window's lookup
        // The open file's own size and first bytes: nothing else of it is read when it is no table.
        unsigned char head[4096];
        const int got = file.ReadAt(0, head, sizeof head);
        // The view gets the number of bytes read as its length: a short file fills only part of
        // the buffer, and a table is mostly zero bytes, at the first of which a plain C string
        // would end.
        const Mesh::TableVerdict verdict =
            Mesh::JudgeTable(file.Size(), std::string_view(reinterpret_cast<const char*>(head),
                                                           static_cast<std::size_t>(got)));
        if (!verdict.Full) {
            Report(QCoreApplication::translate(
                       "tolvera-mktable",
                       "%1: %2 (a table is built from the open-data files with: tolvera-mktable "
                       "-o TABLE FILE...)")
                       .arg(file.FullPath(), verdict.Reason));
            return ExitTable;
        }
        // Read through the open handle, not the path, so the rule belongs to the very file that
        // was judged, even if another is renamed over the path meanwhile. No recorded rule is not
        // an error; the report says so.
        rule = TableBuild::StampedRule(file.Handle());
        if (!TableBuild::ReadCoverage(file, coverage, error)) {
            Report(error);
            return ExitTable;
        }
    } catch (const Exception& fault) {
        // An Exception thrown in the block ends like the failures reported through error: one
        // message and ExitTable.
        Report(fault.Message());
        return ExitTable;
    }
    // Translates a text passed in a variable, which Qt's extraction tool cannot see. The callers
    // therefore mark their literals with QT_TRANSLATE_NOOP, and its context has to be the same as
    // the one used here or the translation is not found.
    const auto text = [](const char* source) {
        return QCoreApplication::translate("tolvera-mktable", source);
    };
    Print(stdout,
          text(QT_TRANSLATE_NOOP("tolvera-mktable", "size        %1 bytes\n")).arg(coverage.Size));
    Print(stdout,
          rule ? text(QT_TRANSLATE_NOOP("tolvera-mktable", "rule        %1: %2\n"))
                     .arg(QString::fromLatin1(TableBuild::RuleName(*rule)),
                          TableBuild::RuleDescription(*rule))
               : text(QT_TRANSLATE_NOOP("tolvera-mktable",
                                        "rule        not recorded (built elsewhere, or copied "
                                        "without its extended attributes)\n")));
    Print(stdout, text(QT_TRANSLATE_NOOP("tolvera-mktable", "records set %1\n")).arg(coverage.Set));
    // The table has a record for every number in its range, including numbers that name no square:
    // 302200005 has one, at byte 8, although the last digit of a code ends at 4. The line appears
    // only when such records are set.
    if (coverage.SetElsewhere > 0)
        Print(stdout, text(QT_TRANSLATE_NOOP("tolvera-mktable",
                                             "set at numbers that are no square's code %1\n"))
                          .arg(coverage.SetElsewhere));
    Print(stdout, text(QT_TRANSLATE_NOOP("tolvera-mktable", "primary  set\n")));
    // Each key is the four digits of a primary square: 5339 begins at latitude 53 / 1.5, about
    // 35.33 degrees, and longitude 139.
    for (const auto& [primary, set] : coverage.PerPrimary)
        std::printf("%04d     %lld\n", primary, set);
    return ExitOk;
}

} // namespace

int main(int argc, char** argv) {
    // For the translators and the C library's messages; no event loop.
    QCoreApplication application(argc, argv);
    // Has to come before the arguments are read, since usage errors and the help text are
    // translated at the moment they are built.
    ToolText::UseMessageLanguage();
    TOptions options;
    try {
        options = ParseArguments(argc, argv);
    } catch (const TUsageRefusal& refusal) {
        return Usage(refusal.Message);
    }
    // Answered before anything is opened or written. HelpText is an argument of the call, so the
    // text is put together on every run, whether or not it is asked for.
    if (ToolCommon::AnswerHelpOrVersion(options, "tolvera-mktable", HelpText()))
        return ExitOk;
    // Both can rely on what ParseArguments has checked: Check runs without inputs, output or rule,
    // and Build has at least one input.
    return options.Check ? Check(*options.Check) : Build(options);
}
