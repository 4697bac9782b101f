// run-benchmarks: the figures of `make bench`, each beside a baseline measured in the same run.
//
// One million typed positions (WGS 84, six decimals, uniform over 24-46 N, 122-154 E) are made
// once. Then: half-mesh codes per second on our exact path (WGS 84 in, code out) beside the npm
// package jismesh-js run with node on the same positions (its Tokyo Datum inputs made by our
// conversion); table factors per second in batch beside one open + read + close per lookup, as
// the window does; the Python module's tolvera.mesh_codes beside the same steps in NumPy float64
// (bench/mesh_codes_bench.py); the wall time of the whole CSV, file to file, through tolvera-lookup
// (cold table, warm table, none) beside node with jismesh-js doing the same list
// (bench/jismesh-pipeline.js); the remote batch's overhead per request against a loopback fake
// service; and survey coordinates through PROJ, and addresses geocoded from the cache
// (bench/PlacesBench.h). Prints figures only; nothing here judges them.

#include "bench/PlacesBench.h"
#include "bench/RemoteOverhead.h"
#include "mesh/MeshCode.h"
#include "mesh/MeshTable.h"
#include "mesh/RecordOrder.h"
#include "mesh/TableFile.h"
#include "rtl/DecimalText.h"
#include "rtl/SysUtils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

using namespace TolveraUnit;

namespace {

constexpr std::size_t PositionCount = 1000000;
// Opening the file for each lookup is slow, so that benchmark uses only the first 20000 codes; its
// rate is still per lookup and compares with the batch's.
constexpr std::size_t WindowLookups = 20000;

// Index i means the same position in Wgs, Tokyo and Codes. Dir holds the files that Csv, TokyoFile
// and Table name, and removes them when it is destroyed, so the paths are valid only as long as
// this object lives.
struct TData {
    QTemporaryDir Dir;
    std::vector<TLatLon> Wgs;
    std::vector<TLatLon> Tokyo;
    std::vector<int> Codes;
    QString Csv, TokyoFile, Table;
};

// Returns the path even when writing fails: the failure is reported on stderr and the run goes on,
// to show up later in the figures that need the file.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "run-benchmarks: cannot write %s\n", qPrintable(path));
    return path;
}

// A full-size sparse table (as the test tables) with a record set every 1000 positions.
QString WriteTable(const QString& path, const std::vector<int>& codes) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    // Extending the empty file gives it its full size without writing data; unwritten parts read
    // as zero bytes.
    if (fd < 0 || ::ftruncate(fd, FullTableSize) != 0)
        std::fprintf(stderr, "run-benchmarks: cannot make the table %s\n", qPrintable(path));
    for (std::size_t i = 0; fd >= 0 && i < codes.size(); i += 1000) {
        if (!InTableRange(codes[i]))
            continue;
        // The first byte is i modulo 256, the second is fixed at 1. For i = 3000 the bytes are 184
        // and 1; for i = 32000 the first is 0, and the 1 still keeps the record distinct from the
        // untouched zeros.
        const unsigned char bytes[2] = {static_cast<unsigned char>(i), 1};
        if (::pwrite(fd, bytes, 2, TableOffset(codes[i])) != 2)
            std::fprintf(stderr, "run-benchmarks: cannot write the table\n");
    }
    if (fd >= 0)
        ::close(fd);
    return path;
}

// Builds the shared input on the first call and hands out the same object afterwards. The first
// call is slow, so main makes it before any benchmark runs; otherwise the first benchmark would
// carry the cost.
TData& Data() {
    static TData data = [] {
        TData d;
        // The fixed seed repeats the same positions from run to run with the same standard
        // library, so figures can be compared.
        std::mt19937 random(20240611);
        // Drawn as whole millionths of a degree, both ends included, so the six decimals in the
        // text are exact.
        std::uniform_int_distribution<int> lat(24000000, 46000000), lon(122000000, 154000000);
        QByteArray csv = "latitude,longitude\n";
        QByteArray tokyo;
        for (std::size_t i = 0; i < PositionCount; ++i) {
            char latText[32], lonText[32];
            const int a = lat(random), b = lon(random);
            // The zero padding matters: 35000042 becomes 35.000042, where a plain %d would give
            // 35.42.
            std::snprintf(latText, sizeof latText, "%d.%06d", a / 1000000, a % 1000000);
            std::snprintf(lonText, sizeof lonText, "%d.%06d", b / 1000000, b % 1000000);
            csv += latText;
            csv += ',';
            csv += lonText;
            csv += '\n';
            // Read as the window reads typed numbers.
            long double latValue = 0, lonValue = 0;
            SysUtils::ReadDecimal(latText, '.', latValue);
            SysUtils::ReadDecimal(lonText, '.', lonValue);
            const TLatLon wgs{SysUtils::StoreFloat32(latValue), SysUtils::StoreFloat32(lonValue)};
            TLatLon t{};
            TryWgsToTokyo(wgs, t, nullptr);
            char code[HalfMeshCodeLength];
            HalfMeshCodeDigits(t.Lat, t.Lon, code, nullptr);
            d.Wgs.push_back(wgs);
            d.Tokyo.push_back(t);
            // The length is passed because the array has exactly the code's characters and no
            // terminating zero.
            d.Codes.push_back(std::stoi(std::string(code, HalfMeshCodeLength)));
            // The file is a plain run of latitude, longitude pairs in the machine's own byte
            // order, with no header or count; the script that reads it has to assume the same
            // layout.
            tokyo.append(reinterpret_cast<const char*>(&t.Lat), sizeof t.Lat);
            tokyo.append(reinterpret_cast<const char*>(&t.Lon), sizeof t.Lon);
        }
        d.Csv = WriteFile(d.Dir.filePath(QStringLiteral("positions.csv")), csv);
        d.TokyoFile = WriteFile(d.Dir.filePath(QStringLiteral("tokyo.f32")), tokyo);
        // Comes after the loop because the table's records are placed by the finished list of
        // codes.
        d.Table = WriteTable(d.Dir.filePath(QStringLiteral("500Mesh.dat")), d.Codes);
        return d;
    }();
    return data;
}

// Converts in chunks so that the two buffers stay small and are reused. One million positions make
// 244 full chunks of 4096 and a last one of 576, which is why n is computed for each chunk.
void CodesBatch(benchmark::State& state) {
    const TData& d = Data();
    constexpr std::size_t Chunk = 4096;
    std::vector<TLatLon> tokyo(Chunk);
    std::vector<char> codes(Chunk * HalfMeshCodeLength);
    // A plain bool array, because std::vector<bool> packs its bits and cannot supply the bool
    // pointer the batch functions take.
    auto ok = std::make_unique<bool[]>(Chunk);
    for (auto _ : state) {
        for (std::size_t first = 0; first < d.Wgs.size(); first += Chunk) {
            const std::size_t n = std::min(Chunk, d.Wgs.size() - first);
            WgsToTokyoBatch(d.Wgs.data() + first, n, tokyo.data(), ok.get());
            HalfMeshCodes(tokyo.data(), n, codes.data(), ok.get());
            // Makes the compiler treat the codes as used; without it the work could be optimized
            // away.
            benchmark::DoNotOptimize(codes.data());
        }
    }
    // Sets the items_per_second counter, from which TRecorder takes the rate for the summary.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(d.Wgs.size()));
}

// Takes the same positions through the same two steps as CodesBatch, one call each per position,
// so the gap between the two rates is what batching gains.
void CodesOneAtATime(benchmark::State& state) {
    const TData& d = Data();
    char code[HalfMeshCodeLength];
    for (auto _ : state) {
        for (const TLatLon& wgs : d.Wgs) {
            TLatLon tokyo{};
            TryWgsToTokyo(wgs, tokyo, nullptr);
            HalfMeshCodeDigits(tokyo.Lat, tokyo.Lon, code, nullptr);
            benchmark::DoNotOptimize(code);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(d.Wgs.size()));
}

// As tolvera-lookup reads a CSV file: the table opened once per run, the records of all rows
// read in file order in one pass (with the tool's own reader).
void FactorsBatch(benchmark::State& state) {
    const TData& d = Data();
    // These buffers live outside the timed loop and keep their capacity between iterations, while
    // the table is opened inside it, so each iteration pays for one open.
    std::vector<std::uint64_t> entries;
    Mesh::RecordReads reads;
    std::vector<std::uint16_t> records(d.Codes.size());
    for (auto _ : state) {
        TMeshTable table(d.Table);
        entries.clear();
        for (std::size_t i = 0; i < d.Codes.size(); ++i) {
            // Codes outside the table get no entry, so their records keep the initial 0. They
            // still count as items in the rate, as rows of a CSV would.
            if (InTableRange(d.Codes[i]))
                entries.push_back(Mesh::RecordEntry(d.Codes[i], i));
        }
        reads.Read(table, entries,
                   [&](std::size_t i, std::uint16_t record) { records[i] = record; });
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(d.Codes.size()));
}

// As the window reads: open (and lock), one positioned read, close, for every lookup.
void FactorsOpenReadClose(benchmark::State& state) {
    const TData& d = Data();
    for (auto _ : state) {
        for (std::size_t i = 0; i < WindowLookups; ++i) {
            const TTableFile file(d.Table);
            unsigned char bytes[2];
            if (InTableRange(d.Codes[i]))
                benchmark::DoNotOptimize(file.ReadAt(TableOffset(d.Codes[i]), bytes, 2));
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(WindowLookups));
}

// Keeps each benchmark's rate for the summary, and prints as the console reporter does.
class TRecorder : public benchmark::ConsoleReporter {
public:
    // Called by the library as results come in. Rates are stored under the full benchmark name,
    // which main uses to look them up; a later run with the same name replaces the earlier one.
    // The base call does the console printing.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Looked up with find because a run may lack the counter; such a run leaves no entry
            // in Rates.
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end())
                Rates[run.benchmark_name()] = rate->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Rates;
};

// jismesh-js with node on the Tokyo positions: codes per second, or 0 when it cannot run.
double JismeshRate(QString& note) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString script = QStringLiteral(TOLVERA_BENCH_SOURCE_DIR "/jismesh-bench.js");
    if (node.isEmpty()) {
        note = QStringLiteral("node not found");
        return 0;
    }
    QProcess process;
    process.start(node, {script, Data().TokyoFile});
    // The limit is ten minutes, as QProcess would otherwise wait only 30 seconds.
    process.waitForFinished(600000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        // The prefix, with its trailing space, is 17 characters long, so "codes_per_second
        // 2500000" yields 2500000. Changing the word means changing the number too.
        if (line.startsWith(QStringLiteral("codes_per_second ")))
            return line.mid(17).toDouble();
    }
    note = QString::fromUtf8(process.readAllStandardError())
               .trimmed()
               .section(QLatin1Char('\n'), 0, 0);
    if (note.isEmpty())
        note = QStringLiteral("no result from node");
    return 0;
}

// The Python module's figures (bench/mesh_codes_bench.py, run with the Python it is built for):
// tolvera.mesh_codes and the same steps in NumPy float64 on 1 million float64 positions.
struct TPythonFigures {
    double Module = 0, NumPy = 0;
    // Starts at -1 because 0 is a real result, meaning no code differs; main prints the line only
    // for 0 or more.
    long long Differing = -1;
    QString Note;
};

#ifdef TOLVERA_PYTHON
// Starts a script of bench/ with the Python the module is built for, the build tree's package
// importable and the tool named (TOLVERA_LOOKUP).
void StartBenchScript(QProcess& process, const char* script) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(TOLVERA_PYTHON_PATH));
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("TOLVERA_LOOKUP"), QStringLiteral(TOLVERA_LOOKUP_PATH));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TOLVERA_PYTHON),
                  {QStringLiteral(TOLVERA_BENCH_SOURCE_DIR "/") + QLatin1String(script)});
}
#endif

TPythonFigures PythonFigures() {
    TPythonFigures figures;
#ifdef TOLVERA_PYTHON
    QProcess process;
    StartBenchScript(process, "mesh_codes_bench.py");
    process.waitForFinished(600000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        const QString value = line.section(QLatin1Char(' '), 1);
        if (line.startsWith(QStringLiteral("tolvera_codes_per_second ")))
            figures.Module = value.toDouble();
        else if (line.startsWith(QStringLiteral("numpy_codes_per_second ")))
            figures.NumPy = value.toDouble();
        else if (line.startsWith(QStringLiteral("numpy_codes_differing ")))
            figures.Differing = value.toLongLong();
    }
    if (figures.Module <= 0)
        figures.Note = QString::fromUtf8(process.readAllStandardError())
                           .trimmed()
                           .section(QLatin1Char('\n'), -1);
    if (figures.Note.isEmpty() && figures.Module <= 0)
        figures.Note = QStringLiteral("no result from python");
#else
    figures.Note = QStringLiteral("no Python module in this build");
#endif
    return figures;
}

// A client's 100,000-row workbook through tolvera-lookup beside pandas + openpyxl + the module
// (bench/sheet_bench.py): the seconds of each, or a note why there are none.
struct TSheetFigures {
    double Tool = 0, Pandas = 0;
    QString Note;
};

TSheetFigures SheetFigures() {
    TSheetFigures figures;
#ifdef TOLVERA_PYTHON
    QProcess process;
    StartBenchScript(process, "sheet_bench.py");
    process.waitForFinished(1800000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        const double value = line.section(QLatin1Char(' '), 1).toDouble();
        if (line.startsWith(QStringLiteral("sheet_tool_seconds ")))
            figures.Tool = value;
        else if (line.startsWith(QStringLiteral("sheet_pandas_seconds ")))
            figures.Pandas = value;
    }
    if (figures.Tool <= 0)
        figures.Note = QString::fromUtf8(process.readAllStandardError())
                           .trimmed()
                           .section(QLatin1Char('\n'), -1);
#else
    figures.Note = QStringLiteral("no Python module in this build");
#endif
    return figures;
}

// Wall time of one run of a program to its end; <0 (and why, in note) when it fails.
double RunSeconds(const QString& program, const QStringList& arguments,
                  const QProcessEnvironment& environment, QString& note) {
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    process.waitForFinished(600000);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        note = QString::fromUtf8(process.readAllStandardError())
                   .trimmed()
                   .section(QLatin1Char('\n'), 0, 0);
        if (note.isEmpty())
            note = program + QStringLiteral(" failed");
        return -1;
    }
    return seconds;
}

// A cold table: the file's pages dropped from the system's cache (written out first, so that
// they can go), as after a restart.
void DropCachedPages(const QString& path) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY);
    if (fd < 0)
        return;
    if (::fdatasync(fd) != 0 || ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0)
        std::fprintf(stderr, "run-benchmarks: cannot drop the table's cached pages\n");
    ::close(fd);
}

double Median(std::vector<double> values) {
    if (values.empty() || *std::min_element(values.begin(), values.end()) < 0)
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The whole 1-million-line CSV, file to file: tolvera-lookup with a cold table, with a warm one
// and with none, and the same list through node and jismesh-js (jismesh-pipeline.js: read the
// CSV, convert, code, write the CSV). Rounds take turns, so that other work on a shared machine
// weighs on each alike; each figure is the median of its rounds.
struct TEndToEnd {
    double Cold = -1, Warm = -1, NoTable = -1, Node = -1;
    QString Note, NodeNote;
};

constexpr int EndToEndRounds = 5;

TEndToEnd EndToEnd() {
    const TData& d = Data();
    const QString lookup = QStringLiteral(TOLVERA_LOOKUP_PATH);
    const QString out = d.Dir.filePath(QStringLiteral("result.csv"));
    const QStringList withTable{QStringLiteral("--csv"), d.Csv, QStringLiteral("--table"), d.Table,
                                QStringLiteral("-o"),    out};
    const QStringList withoutTable{QStringLiteral("--csv"), d.Csv, QStringLiteral("-o"), out};
    // No table found in the user's data folder either.
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    bare.insert(QStringLiteral("XDG_DATA_HOME"), d.Dir.filePath(QStringLiteral("no-data")));
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QStringList pipeline{QStringLiteral(TOLVERA_BENCH_SOURCE_DIR "/jismesh-pipeline.js"),
                               d.Csv, d.Dir.filePath(QStringLiteral("node-result.csv"))};

    TEndToEnd figures;
    std::vector<double> cold, warm, none, byNode;
    for (int round = 0; round < EndToEndRounds; ++round) {
        DropCachedPages(d.Table);
        cold.push_back(RunSeconds(lookup, withTable, bare, figures.Note));
        warm.push_back(RunSeconds(lookup, withTable, bare, figures.Note));
        none.push_back(RunSeconds(lookup, withoutTable, bare, figures.Note));
        if (!node.isEmpty())
            byNode.push_back(RunSeconds(node, pipeline, bare, figures.NodeNote));
    }
    if (node.isEmpty())
        figures.NodeNote = QStringLiteral("node not found");
    figures.Cold = Median(cold);
    figures.Warm = Median(warm);
    figures.NoTable = Median(none);
    figures.Node = Median(byNode);
    return figures;
}

// Zero or less stands for a missing measurement and prints as n/a; 2500000 prints as 2.50 M/s.
QString Rate(double perSecond) {
    return perSecond > 0 ? QStringLiteral("%1 M/s").arg(perSecond / 1e6, 0, 'f', 2)
                         : QStringLiteral("n/a");
}

// Needs both rates, which also rules out dividing by zero; 30 against 2 prints as 15.0x.
QString Ratio(double a, double b) {
    return a > 0 && b > 0 ? QStringLiteral("%1x").arg(a / b, 0, 'f', 1) : QStringLiteral("n/a");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("Making %zu positions, their CSV and a sparse full-size table ...\n",
                PositionCount);
    Data();

    benchmark::RegisterBenchmark("half-mesh code, WGS 84 in, batch", CodesBatch)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("half-mesh code, WGS 84 in, one at a time", CodesOneAtATime)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("table factors, batch (one open per run)", FactorsBatch)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("table factors, open+read+close per lookup", FactorsOpenReadClose)
        ->Unit(benchmark::kMillisecond);
    TRecorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);

    QString jismeshNote;
    const double jismesh = JismeshRate(jismeshNote);
    const TPythonFigures python = PythonFigures();
    const TEndToEnd list = EndToEnd();
    const TSheetFigures sheet = SheetFigures();
    const double batch = recorder.Rates["half-mesh code, WGS 84 in, batch"];
    const double single = recorder.Rates["half-mesh code, WGS 84 in, one at a time"];
    const double factors = recorder.Rates["table factors, batch (one open per run)"];
    const double window = recorder.Rates["table factors, open+read+close per lookup"];

    auto line = [](const char* what, const QString& value) {
        std::printf("  %-66s %s\n", what, qPrintable(value));
    };
    std::printf("\nSummary: %zu typed positions, uniform over 24-46 N, 122-154 E\n", PositionCount);
    line("half-mesh codes per second, exact path, batch", Rate(batch));
    line("half-mesh codes per second, exact path, one at a time", Rate(single));
    line("jismesh-js 0.2.0 with node (Tokyo positions in)",
         jismesh > 0 ? Rate(jismesh) : QStringLiteral("n/a (%1)").arg(jismeshNote));
    line("  ratio, batch / jismesh-js (target 15x)", Ratio(batch, jismesh));
    line("  ratio, one at a time / jismesh-js", Ratio(single, jismesh));
    line("tolvera.mesh_codes, Python, float64 in (target 100 M/s)",
         python.Module > 0 ? Rate(python.Module) : QStringLiteral("n/a (%1)").arg(python.Note));
    line("the same steps in NumPy float64", Rate(python.NumPy));
    line("  ratio, tolvera.mesh_codes / NumPy (target 3x)", Ratio(python.Module, python.NumPy));
    if (python.Differing >= 0)
        line("  codes where NumPy float64 differs from the window's",
             QStringLiteral("%1 of %2").arg(python.Differing).arg(PositionCount));
    line("table factors per second, batch", Rate(factors));
    line("table factors per second, open+read+close per lookup", Rate(window));
    line("  ratio, batch / open+read+close", Ratio(factors, window));
    const auto seconds = [](double value, const QString& note) {
        return value >= 0 ? QStringLiteral("%1 s").arg(value, 0, 'f', 3)
                          : QStringLiteral("n/a (%1)").arg(note);
    };
    std::printf("  1M-line CSV, file to file (median of %d alternating rounds):\n", EndToEndRounds);
    line("tolvera-lookup --csv, code + factor, cold table", seconds(list.Cold, list.Note));
    line("tolvera-lookup --csv, code + factor, warm table (target 0.30 s)",
         seconds(list.Warm, list.Note));
    line("tolvera-lookup --csv, code only, no table", seconds(list.NoTable, list.Note));
    line("node + jismesh-js: read CSV, convert, code, write CSV",
         seconds(list.Node, list.NodeNote));
    line("  ratio, node pipeline / tolvera-lookup, warm table (target 8x)",
         Ratio(list.Node, list.Warm));
    line("  ratio, node pipeline / tolvera-lookup, cold table", Ratio(list.Node, list.Cold));
    line("tolvera-lookup --list, 100,000-row .xlsx in and out",
         sheet.Tool > 0 ? QStringLiteral("%1 s (best of 3)").arg(sheet.Tool, 0, 'f', 2)
                        : QStringLiteral("n/a (%1)").arg(sheet.Note));
    line("pandas.read_excel + tolvera + to_excel (openpyxl)",
         sheet.Pandas > 0 ? QStringLiteral("%1 s").arg(sheet.Pandas, 0, 'f', 2)
                          : QStringLiteral("n/a"));
    line("  ratio, pandas way / tolvera-lookup (target 5x)", Ratio(sheet.Pandas, sheet.Tool));
    line("tolvera-lookup --remote --gap 0, overhead per request (target < 1 ms)",
         Bench::RemoteOverheadFigure());
    line("plane coordinates to positions, PROJ, 1M zone IX (target 1 s)",
         Bench::PlaneConversionFigure());
    line("1,000 addresses geocoded from the cache (target 1 s)", Bench::CachedGeocodingFigure());
    return 0;
}
