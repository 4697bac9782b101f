// tolvera-lookup run as a subprocess: its output, its exit codes, and its agreement with the
// window's code path (HalfMeshCode, GetMeshArvCore) for many positions.

#include "mesh/MeshCode.h"
#include "mesh/MeshTable.h"
#include "rtl/SysUtils.h"
#include "tests/mesh/TestTables.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

using namespace TolveraUnit;
using TestTables::WriteTable;

namespace {

struct ToolRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

ToolRun Lookup(const QStringList& arguments, const QByteArray& input = {},
               const QString& program = QStringLiteral(TOLVERA_LOOKUP_PATH)) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted())
        return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    ToolRun run;
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

class LookupTool : public testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
    }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString Table() const { return File("500Mesh.dat"); }
    QTemporaryDir dir;
};

TEST_F(LookupTool, OnePositionPrintsTokyoPositionCodeAndFactor) {
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 12345}}));
    const ToolRun run = Lookup({"35.6895", "139.6917", "--table", Table()});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QStringLiteral("tokyo_lat  35.6862755\n"
                                      "tokyo_lon  139.694901\n"
                                      "mesh_code  533945252\n"
                                      "factor     1.2345\n"));
    // Without a table (none beside the built program in the build tree): no factor line.
    const ToolRun bare = Lookup({"27.469591", "136.266201"});
    EXPECT_EQ(bare.Exit, 0);
    EXPECT_EQ(bare.Out, QStringLiteral("tokyo_lat  27.4655476\n"
                                       "tokyo_lon  136.268753\n"
                                       "mesh_code  413612514\n"));
}

TEST_F(LookupTool, NegativeNumbersArePositions) {
    const ToolRun run = Lookup({"-0.1", "-5"});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains(QStringLiteral("mesh_code  ")));
}

TEST_F(LookupTool, ATableBesideTheProgramIsUsed) {
    const QString program = File("tolvera-lookup");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVERA_LOOKUP_PATH), program));
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 10000}}));
    const ToolRun run = Lookup({"35.6895", "139.6917"}, {}, program);
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.endsWith(QStringLiteral("factor     1.0000\n"))) << run.Out.toStdString();
}

TEST_F(LookupTool, ExitCodesScriptsCanTrust) {
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {}));
    QFile csv(File("in.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("35.6895,139.6917\n");
    csv.close();
    struct Case {
        QStringList Arguments;
        int Exit;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{"35.6895", "139.6917"}, 0},
        {{"--csv", File("in.csv"), "--table", Table()}, 0},
        {{"abc", "139.6917"}, 1},
        {{"1e39", "139.6917"}, 1},
        {{}, 2},
        {{"35.6895"}, 2},
        {{"35.6895", "139.6917", "1"}, 2},
        {{"--frobnicate"}, 2},
        {{"--table"}, 2},
        {{"35.6895", "139.6917", "-o", File("out.csv")}, 2},
        {{"--csv", File("in.csv"), "35.6895", "139.6917"}, 2},
        {{"--csv", File("in.csv"), "-o", File("in.csv")}, 2},
        {{"35.6895", "139.6917", "--table", File("missing.dat")}, 3},
        {{"--csv", File("missing.csv")}, 4},
        {{"--csv", File("in.csv"), "-o", File("no-such-dir/out.csv")}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = Lookup(c.Arguments);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err.toStdString();
        if (c.Exit == 2) {
            EXPECT_TRUE(run.Err.contains(QStringLiteral("--help")));
        }
    }
    const ToolRun help = Lookup({"--help"});
    EXPECT_TRUE(help.Out.contains(QStringLiteral("Exit status")));
}

TEST_F(LookupTool, ATableThatCannotBeOpenedIsExit3WithTheWindowsMessage) {
    const ToolRun missing = Lookup({"35.6895", "139.6917", "--table", File("missing.dat")});
    EXPECT_EQ(missing.Exit, 3);
    EXPECT_TRUE(missing.Err.contains(
        QStringLiteral("ファイル %1 は開けません。").arg(File("missing.dat"))));

    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {}));
    TestTables::TLockHolder other(Table());
    ASSERT_TRUE(other.Holding());
    const ToolRun locked = Lookup({"--csv", "-", "--table", Table()}, "35.6895,139.6917\n");
    EXPECT_EQ(locked.Exit, 3);
    EXPECT_TRUE(locked.Out.isEmpty());
}

TEST_F(LookupTool, BatchKeepsEveryLineAndReportsBadOnes) {
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 12345}}));
    const QByteArray input = "\xEF\xBB\xBFlat,lon\r\n"
                             "35.6895,139.6917\r\n"
                             "\r\n"
                             "abc,139.6917\n"
                             "35.6895\n"
                             "1,2,3\n"
                             "\"35.6895\",\" 139.6917 \"\n"
                             "1e39,139\n"
                             "70.01,139.7\n"
                             "35.6895,1e19";
    const ToolRun run = Lookup({"--csv", "-", "--table", Table()}, input);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("5 of 8 lines had errors")))
        << run.Err.toStdString();
    QStringList lines = run.Out.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 10);
    // The longitude 1e19 converts (both Tokyo values are printed) but has no code.
    const QStringList last = lines[8].split(QLatin1Char(','));
    ASSERT_EQ(last.size(), 7);
    EXPECT_EQ(last[4], QString());
    EXPECT_EQ(last[6], QStringLiteral("不正な浮動小数点数演算命令"));
    EXPECT_EQ(lines[9], QString());
    lines = lines.mid(0, 8);
    const QStringList expected = {
        "lat,lon,tokyo_lat,tokyo_lon,mesh_code,factor,error",
        "35.6895,139.6917,35.6862755,139.694901,533945252,1.2345,",
        "abc,139.6917,,,,,'abc' は浮動小数点数ではありません",
        "35.6895,,,,,,\"expected 2 fields (latitude,longitude), found 1\"",
        "1,\"2,3\",,,,,\"expected 2 fields (latitude,longitude), found 3\"",
        "\"35.6895\",\" 139.6917 \",35.6862755,139.694901,533945252,1.2345,",
        "1e39,139,,,,,浮動小数点数のオーバーフロー",
        "70.01,139.7,70.0104446,139.704788,053905161,,",
    };
    EXPECT_EQ(lines, expected) << run.Out.toStdString();
}

TEST_F(LookupTool, BatchFromAFileToAFileWithoutHeader) {
    QFile csv(File("in.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("35.6895,139.6917\n27.469591,136.266201\n");
    csv.close();
    const ToolRun run = Lookup({"--csv", File("in.csv"), "-o", File("out.csv")});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    QFile out(File("out.csv"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(),
              QByteArray("latitude,longitude,tokyo_lat,tokyo_lon,mesh_code,factor,"
                         "error\n"
                         "35.6895,139.6917,35.6862755,139.694901,533945252,,\n"
                         "27.469591,136.266201,27.4655476,136.268753,413612514,,\n"));
}

// Many typed positions: the tool's Tokyo position, code and factor against the window's own
// routines, which run in this process.
TEST_F(LookupTool, AgreesWithTheWindowDigitForDigit) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int> lat(20000000, 46000000), lon(122000000, 154000000);
    QByteArray input;
    std::vector<std::pair<QString, QString>> positions;
    std::vector<std::pair<int, std::uint16_t>> records;
    for (int i = 0; i < 5000; ++i) {
        const int a = lat(random), b = lon(random);
        char latText[32], lonText[32];
        std::snprintf(latText, sizeof latText, "%d.%06d", a / 1000000, a % 1000000);
        std::snprintf(lonText, sizeof lonText, "%d.%06d", b / 1000000, b % 1000000);
        positions.push_back({QString::fromLatin1(latText), QString::fromLatin1(lonText)});
        input += QByteArray(latText) + ',' + lonText + '\n';
    }
    // Every position's record holds a value derived from its code.
    std::vector<TLatLon> tokyo;
    std::vector<QString> codes;
    for (const auto& [latText, lonText] : positions) {
        const TLatLon source{SysUtils::StoreFloat32(SysUtils::StrToFloat(latText)),
                             SysUtils::StoreFloat32(SysUtils::StrToFloat(lonText))};
        TLatLon t{};
        WgsToTokyo(source, t);
        tokyo.push_back(t);
        codes.push_back(HalfMeshCode(t.Lat, t.Lon));
        const int n = codes.back().toInt();
        if (InTableRange(n))
            records.push_back({n, static_cast<std::uint16_t>(n % 65536)});
    }
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, records));

    const ToolRun run = Lookup({"--csv", "-", "--table", Table()}, input);
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    const QStringList lines = run.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(positions.size() + 1));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(lines[i + 1].toStdString());
        const QStringList f = lines[i + 1].split(QLatin1Char(','));
        ASSERT_EQ(f.size(), 7);
        EXPECT_EQ(f[2].toFloat(), tokyo[i].Lat);
        EXPECT_EQ(f[3].toFloat(), tokyo[i].Lon);
        EXPECT_EQ(f[4], codes[i]);
        if (i % 50 == 0) {
            // The window's step itself, file access included.
            QString code, factor;
            GetMeshArvCore(
                Table(), positions[i].first, positions[i].second,
                [&](const QString& c) { code = c; }, [&](const QString& v) { factor = v; });
            EXPECT_EQ(f[4], code);
            EXPECT_EQ(f[5], factor);
        } else {
            const int n = codes[i].toInt();
            EXPECT_EQ(f[5], InTableRange(n) ? FactorText(static_cast<std::uint16_t>(n % 65536))
                                            : QString());
        }
    }
}

// A long batch from a file keeps its rows until one table read serves them all (the rows of
// several blocks, looked up on two threads, read in one long call); through a pipe, rows go out
// as each read's lines are done, on one thread. Both give the same text and the same count of
// errors, and every factor is the one its code's record holds, errors interleaved.
TEST_F(LookupTool, LongBatchFromAFileEqualsThePipedOne) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> lat(24000000, 46000000), lon(122000000, 154000000);
    QByteArray input = "latitude,longitude\n";
    int lines = 0;
    for (; lines < 160000; ++lines) {
        if (lines % 997 == 0) {
            input += "not a number,139.7\n"; // no code
            continue;
        }
        if (lines % 1009 == 0) {
            input += "70.01,139.7\n"; // a code outside the table's range
            continue;
        }
        const int a = lat(random), b = lon(random);
        char line[64];
        std::snprintf(line, sizeof line, "%d.%06d,%d.%06d\n", a / 1000000, a % 1000000, b / 1000000,
                      b % 1000000);
        input += line;
    }
    // A record for the code of every third data line (its value from the code), none for the
    // others; the table ends before the last codes of the range.
    std::vector<std::pair<int, std::uint16_t>> records;
    for (const QByteArray& line : input.split('\n').mid(1)) {
        const QList<QByteArray> f = line.split(',');
        if (f.size() != 2)
            continue;
        bool latOk = false, lonOk = false;
        const TLatLon source{f[0].toFloat(&latOk), f[1].toFloat(&lonOk)};
        if (!latOk || !lonOk)
            continue;
        TLatLon t{};
        WgsToTokyo(source, t);
        const int code = HalfMeshCode(t.Lat, t.Lon).toInt();
        if (InTableRange(code) && code % 3 == 0)
            records.push_back({code, static_cast<std::uint16_t>(code % 65536)});
    }
    const int lastInFile = 650000000;
    std::erase_if(records, [&](const auto& r) { return r.first > lastInFile; });
    ASSERT_TRUE(WriteTable(Table(), TableOffset(lastInFile) + 2, records));
    QFile csv(File("in.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write(input);
    csv.close();

    const ToolRun fromFile = Lookup({"--csv", File("in.csv"), "--table", Table()});
    const ToolRun fromPipe = Lookup({"--csv", "-", "--table", Table()}, input);
    ASSERT_EQ(fromFile.Exit, 1) << fromFile.Err.toStdString();
    EXPECT_EQ(fromPipe.Exit, 1);
    ASSERT_TRUE(fromFile.Out == fromPipe.Out);
    EXPECT_EQ(fromFile.Err, fromPipe.Err);
    EXPECT_TRUE(fromFile.Err.contains(QStringLiteral(" of 160000 lines had errors")))
        << fromFile.Err.toStdString();

    const QStringList out = fromFile.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), lines + 1);
    std::size_t withFactor = 0, mismatches = 0;
    for (qsizetype i = 1; i < out.size(); ++i) {
        const QStringList f = out[i].split(QLatin1Char(','));
        ASSERT_EQ(f.size(), 7) << out[i].toStdString();
        const int code = f[4].toInt();
        const bool recorded = InTableRange(code) && code <= lastInFile;
        // A record never written reads as 0 inside the file.
        const QString expected =
            !recorded ? QString()
                      : FactorText(code % 3 == 0 ? static_cast<std::uint16_t>(code % 65536) : 0);
        withFactor += !f[5].isEmpty() && f[5] != QStringLiteral("0.0000");
        if (f[5] != expected && ++mismatches <= 10)
            ADD_FAILURE() << "line " << i << ": " << out[i].toStdString();
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(withFactor, 10000u);
}

} // namespace
