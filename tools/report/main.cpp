// tolvera-report: the site report as PDF, headless. The command line only: report/ReportRun
// gathers the values (the remote batch's), report/ lays the pages out and prints them.

#include "hazard/ServiceSettings.h"
#include "mesh/MeshTable.h"
#include "mesh/TableCheck.h"
#include "mesh/TableLocation.h"
#include "report/ReportRun.h"
#include "report/TableIdentity.h"
#include "rtl/ToolLanguage.h"
#include "tools/common/ExitStatus.h"
#include "tools/common/FileIdentity.h"
#include "tools/common/HelpOrVersion.h"

#include <QDateTime>
#include <QGuiApplication>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

using namespace ToolCommon;

namespace {

// Pages written, but values of the service are missing: not answered, or not asked (--offline).
constexpr int ExitMissing = 5;

const char* const HelpText =
    "Usage: tolvera-report --csv LIST -o OUT.pdf [options]\n"
    "       tolvera-report LAT LON -o OUT.pdf [options]\n"
    "\n"
    "Writes the site report as PDF: for a list, summary pages (a table of every site's main\n"
    "numbers) and then an A4 page per site; for one position, its page. Each page holds the\n"
    "position as entered and as used (WGS 84 and Tokyo Datum), the half-mesh code, the table's\n"
    "factor with the table's name, size, date and rule, the hazard service's factors (V1, V2),\n"
    "the 2020 model's ARV, AVS30 and landform, the 2024 probabilities, the 2024 hazard curves\n"
    "over 30 and 50 years (average case, every source) as a plot, the sources and what the\n"
    "numbers mean, and maps at about 1:25,000 and 1:2,500 (the summary: a map of all sites)\n"
    "from the map page's tiles (the setting map/tileUrl), kept in the user's cache folder.\n"
    "Runs without a screen.\n"
    "\n"
    "Options:\n"
    "  --csv LIST        a site list, as tolvera-lookup reads it\n"
    "  -o OUT.pdf        the PDF to write\n"
    "  --table PATH      the table (default: the first of the usual places that holds one)\n"
    "  --service URL     the hazard service (default: the setting the window uses)\n"
    "  --offline         ask nothing; the pages say which values are missing, and the maps\n"
    "                    use only tiles in the cache\n"
    "  --only summary    the summary pages only; --only pages: the site pages only\n"
    "  --help, --version\n"
    "\n"
    "Exit status:\n"
    "  0  the report is written, with every value\n"
    "  1  the report is written, but some sites have no half-mesh code (their pages say why)\n"
    "  2  the command line is wrong\n"
    "  3  the table cannot be opened or is no whole table\n"
    "  4  the list cannot be read, or the PDF not written\n"
    "  5  the report is written, but values or hazard curves of the service, or map tiles, are\n"
    "     missing: not answered (the pages say why) or not asked (--offline)\n";

struct Options : THelpOrVersion {
    std::optional<std::string> Csv, Output, Table, Service;
    std::vector<std::string> Positionals;
    bool Offline = false;
    bool Summary = true, SitePages = true;
};

void Say(const QString& text) {
    std::fprintf(stderr, "tolvera-report: %s\n", qPrintable(text));
}

int Usage(const QString& text) {
    Say(text);
    Say(QCoreApplication::translate("tolvera-report", "Try 'tolvera-report --help'."));
    return ExitUsage;
}

QString PathText(const std::string& path) {
    return QString::fromLocal8Bit(path.c_str());
}

// The options; an empty optional and a message in `problem` when the command line is wrong.
std::optional<Options> ParseArguments(int argc, char** argv, QString& problem) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options.TakeHelpOrVersion(arg))
            continue;
        std::optional<std::string>* target = arg == "--csv"       ? &options.Csv
                                             : arg == "-o"        ? &options.Output
                                             : arg == "--table"   ? &options.Table
                                             : arg == "--service" ? &options.Service
                                                                  : nullptr;
        if (target || arg == "--only") {
            if (i + 1 >= argc) {
                problem = QCoreApplication::translate("tolvera-report", "%1 needs a value")
                              .arg(QString::fromStdString(arg));
                return std::nullopt;
            }
            const std::string value = argv[++i];
            if (!target) {
                if (value != "summary" && value != "pages") {
                    problem = QCoreApplication::translate("tolvera-report",
                                                          "--only takes summary or pages");
                    return std::nullopt;
                }
                options.Summary = value == "summary";
                options.SitePages = value == "pages";
                continue;
            }
            if (*target) {
                problem = QCoreApplication::translate("tolvera-report", "%1 given twice")
                              .arg(QString::fromStdString(arg));
                return std::nullopt;
            }
            *target = value;
        } else if (arg == "--offline") {
            options.Offline = true;
        } else if (arg.size() > 1 && arg[0] == '-' &&
                   !std::isdigit(static_cast<unsigned char>(arg[1])) && arg[1] != '.') {
            problem = QCoreApplication::translate("tolvera-report", "unknown option %1")
                          .arg(QString::fromStdString(arg));
            return std::nullopt;
        } else {
            options.Positionals.push_back(arg);
        }
    }
    if (options.Help || options.Version)
        return options;
    if (options.Csv ? !options.Positionals.empty() : options.Positionals.size() != 2)
        problem =
            QCoreApplication::translate("tolvera-report", "give either --csv LIST or LAT LON");
    else if (!options.Output)
        problem = QCoreApplication::translate("tolvera-report", "-o OUT.pdf is needed");
    else if (options.Offline && options.Service)
        problem = QCoreApplication::translate("tolvera-report",
                                              "--offline asks no service; leave out --service");
    if (!problem.isEmpty())
        return std::nullopt;
    return options;
}

// The table named, or the first of the usual places that holds one, or none. False when a
// table that is to be used cannot be opened or is no whole table.
bool OpenTable(const Options& options, std::unique_ptr<TolveraUnit::TMeshTable>& table) {
    const QString path = options.Table
                             ? PathText(*options.Table)
                             : TolveraUnit::FindTable(QCoreApplication::applicationDirPath());
    if (path.isEmpty()) {
        Say(QCoreApplication::translate("tolvera-report",
                                        "no table found; the pages carry no table factor"));
        return true;
    }
    try {
        table = std::make_unique<TolveraUnit::TMeshTable>(path);
    } catch (const Exception& fault) {
        Say(fault.Message());
        return false;
    }
    const Mesh::TableVerdict verdict = Mesh::CheckTable(table->FullPath());
    if (!verdict.Full) {
        Say(QStringLiteral("%1: %2").arg(table->FullPath(), verdict.Reason));
        table.reset();
        return false;
    }
    return true;
}

// How the run's end reads on the command line; nothing when the pages can be written.
std::optional<int> Failure(const Report::TReportOutcome& outcome, const QString& input) {
    switch (outcome.End) {
    case Report::TRunEnd::Gathered:
    case Report::TRunEnd::Written:
        return std::nullopt;
    case Report::TRunEnd::Unreadable:
    case Report::TRunEnd::NotWritten:
        Say(outcome.Message);
        return ExitIo;
    case Report::TRunEnd::BatchFailed:
        break;
    }
    if (outcome.Batch.End == Sites::BatchEnd::ColumnsUnfit)
        return Usage(outcome.Message);
    Say(QStringLiteral("%1: %2").arg(input, outcome.Message));
    return ExitIo;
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
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    ToolText::UseMessageLanguage();

    QString problem;
    const std::optional<Options> parsed = ParseArguments(argc, argv, problem);
    if (!parsed)
        return Usage(problem);
    const Options& options = *parsed;
    if (AnswerHelpOrVersion(options, "tolvera-report",
                            QCoreApplication::translate("tolvera-report", HelpText)))
        return ExitOk;
    if (options.Csv && IdentityOf(*options.Output) == IdentityOf(*options.Csv))
        return Usage(QCoreApplication::translate("tolvera-report", "-o names the list itself"));

    std::unique_ptr<TolveraUnit::TMeshTable> table;
    if (!OpenTable(options, table))
        return ExitTable;
    if (table && IdentityOf(*options.Output) == IdentityOf(table->FullPath().toStdString()))
        return Usage(QCoreApplication::translate("tolvera-report", "-o names the table itself"));

    Report::TReportRun run;
    if (options.Csv) {
        run.Source.ListPath = PathText(*options.Csv);
    } else {
        run.Source.Latitude = options.Positionals[0];
        run.Source.Longitude = options.Positionals[1];
    }
    run.Table = table.get();
    run.Offline = options.Offline;
    run.Context.ProgramVersion = QStringLiteral(TOLVERA_VERSION);
    run.Context.Retrieved =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    run.Context.Summary = options.Csv && options.Summary;
    run.Context.SitePages = !options.Csv || options.SitePages;
    run.Context.Table = Report::IdentifyTable(table ? table->FullPath() : QString());
    if (!options.Offline) {
        if (options.Service) {
            run.ServiceUrl = *options.Service;
        } else {
            const Hazard::ServiceAddress service = Hazard::ReadServiceAddress();
            if (!service.Problem.isEmpty())
                Say(service.Problem);
            run.ServiceUrl = service.Url.toStdString();
        }
    }
    run.Notice = [](const QString& notice) { Say(notice); };

    const QString inputName = options.Csv ? PathText(*options.Csv) : QStringLiteral("LAT LON");
    const Report::TReportOutcome outcome = Report::MakeReport(run, PathText(*options.Output));
    if (const std::optional<int> status = Failure(outcome, inputName))
        return *status;
    if (!outcome.Message.isEmpty())
        Say(outcome.Message); // the table was cut: those sites' pages say so
    if (outcome.Batch.Failed > 0)
        return ExitBadRows;
    if (outcome.ValuesMissing())
        return ExitMissing;
    return ExitOk;
}
