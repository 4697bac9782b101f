// tolvera-report: the site report as PDF, headless. The values are the remote batch's (the same
// list gives the same values as tolvera-lookup --remote --versions 1,2,4 --fields
// arv,avs,jcode,jname --hazard Y2024 --curve FILE), laid out and printed by report/.

#include "hazard/HazardCurve.h"
#include "hazard/ServiceSettings.h"
#include "mesh/MeshTable.h"
#include "mesh/TableCheck.h"
#include "mesh/TableLocation.h"
#include "report/BatchRecords.h"
#include "report/PdfPrinter.h"
#include "report/ReportPage.h"
#include "report/SiteMaps.h"
#include "report/TableIdentity.h"
#include "rtl/SysUtils.h"
#include "rtl/ToolLanguage.h"
#include "sites/LocalBatch.h"
#include "sites/RemoteBatch.h"
#include "tools/common/ExitStatus.h"
#include "tools/common/FileIdentity.h"
#include "tools/common/HelpOrVersion.h"

#include <QDateTime>
#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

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

// The list to read: the file named, or a list of one row for LAT LON (the batch then reads the
// position as it reads any list's, and says what is wrong with it the same way).
int OpenList(const Options& options) {
    if (options.Csv) {
        const int fd = ::open(options.Csv->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            Say(QCoreApplication::translate("tolvera-report", "cannot read %1: %2")
                    .arg(PathText(*options.Csv), QString::fromLocal8Bit(std::strerror(errno))));
        return fd;
    }
    const int fd = ::memfd_create("tolvera-report-site", MFD_CLOEXEC);
    const std::string list =
        "緯度,経度\n" + options.Positionals[0] + "," + options.Positionals[1] + "\n";
    if (fd < 0 || ::write(fd, list.data(), list.size()) != static_cast<ssize_t>(list.size()) ||
        ::lseek(fd, 0, SEEK_SET) != 0) {
        Say(QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

bool ReadWhole(int fd, std::string& text) {
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// How the batch's end reads on the command line; nothing when the pages can be written.
std::optional<int> Failure(const Sites::BatchOutcome& outcome, const QString& input) {
    switch (outcome.End) {
    case Sites::BatchEnd::Done:
    case Sites::BatchEnd::TableCut:
    case Sites::BatchEnd::NothingFound:
        return std::nullopt;
    case Sites::BatchEnd::ColumnsUnfit:
        return Usage(outcome.Message);
    default:
        Say(QStringLiteral("%1: %2").arg(input, outcome.Message));
        return ExitIo;
    }
}

// The legend's name of a curve: "今後30年（T30）" for the period "T30".
QString CurveLabel(const Hazard::CurveRequest& curve) {
    const QString period = QString::fromStdString(curve.Period);
    return period.startsWith(QLatin1Char('T'))
               ? QStringLiteral("今後%1年（%2）").arg(period.mid(1), period)
               : period;
}

// A curve as the batch gives it (the mesh code, then each point's intensity and probability
// as the service wrote them, plain decimals), or the reason there is none.
Report::TPlotCurve PlotCurve(const Hazard::CurveRequest& curve,
                             const std::vector<std::string>& texts, const QString& error) {
    Report::TPlotCurve plot;
    plot.Label = CurveLabel(curve);
    if (texts.size() < 3 || texts.size() % 2 == 0) {
        plot.Error = error.isEmpty() ? QStringLiteral("点がありません") : error;
        return plot;
    }
    for (std::size_t i = 1; i + 1 < texts.size(); i += 2)
        plot.Points.push_back({QString::fromStdString(texts[i]).toDouble(),
                               QString::fromStdString(texts[i + 1]).toDouble()});
    return plot;
}

// Each site's curves from those gathered by data row; a site whose row was not asked (no
// position to ask for, or --offline) gets each default curve with the reason.
std::size_t AttachCurves(std::vector<Report::TSiteRecord>& sites,
                         std::map<std::size_t, std::vector<Report::TPlotCurve>>& curves,
                         bool offline) {
    std::size_t missing = 0;
    for (Report::TSiteRecord& site : sites) {
        const auto found = curves.find(site.Row);
        if (found != curves.end()) {
            site.Curves = std::move(found->second);
        } else {
            for (const Hazard::CurveRequest& curve : Hazard::DefaultCurveRequests()) {
                Report::TPlotCurve plot;
                plot.Label = CurveLabel(curve);
                plot.Error = offline ? QStringLiteral("未取得（オフライン）")
                                     : QStringLiteral("問い合わせていません（位置がありません）");
                site.Curves.push_back(std::move(plot));
            }
            continue;
        }
        for (const Report::TPlotCurve& curve : site.Curves)
            missing += !curve.Error.isEmpty();
    }
    return missing;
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

    const int input = OpenList(options);
    if (input < 0)
        return ExitIo;
    const int output = ::memfd_create("tolvera-report-values", MFD_CLOEXEC);
    if (output < 0) {
        ::close(input);
        Say(QString::fromLocal8Bit(std::strerror(errno)));
        return ExitIo;
    }
    const Sites::OutputOpener opener = [output](std::string&) { return output; };
    Sites::BatchOptions batch;
    batch.Output.TextEncoding = Sites::Encoding::Utf8;

    Report::TReportContext context;
    context.Offline = options.Offline;
    context.ProgramVersion = QStringLiteral(TOLVERA_VERSION);
    context.Retrieved = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    context.Summary = options.Csv && options.Summary;
    context.SitePages = !options.Csv || options.SitePages;
    context.Table = Report::IdentifyTable(table ? table->FullPath() : QString());

    Sites::BatchOutcome outcome;
    std::size_t unanswered = 0;
    // Filled from the batch's writing thread, read once the batch is over.
    std::map<std::size_t, std::vector<Report::TPlotCurve>> curves;
    if (options.Offline) {
        outcome = Sites::RunLocalBatch(input, opener, table.get(), batch);
    } else {
        Sites::RemoteSettings settings;
        settings.Asked = {{1, 2, 4},
                          {Sites::ModelField::Arv, Sites::ModelField::Avs, Sites::ModelField::Jcode,
                           Sites::ModelField::Jname},
                          Sites::HazardModel::Y2024,
                          {},
                          {}};
        if (options.Service) {
            settings.BaseUrl = *options.Service;
        } else {
            const Hazard::ServiceAddress service = Hazard::ReadServiceAddress();
            if (!service.Problem.isEmpty())
                Say(service.Problem);
            settings.BaseUrl = service.Url.toStdString();
        }
        context.ServiceUrl = QString::fromStdString(settings.BaseUrl);
        settings.Notice = [](const QString& notice) { Say(notice); };
        settings.Asked.Curves = Hazard::DefaultCurveRequests();
        settings.Curve = [&curves](std::size_t row, const Hazard::CurveRequest& curve,
                                   const std::vector<std::string>& texts, const QString& error) {
            curves[row].push_back(PlotCurve(curve, texts, error));
        };
        const Sites::RemoteOutcome remote =
            Sites::RunRemoteBatch(input, -1, opener, table.get(), batch, settings);
        outcome = remote;
        unanswered = remote.Unanswered;
    }
    ::close(input);
    const QString inputName = options.Csv ? PathText(*options.Csv) : QStringLiteral("LAT LON");
    std::string values;
    const bool read = ReadWhole(output, values);
    ::close(output);
    if (const std::optional<int> status = Failure(outcome, inputName))
        return *status;
    if (!read) {
        Say(QString::fromLocal8Bit(std::strerror(errno)));
        return ExitIo;
    }
    if (outcome.End == Sites::BatchEnd::TableCut)
        Say(outcome.Message);

    std::vector<Report::TSiteRecord> sites =
        Report::ReadBatchOutput(values, outcome.Written.Delimiter);
    const std::size_t missingCurves = AttachCurves(sites, curves, options.Offline);
    const Report::TMapSource source = Report::MapSourceFromSettings();
    for (const QString& problem : source.Problems)
        Say(problem);
    Report::TTileSettings tileSettings;
    tileSettings.CacheFolder = Report::DefaultTileCacheFolder();
    tileSettings.Offline = options.Offline;
    tileSettings.UserAgent = "Tolvera/" TOLVERA_VERSION " (site report)";
    Report::TTileStore tiles(tileSettings);
    Report::TReportMaps maps = Report::MakeReportMaps(sites, source, tiles, options.Offline,
                                                      context.Summary, context.SitePages);
    context.SummaryMap = std::move(maps.Summary);
    if (!tiles.StopReason().isEmpty())
        Say(tiles.StopReason());
    QString error;
    if (!Report::PrintToPdf(Report::ReportHtml(sites, context), PathText(*options.Output), error)) {
        Say(error);
        return ExitIo;
    }
    if (outcome.Failed > 0)
        return ExitBadRows;
    if (options.Offline || unanswered > 0 || missingCurves > 0 || maps.Incomplete > 0 ||
        outcome.End == Sites::BatchEnd::NothingFound)
        return ExitMissing;
    return ExitOk;
}
