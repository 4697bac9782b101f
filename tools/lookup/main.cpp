// tolvera-lookup: the half-mesh code and the local table's factor from the command line, one
// position or a whole CSV file, computed by the same code as the window.

#include "hazard/ServiceSettings.h"
#include "mesh/MeshTable.h"
#include "rtl/SysUtils.h"
#include "tools/lookup/CsvBatch.h"
#include "tools/lookup/CsvText.h"
#include "tools/lookup/LookupRow.h"
#include "tools/lookup/RemoteBatch.h"
#include "tools/lookup/RemoteQuery.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum TExit {
    ExitOk = 0,
    ExitLineErrors = 1,
    ExitUsage = 2,
    ExitTable = 3,
    ExitIo = 4,
    ExitUnanswered = 5,
};

const char HelpText[] = R"(Usage:
  tolvera-lookup LATITUDE LONGITUDE [--table PATH]
  tolvera-lookup --csv FILE [--table PATH] [-o OUT]
  tolvera-lookup --csv FILE --remote [--versions 1,2,3,4] [--service URL] [--gap MS]
                 [--jobs N] [--resume OUT] [--tries N] [--backoff MS] [--table PATH] [-o OUT]
  tolvera-lookup --help

Looks up the 500 m half-mesh code (JIS X 0410) of a position given in WGS 84 decimal degrees,
after its conversion to the Tokyo Datum, and the ground amplification factor that the local
table 500Mesh.dat holds for that code. The numbers come from the same code as the Tolvera window
and agree with it digit for digit.

One position:
  tolvera-lookup 35.6895 139.6917
prints
  tokyo_lat  35.6862755
  tokyo_lon  139.694901
  mesh_code  533945252
  factor     1.2345        (only when a table is used; empty when it holds no record
                            for the code)
Negative numbers are positions, not options: tolvera-lookup -33.9 151.2

Many positions:
  --csv FILE   reads FILE ("-" for standard input): one "latitude,longitude" per line, LF or
               CR LF line ends, fields may be in double quotes. A first line in which no field is
               a number is taken as a header; empty lines are skipped.
  -o OUT       writes the result to OUT instead of standard output.
The result is CSV with the columns
  latitude,longitude,tokyo_lat,tokyo_lon,mesh_code,factor,error
(the first two as given, or named as in the input's header). A line that cannot be looked up
keeps its place, with the message the window would show in the error column, and the batch goes
on. The table is opened once and held for the whole run.

Factors from the hazard service (--remote, with --csv):
  Adds one column per model version, jshis_v1 ... jshis_v4, before the error column, with the
  factor the service gives for the position (WGS 84, as read), asked and read exactly as the
  window's 取得 button does. Versions 1 and 2 are the window's; the service also answers 3 and 4
  (its 2014 and 2020 models). A position outside latitude 20..46, longitude 122..154 is not
  asked; a position the service does not know (over the sea: 404) gets an empty value.
  --versions LIST  comma-separated versions to ask, from 1 to 4 (default 1,2).
  --service URL    the service's base address; default: the window's setting (service/baseUrl
                   in ~/.config/Tolvera/Tolvera.conf, else https://www.j-shis.bosai.go.jp).
  --gap MS         the least time between the starts of two requests (default 100; 0 to 60000).
  --jobs N         connections used at once, 1 to 4 (default 1); the gap holds over all of them.
  --tries N        tries per value on 503, time-outs and failed connections (default 4, 1 to 10).
  --backoff MS     wait before the second try, doubled before each further one (default 500).
  --resume OUT     takes over the lines of OUT, the output of an earlier run that was stopped
                   or had failures: a line with the same position texts at the same place whose
                   values are all in is copied, not asked again. The completed result replaces
                   OUT (written beside it, then renamed) unless -o names another file. A missing
                   OUT is no error: everything is asked.
  The output keeps the input's order; finished lines are written as they come. A value the
  service did not give (after the tries, or any status other than 404 and 503) leaves the value
  empty and names the column in the error column ("jshis_v2: ..."); --resume asks it again.
  Ctrl-C (or SIGTERM) starts no further request: the lines not asked yet are written as
  "not asked" and the output is complete and resumable.
  On a terminal, standard error shows a progress line: lines done/total, lines per second and
  the time left. Nothing is shown when standard error is not a terminal.
  Example:
    tolvera-lookup --csv sites.csv --remote --versions 1,2,3,4 -o sites-out.csv
    tolvera-lookup --csv sites.csv --remote --versions 1,2,3,4 --resume sites-out.csv

Numbers:
  Input and output use "." as the decimal separator whatever the locale, because these are file
  formats, not typed text. The grammar is the window's: optional blanks, sign, digits with at most
  one ".", optional exponent (1.5e1), optional blanks. Tokyo Datum values are float32 values
  printed with nine significant digits; the factor has four decimals.

Table:
  --table PATH  the table file. Without it, 500Mesh.dat beside this program is used when it
                exists; otherwise no factor is looked up. The table is opened read-only and
                locked against other lookups (the window included) while it is in use.

Exit status:
  0  done; every position was looked up
  1  done, but some positions had errors (see the error column or standard error)
  2  usage error (unknown option, missing or extra argument)
  3  the table cannot be opened (missing, unreadable, or in use by another lookup)
  4  the input cannot be read or the output cannot be written
  5  done, but the service did not give some values (run again with --resume)
)";

[[noreturn]] void UsageError(const std::string& message);

struct TOptions {
    bool Help = false;
    std::optional<std::string> Csv;
    std::optional<std::string> Table;
    std::optional<std::string> Output;
    std::vector<std::string> Positionals;
    bool Remote = false;
    std::vector<int> Versions{1, 2};
    std::optional<std::string> Service;
    std::optional<std::string> Resume;
    int GapMs = 100;
    int Jobs = 1;
    int Tries = 4;
    int BackoffMs = 500;
    bool RemoteOptionSeen = false;
};

// A whole number from `low` to `high`, or a usage error naming the option.
int Bounded(const std::string& text, const char* name, int low, int high) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < low ||
        value > high)
        UsageError(std::string(name) + " must be a whole number from " + std::to_string(low) +
                   " to " + std::to_string(high));
    return value;
}

std::vector<int> ParseVersions(const std::string& text) {
    std::vector<int> versions;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma - start);
        int version = 0;
        const auto result = std::from_chars(part.data(), part.data() + part.size(), version);
        if (part.empty() || result.ec != std::errc() || result.ptr != part.data() + part.size() ||
            !Lookup::IsServiceVersion(version))
            UsageError("--versions takes versions from 1 to " +
                       std::to_string(Lookup::MaxServiceVersion) + " separated by commas");
        if (std::find(versions.begin(), versions.end(), version) != versions.end())
            UsageError("--versions names version " + part + " twice");
        versions.push_back(version);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    std::sort(versions.begin(), versions.end());
    return versions;
}

bool LooksLikeNumber(const char* arg) {
    return arg[0] == '-' && (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.');
}

[[noreturn]] void UsageError(const std::string& message) {
    std::fprintf(stderr, "tolvera-lookup: %s\nTry 'tolvera-lookup --help'.\n", message.c_str());
    std::exit(ExitUsage);
}

TOptions ParseArguments(int argc, char** argv) {
    TOptions options;
    auto value = [&](int& i, const char* name) -> std::string {
        if (i + 1 >= argc)
            UsageError(std::string(name) + " needs a value");
        return argv[++i];
    };
    bool onlyPositionals = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyPositionals || arg.empty() || arg[0] != '-' || LooksLikeNumber(argv[i])) {
            options.Positionals.push_back(arg);
        } else if (arg == "--") {
            onlyPositionals = true;
        } else if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--csv") {
            if (options.Csv)
                UsageError("--csv given twice");
            options.Csv = value(i, "--csv");
        } else if (arg == "--table") {
            if (options.Table)
                UsageError("--table given twice");
            options.Table = value(i, "--table");
        } else if (arg == "-o" || arg == "--output") {
            if (options.Output)
                UsageError("-o given twice");
            options.Output = value(i, "-o");
        } else if (arg == "--remote") {
            options.Remote = true;
        } else if (arg == "--versions") {
            options.Versions = ParseVersions(value(i, "--versions"));
            options.RemoteOptionSeen = true;
        } else if (arg == "--service") {
            options.Service = value(i, "--service");
            options.RemoteOptionSeen = true;
        } else if (arg == "--resume") {
            options.Resume = value(i, "--resume");
            options.RemoteOptionSeen = true;
        } else if (arg == "--gap") {
            options.GapMs = Bounded(value(i, "--gap"), "--gap", 0, 60000);
            options.RemoteOptionSeen = true;
        } else if (arg == "--jobs") {
            options.Jobs = Bounded(value(i, "--jobs"), "--jobs", 1, 4);
            options.RemoteOptionSeen = true;
        } else if (arg == "--tries") {
            options.Tries = Bounded(value(i, "--tries"), "--tries", 1, 10);
            options.RemoteOptionSeen = true;
        } else if (arg == "--backoff") {
            options.BackoffMs = Bounded(value(i, "--backoff"), "--backoff", 0, 60000);
            options.RemoteOptionSeen = true;
        } else {
            UsageError("unknown option " + arg);
        }
    }
    if (options.Help)
        return options;
    if (options.RemoteOptionSeen && !options.Remote)
        UsageError("--versions, --service, --gap, --jobs, --tries, --backoff and --resume are for "
                   "--remote");
    if (options.Remote && !options.Csv)
        UsageError("--remote is for --csv");
    if (options.Csv) {
        if (!options.Positionals.empty())
            UsageError("--csv takes no positions on the command line");
    } else {
        if (options.Output)
            UsageError("-o is for --csv");
        if (options.Positionals.size() != 2)
            UsageError(options.Positionals.size() < 2 ? "a latitude and a longitude are needed"
                                                      : "too many arguments");
    }
    return options;
}

// The table named, or the one beside the program when it exists, or none. False when a table
// that is to be used cannot be opened.
bool OpenTable(const TOptions& options, std::unique_ptr<TolveraUnit::TMeshTable>& table) {
    QString path;
    if (options.Table) {
        path = QString::fromLocal8Bit(options.Table->c_str());
    } else {
        path = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
               QLatin1String(TolveraUnit::TableFileName);
        if (!QFileInfo::exists(path))
            return true;
    }
    try {
        table = std::make_unique<TolveraUnit::TMeshTable>(path);
        return true;
    } catch (const Exception& fault) {
        std::fprintf(stderr, "tolvera-lookup: %s\n", fault.Message().toUtf8().constData());
        return false;
    }
}

int LookUpOne(const TOptions& options, TolveraUnit::TMeshTable* table) {
    Lookup::TRow row;
    row.LatText = options.Positionals[0];
    row.LonText = options.Positionals[1];
    Lookup::TLookup(table).Run(&row, 1);
    auto number = [](float v) {
        char text[32];
        return std::string(text, Lookup::NumberText(v, text));
    };
    if (row.Read) {
        std::printf("tokyo_lat  %s\n", number(row.Tokyo.Lat).c_str());
        std::printf("tokyo_lon  %s\n", number(row.Tokyo.Lon).c_str());
    }
    if (row.HasCode)
        std::printf("mesh_code  %.*s\n", static_cast<int>(sizeof row.Code), row.Code);
    if (table && row.HasCode) {
        if (row.HasFactor)
            std::printf("factor     %.*s\n", row.FactorLength, row.Factor);
        else
            std::printf("factor\n");
    }
    if (std::fflush(stdout) != 0)
        return ExitIo;
    if (!row.Error.empty()) {
        std::fprintf(stderr, "tolvera-lookup: %s\n", row.Error.c_str());
        return ExitLineErrors;
    }
    return ExitOk;
}

int LookUpCsv(const TOptions& options, TolveraUnit::TMeshTable* table) {
    int input = STDIN_FILENO;
    if (*options.Csv != "-") {
        input = ::open(options.Csv->c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) {
            std::fprintf(stderr, "tolvera-lookup: cannot read %s: %s\n", options.Csv->c_str(),
                         std::strerror(errno));
            return ExitIo;
        }
    }
    int output = STDOUT_FILENO;
    if (options.Output) {
        struct stat in {};
        struct stat out {};
        if (::fstat(input, &in) == 0 && ::stat(options.Output->c_str(), &out) == 0 &&
            in.st_dev == out.st_dev && in.st_ino == out.st_ino && S_ISREG(in.st_mode)) {
            UsageError("the output would overwrite the input");
        }
        output = ::open(options.Output->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (output < 0) {
            std::fprintf(stderr, "tolvera-lookup: cannot write %s: %s\n", options.Output->c_str(),
                         std::strerror(errno));
            return ExitIo;
        }
    }
    const Lookup::TBatchOutcome outcome = Lookup::RunCsvBatch(input, output, table);
    if (output != STDOUT_FILENO && ::close(output) != 0 && !outcome.WriteFailed) {
        std::fprintf(stderr, "tolvera-lookup: cannot write %s: %s\n", options.Output->c_str(),
                     std::strerror(errno));
        return ExitIo;
    }
    if (outcome.ReadFailed || outcome.WriteFailed) {
        std::fprintf(stderr, "tolvera-lookup: cannot %s: %s\n",
                     outcome.ReadFailed ? "read the input" : "write the output",
                     outcome.SystemError.c_str());
        return ExitIo;
    }
    if (outcome.Errors > 0) {
        std::fprintf(stderr, "tolvera-lookup: %zu of %zu lines had errors\n", outcome.Errors,
                     outcome.Rows);
        return ExitLineErrors;
    }
    return ExitOk;
}

std::atomic<bool> StopRequested{false};

extern "C" void OnStopSignal(int) {
    StopRequested.store(true);
}

// The whole content of a descriptor; false with the system's description on failure.
bool ReadAll(int fd, std::string& content, std::string& error) {
    char buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0)
            return true;
        content.append(buffer, static_cast<std::size_t>(n));
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int LookUpRemote(const TOptions& options, TolveraUnit::TMeshTable* table) {
    std::string input;
    std::string error;
    {
        int fd = STDIN_FILENO;
        if (*options.Csv != "-") {
            fd = ::open(options.Csv->c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                std::fprintf(stderr, "tolvera-lookup: cannot read %s: %s\n", options.Csv->c_str(),
                             std::strerror(errno));
                return ExitIo;
            }
        }
        const bool ok = ReadAll(fd, input, error);
        if (fd != STDIN_FILENO)
            ::close(fd);
        if (!ok) {
            std::fprintf(stderr, "tolvera-lookup: cannot read %s: %s\n", options.Csv->c_str(),
                         error.c_str());
            return ExitIo;
        }
    }
    std::string previous;
    if (options.Resume) {
        const int fd = ::open(options.Resume->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 && errno != ENOENT) {
            std::fprintf(stderr, "tolvera-lookup: cannot read %s: %s\n", options.Resume->c_str(),
                         std::strerror(errno));
            return ExitIo;
        }
        if (fd >= 0) {
            const bool ok = ReadAll(fd, previous, error);
            ::close(fd);
            if (!ok) {
                std::fprintf(stderr, "tolvera-lookup: cannot read %s: %s\n",
                             options.Resume->c_str(), error.c_str());
                return ExitIo;
            }
        }
    }
    const std::optional<std::string> target = options.Output ? options.Output : options.Resume;
    if (target && *options.Csv != "-" && SameFile(*target, *options.Csv))
        UsageError("the output would overwrite the input");
    // The earlier output is replaced only once the new one is whole: an interruption now keeps
    // the earlier one.
    const bool replace = target && options.Resume &&
                         (!options.Output || *options.Output == *options.Resume ||
                          SameFile(*options.Output, *options.Resume));
    std::string written;
    int output = STDOUT_FILENO;
    if (target) {
        written = replace ? *target + ".part" : *target;
        output = ::open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (output < 0) {
            std::fprintf(stderr, "tolvera-lookup: cannot write %s: %s\n", written.c_str(),
                         std::strerror(errno));
            return ExitIo;
        }
    }

    Lookup::TRemoteSettings settings;
    settings.Versions = options.Versions;
    settings.BaseUrl = options.Service ? *options.Service : Hazard::ServiceBaseUrl().toStdString();
    settings.Gap = std::chrono::milliseconds(options.GapMs);
    settings.Jobs = options.Jobs;
    settings.Tries = options.Tries;
    settings.Backoff = std::chrono::milliseconds(options.BackoffMs);
    settings.Progress = ::isatty(STDERR_FILENO) == 1;
    settings.Stop = &StopRequested;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);

    const Lookup::TRemoteOutcome outcome =
        Lookup::RunRemoteBatch(input, previous, output, table, settings);
    bool writeFailed = outcome.WriteFailed;
    std::string writeError = outcome.SystemError;
    if (output != STDOUT_FILENO) {
        if (!writeFailed && ::fsync(output) != 0 && errno != EINVAL) {
            writeFailed = true;
            writeError = std::strerror(errno);
        }
        if (::close(output) != 0 && !writeFailed) {
            writeFailed = true;
            writeError = std::strerror(errno);
        }
        if (replace && !writeFailed && ::rename(written.c_str(), target->c_str()) != 0) {
            writeFailed = true;
            writeError = std::strerror(errno);
        }
    }
    if (outcome.PreviousIgnored)
        std::fprintf(stderr, "tolvera-lookup: %s has other columns; every line was asked again\n",
                     options.Resume->c_str());
    if (writeFailed) {
        std::fprintf(stderr, "tolvera-lookup: cannot write %s: %s\n",
                     target ? written.c_str() : "the output", writeError.c_str());
        if (replace) {
            ::unlink(written.c_str());
            std::fprintf(stderr, "tolvera-lookup: %s is unchanged\n", target->c_str());
        }
        return ExitIo;
    }
    if (outcome.Unanswered > 0) {
        std::fprintf(stderr,
                     "tolvera-lookup: the service did not give every value for %zu of %zu lines; "
                     "run again with --resume to ask for them\n",
                     outcome.Unanswered, outcome.Rows);
        return ExitUnanswered;
    }
    if (outcome.Errors > 0) {
        std::fprintf(stderr, "tolvera-lookup: %zu of %zu lines had errors\n", outcome.Errors,
                     outcome.Rows);
        return ExitLineErrors;
    }
    return ExitOk;
}

} // namespace

int main(int argc, char** argv) {
    const TOptions options = ParseArguments(argc, argv);
    if (options.Help) {
        std::fputs(HelpText, stdout);
        return ExitOk;
    }
    // For the program's own folder only; no event loop, no screen.
    QCoreApplication application(argc, argv);
    std::unique_ptr<TolveraUnit::TMeshTable> table;
    if (!OpenTable(options, table))
        return ExitTable;
    if (options.Remote)
        return LookUpRemote(options, table.get());
    return options.Csv ? LookUpCsv(options, table.get()) : LookUpOne(options, table.get());
}
