// tolvera-mktable: builds the local table 500Mesh.dat from the hazard service's open data of
// 250 m cell factors, and reports what a table holds.

#include "mesh/MeshTable.h"
#include "rtl/SysUtils.h"
#include "tools/mktable/Coverage.h"
#include "tools/mktable/OpenData.h"
#include "tools/mktable/TableWriter.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum TExit {
    ExitOk = 0,
    ExitBadRows = 1,
    ExitUsage = 2,
    ExitTable = 3,
    ExitInput = 4,
};

const char HelpText[] = R"(Usage:
  tolvera-mktable [-o TABLE] FILE...
  tolvera-mktable --check TABLE
  tolvera-mktable --help

Builds the local table 500Mesh.dat that the Tolvera window reads, from the surface-ground
amplification files for 250 m cells published as open data by the national seismic-hazard
service (J-SHIS), named like Z-V3-JAPAN-AMP-VS400_M250.csv: one file for the country or one per
primary square; give them all at once.

Input:
  Comment lines begin with "#"; one of them names the columns, e.g. "# CODE, JCODE, AVS, ARV"
  (more columns may follow). Rows are comma-separated; values may be padded with blanks; "-" is
  no value; lines end in LF or CR LF. CODE is the 10-digit 250 m grid-square code (JIS X 0410,
  WGS 84) and ARV the amplification factor. A bad row is reported on standard error as
  FILE:LINE: reason (at most 20 per file are shown) and skipped; the build goes on. A later row
  for the same cell replaces an earlier one.

Table:
  For each 500 m half-square code from 302200001 to 695400001 whose digits are valid, the centre
  of the half square (a Tokyo Datum position, as the window computes codes in the Tokyo Datum) is
  taken back to WGS 84 by inverting the window's own conversion formula with Newton steps in
  extended precision (the formula at the result differs from the centre by less than 1e-15
  degrees, about 1e-10 m), and the record gets round(ARV x 10000), clamped to 0..65535, of the
  250 m cell that holds that position; no data gives 0. The file has the window's layout: 393,200,001
  little-endian unsigned 16-bit records, the record of code N at byte 2 x (N - 302200001).
  It is written sparse (only blocks with a non-zero record take disk space) into a temporary
  file beside TABLE, synced, and renamed over TABLE only when complete: a failed or interrupted
  build leaves any existing table as it was.

  -o TABLE       the table to write (default: 500Mesh.dat in the current folder). The window
                 reads 500Mesh.dat beside its own program.
  --check TABLE  reads a table and prints how many records are set (non-zero), in total and per
                 primary square (4 digits: latitude x 1.5, longitude - 100).

A progress line is shown on standard error when it is a terminal.

Exit status:
  0  done (the table was written; or --check read a full-size table)
  1  the table was written, but some rows were bad and skipped; or --check read a table that is
     not full size
  2  usage error (unknown option, missing or extra argument)
  3  the table cannot be written (or, with --check, opened or read); nothing was replaced
  4  an input file cannot be read or names no CODE and ARV columns; nothing was written
)";

constexpr int ShownBadRowsPerFile = 20;

struct TOptions {
    bool Help = false;
    std::optional<std::string> Check;
    std::optional<std::string> Output;
    std::vector<std::string> Inputs;
};

[[noreturn]] void UsageError(const std::string& message) {
    std::fprintf(stderr, "tolvera-mktable: %s\nTry 'tolvera-mktable --help'.\n", message.c_str());
    std::exit(ExitUsage);
}

TOptions ParseArguments(int argc, char** argv) {
    TOptions options;
    auto value = [&](int& i, const char* name) -> std::string {
        if (i + 1 >= argc)
            UsageError(std::string(name) + " needs a value");
        return argv[++i];
    };
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (onlyFiles || arg.empty() || arg[0] != '-') {
            options.Inputs.push_back(arg);
        } else if (arg == "--") {
            onlyFiles = true;
        } else if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--check") {
            if (options.Check)
                UsageError("--check given twice");
            options.Check = value(i, "--check");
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
    if (options.Check) {
        if (options.Output || !options.Inputs.empty())
            UsageError("--check takes no other arguments");
    } else if (options.Inputs.empty()) {
        UsageError("no open-data file given");
    }
    return options;
}

// One line on standard error, rewritten in place, when it is a terminal; otherwise nothing.
class TProgress {
public:
    TProgress() : FShown(::isatty(STDERR_FILENO) == 1) {}

    void Show(const std::string& text) {
        if (!FShown)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (FActive && now - FLast < std::chrono::milliseconds(100))
            return;
        FLast = now;
        FActive = true;
        std::fprintf(stderr, "\r\033[K%s", text.c_str());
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
    std::chrono::steady_clock::time_point FLast;
};

long long FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

int Build(const TOptions& options) {
    const std::string output = options.Output.value_or(TolveraUnit::TableFileName);
    TProgress progress;
    MkTable::TCellValues values;
    MkTable::TReadTotals totals;
    for (const std::string& input : options.Inputs) {
        long long shown = 0;
        auto onBad = [&](const MkTable::TBadRow& row) {
            if (++shown > ShownBadRowsPerFile)
                return;
            progress.Clear();
            std::fprintf(stderr, "%s:%lld: %s\n", row.File.c_str(), row.Line, row.Reason.c_str());
        };
        const long long size = FileSize(input);
        auto onProgress = [&](long long bytes) {
            progress.Show("reading " + input + ": " +
                          std::to_string(size > 0 ? bytes * 100 / size : 100) + "%");
        };
        std::string error;
        const bool read = MkTable::ReadOpenData(input, values, totals, onBad, onProgress, error);
        progress.Clear();
        if (shown > ShownBadRowsPerFile)
            std::fprintf(stderr, "%s: %lld more bad rows not shown\n", input.c_str(),
                         shown - ShownBadRowsPerFile);
        if (!read) {
            std::fprintf(stderr, "tolvera-mktable: %s\ntolvera-mktable: no table written\n",
                         error.c_str());
            return ExitInput;
        }
    }

    MkTable::TBuildTotals built;
    std::string error;
    auto onProgress = [&](int done) {
        progress.Show("writing " + output + ": " + std::to_string(done) + "/" +
                      std::to_string(MkTable::PrimaryCount) + " primary squares");
    };
    const bool written = MkTable::WriteTable(output, values, onProgress, built, error);
    progress.Clear();
    if (!written) {
        std::fprintf(stderr, "tolvera-mktable: %s\n", error.c_str());
        return ExitTable;
    }
    std::fprintf(
        stderr,
        "tolvera-mktable: wrote %s: %lld of %lld half squares set, from %lld rows "
        "(%lld bad, %lld without a value, %lld outside the table's area); largest residual "
        "of the inverse conversion %.1Le degrees\n",
        output.c_str(), built.Set, built.Squares, totals.Rows, totals.Bad, totals.NoValue,
        totals.Outside, built.MaxResidual);
    return totals.Bad > 0 ? ExitBadRows : ExitOk;
}

int Check(const std::string& path) {
    MkTable::TCoverage coverage;
    QString error;
    try {
        if (!MkTable::ReadCoverage(QString::fromLocal8Bit(path.c_str()), coverage, error)) {
            std::fprintf(stderr, "tolvera-mktable: %s\n", error.toUtf8().constData());
            return ExitTable;
        }
    } catch (const Exception& fault) {
        std::fprintf(stderr, "tolvera-mktable: %s\n", fault.Message().toUtf8().constData());
        return ExitTable;
    }
    const bool full = coverage.Size == TolveraUnit::FullTableSize;
    std::printf("size        %lld bytes%s\n", static_cast<long long>(coverage.Size),
                full ? "" : " (not the full 786400002)");
    std::printf("records set %lld\n", coverage.Set);
    if (coverage.SetElsewhere > 0)
        std::printf("set at numbers that are no square's code %lld\n", coverage.SetElsewhere);
    std::printf("primary  set\n");
    for (const auto& [primary, set] : coverage.PerPrimary)
        std::printf("%04d     %lld\n", primary, set);
    return full ? ExitOk : ExitBadRows;
}

} // namespace

int main(int argc, char** argv) {
    const TOptions options = ParseArguments(argc, argv);
    if (options.Help) {
        std::fputs(HelpText, stdout);
        return ExitOk;
    }
    return options.Check ? Check(*options.Check) : Build(options);
}
