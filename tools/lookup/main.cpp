// tolvera-lookup: the half-mesh code and the local table's factor from the command line, one
// position or a whole CSV file, computed by the same code as the window.

#include "mesh/MeshTable.h"
#include "toolkit/rtl/SysUtils.h"
#include "tools/lookup/CsvBatch.h"
#include "tools/lookup/LookupRow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cctype>
#include <cerrno>
#include <charconv>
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
};

const char HelpText[] = R"(Usage:
  tolvera-lookup LATITUDE LONGITUDE [--table PATH]
  tolvera-lookup --csv FILE [--table PATH] [-o OUT]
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
)";

struct TOptions {
    bool Help = false;
    std::optional<std::string> Csv;
    std::optional<std::string> Table;
    std::optional<std::string> Output;
    std::vector<std::string> Positionals;
};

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
        } else {
            UsageError("unknown option " + arg);
        }
    }
    if (options.Help)
        return options;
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
        const auto result =
            std::to_chars(text, text + sizeof text, v, std::chars_format::general, 9);
        return std::string(text, result.ptr);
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
    return options.Csv ? LookUpCsv(options, table.get()) : LookUpOne(options, table.get());
}
