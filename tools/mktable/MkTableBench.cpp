// The table build at country size: writes a synthetic open-data file of 6.2 million rows, runs
// tolvera-mktable on it as a child process, and prints its time and peak memory (from wait4's
// resource usage). It prints figures; it asserts nothing. Targets: under 60 s, within 2 GB.
//
//   tolvera-mktable-bench [WORK_FOLDER [RULE]]   (default: $TMPDIR or /tmp, about 300 MB of disk;
//                                                 the rule of --rule, centre by default)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr long long TargetRows = 6200000;

// The 250 m code of a cell given by primary square and row and column inside it.
void CellCode(int primaryLat, int primaryLon, int row, int col, char out[11]) {
    const int secondaryLat = row / 40, secondaryLon = col / 40;
    const int tertiaryLat = row % 40 / 4, tertiaryLon = col % 40 / 4;
    const int half = (row % 4 / 2) * 2 + col % 4 / 2 + 1;
    const int quarter = (row % 2) * 2 + col % 2 + 1;
    std::snprintf(out, 11, "%02d%02d%d%d%d%d%d%d", primaryLat, primaryLon, secondaryLat,
                  secondaryLon, tertiaryLat, tertiaryLon, half, quarter);
}

// A band of primary squares from south-west to north-east, about as many as the country's, with
// three cells in ten set: 6.2 million rows over some 200 primary squares.
bool WriteOpenData(const std::string& path, long long& rows) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fputs("# synthetic surface-ground amplification, 250 m cells\r\n"
               "# CODE, JCODE, AVS, ARV, AVS_EB, AVS_REF\r\n",
               file);
    rows = 0;
    char code[11];
    for (int primaryLat = 30; primaryLat <= 68 && rows < TargetRows; ++primaryLat) {
        const int centre = 22 + (primaryLat - 30) * 32 / 38;
        for (int primaryLon = centre - 3; primaryLon <= centre + 3 && rows < TargetRows;
             ++primaryLon) {
            for (int row = 0; row < 320 && rows < TargetRows; ++row)
                for (int col = 0; col < 320 && rows < TargetRows; ++col) {
                    if ((row * 7 + col) % 10 >= 3)
                        continue;
                    CellCode(primaryLat, primaryLon, row, col, code);
                    const int value = 5000 + (row * 31 + col * 17 + primaryLon) % 20000;
                    std::fprintf(file, "%s, %5d, %7.2f, %d.%04d,       -, %7.2f\r\n", code,
                                 13101 + primaryLon, 200.0 + value % 400, value / 10000,
                                 value % 10000, 250.0);
                    ++rows;
                }
        }
    }
    return std::fclose(file) == 0 && rows == TargetRows;
}

} // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = argc > 1 ? argv[1] : (tmp && *tmp ? tmp : "/tmp");
    const std::string input = folder + "/tolvera-mktable-bench.csv";
    const std::string table = folder + "/tolvera-mktable-bench.dat";
    const std::string rule = argc > 2 ? argv[2] : "centre";
    long long rows = 0;
    if (!WriteOpenData(input, rows)) {
        std::fprintf(stderr, "cannot write %s\n", input.c_str());
        return 1;
    }
    struct stat info {};
    ::stat(input.c_str(), &info);
    std::printf("input: %lld rows, %.0f MB; rule %s\n", rows, info.st_size / 1e6, rule.c_str());

    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl(TOLVERA_MKTABLE_PATH, "tolvera-mktable", "--rule", rule.c_str(), "-o",
                table.c_str(), input.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) {
        std::fprintf(stderr, "cannot run %s\n", TOLVERA_MKTABLE_PATH);
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::stat(table.c_str(), &info);
    std::printf("tolvera-mktable: exit %d, %.2f s wall, %.2f s user, %.2f s system, peak RSS %.0f "
                "MB (targets: 60 s, 2048 MB)\n",
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds,
                usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
                usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6, usage.ru_maxrss / 1024.0);
    std::printf("table: %lld bytes, %.0f MB on disk\n", static_cast<long long>(info.st_size),
                info.st_blocks * 512 / 1e6);
    ::unlink(input.c_str());
    ::unlink(table.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
