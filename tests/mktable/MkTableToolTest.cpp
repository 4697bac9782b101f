// tolvera-mktable run as a subprocess on small open-data files written here; the tables it
// builds are read back through the window's own lookup (GetMeshArvCore) and reader (TMeshTable).

#include "mesh/MeshCode.h"
#include "mesh/MeshTable.h"
#include "tests/mesh/TestTables.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using namespace TolveraUnit;

namespace {

struct ToolRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

ToolRun MkTable(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(TOLVERA_MKTABLE_PATH), arguments);
    if (!process.waitForStarted())
        return {};
    process.waitForFinished(120000);
    ToolRun run;
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The 250 m cell code holding a WGS 84 position, worked out in seconds of arc.
QString CellCodeAt(long double lat, long double lon) {
    long double s = lat * 3600;
    const int pLat = int(std::floor(s / 2400));
    s -= pLat * 2400.0L;
    const int sLat = int(std::floor(s / 300));
    s -= sLat * 300.0L;
    const int tLat = int(std::floor(s / 30));
    s -= tLat * 30.0L;
    const int hLat = int(std::floor(s / 15));
    const int qLat = int(std::floor((s - hLat * 15.0L) / 7.5L));
    long double t = (lon - 100) * 3600;
    const int pLon = int(std::floor(t / 3600));
    t -= pLon * 3600.0L;
    const int sLon = int(std::floor(t / 450));
    t -= sLon * 450.0L;
    const int tLon = int(std::floor(t / 45));
    t -= tLon * 45.0L;
    const int hLon = int(std::floor(t / 22.5L));
    const int qLon = int(std::floor((t - hLon * 22.5L) / 11.25L));
    return QStringLiteral("%1%2%3%4%5%6%7%8")
        .arg(pLat, 2, 10, QLatin1Char('0'))
        .arg(pLon, 2, 10, QLatin1Char('0'))
        .arg(sLat)
        .arg(sLon)
        .arg(tLat)
        .arg(tLon)
        .arg(2 * hLat + hLon + 1)
        .arg(2 * qLat + qLon + 1);
}

// For a position typed in the window: its half-mesh code, the 250 m cell that holds the code's
// Tokyo Datum centre once taken back to WGS 84, and the cell that the centre's numbers would
// name if they were WGS 84 (the mistake of ignoring the datum shift).
struct TSite {
    QString Code;
    QString Cell;
    QString NaiveCell;
};

TSite SiteOf(float lat, float lon) {
    TLatLon tokyo{};
    WgsToTokyo(TLatLon{lat, lon}, tokyo);
    TSite site;
    site.Code = HalfMeshCode(tokyo.Lat, tokyo.Lon);
    const auto digit = [&](int i) { return site.Code[i].digitValue(); };
    const long double centreLat = site.Code.left(2).toInt() / 1.5L + digit(4) * 5 / 60.0L +
                                  digit(6) * 30 / 3600.0L +
                                  ((digit(8) - 1) / 2 + 0.5L) * 15 / 3600.0L;
    const long double centreLon = 100 + site.Code.mid(2, 2).toInt() + digit(5) * 7.5L / 60 +
                                  digit(7) * 45 / 3600.0L +
                                  ((digit(8) - 1) % 2 + 0.5L) * 22.5L / 3600;
    // The conversion is affine: solve it by Cramer's rule.
    const long double a = 1 + 0.00010696L, b = -0.000017467L, c = 0.000046047L,
                      d = 1 + 0.000083049L;
    const long double u = centreLat + 0.004602L, v = centreLon + 0.010041L;
    const long double det = a * d - b * c;
    site.Cell = CellCodeAt((d * u - b * v) / det, (a * v - c * u) / det);
    site.NaiveCell = CellCodeAt(centreLat, centreLon);
    return site;
}

class MkTableTool : public testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
    }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString Table() const { return File("500Mesh.dat"); }
    void Write(const char* name, const QString& text) const {
        QFile file(File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // The window's "500m Mesh:" text for a typed position.
    QString Factor(const char* lat, const char* lon) const {
        QString factor = QStringLiteral("unset");
        GetMeshArvCore(
            Table(), QString::fromLatin1(lat), QString::fromLatin1(lon), [](const QString&) {},
            [&](const QString& text) { factor = text; });
        return factor;
    }
    QDir Folder() const { return QDir(dir.path()); }
    QTemporaryDir dir;
};

TEST_F(MkTableTool, TheWindowReadsTheFactorOfTheCellHoldingTheHalfSquaresCentre) {
    const TSite tokyo = SiteOf(35.6895f, 139.6917f);
    const TSite sapporo = SiteOf(43.0621f, 141.3544f);
    const TSite naha = SiteOf(26.2124f, 127.6809f);
    ASSERT_EQ(tokyo.Code, QStringLiteral("533945252"));
    // The datum shift matters: the centre's own numbers lie in another cell.
    ASSERT_NE(tokyo.Cell, tokyo.NaiveCell);
    ASSERT_NE(sapporo.Cell, sapporo.NaiveCell);

    // Four columns, LF, blanks, "-", and a bad row on line 5; the naive cell holds a decoy.
    Write("a.csv", QStringLiteral("# surface ground, 250 m\n"
                                  "# CODE, JCODE, AVS, ARV\n"
                                  "%1, 13101, 310.20,   1.2345\n"
                                  "%2,13101,310.20,2.5\n"
                                  "53394525x1,13101,310.20,2.5\n"
                                  "  %3 , 47201 ,   -   ,   -  \n")
                       .arg(tokyo.Cell, tokyo.NaiveCell, naha.Cell));
    // Six columns, CR LF.
    Write("b.csv", QStringLiteral("# CODE, JCODE, AVS, ARV, AVS_EB, AVS_REF\r\n"
                                  "%1, 01101, 250.00, 0.98765, 240.00, 230.00\r\n"
                                  "%2, 01101, 250.00, 3.0, -, -\r\n")
                       .arg(sapporo.Cell, sapporo.NaiveCell));

    const ToolRun run = MkTable({"-o", Table(), File("a.csv"), File("b.csv")});
    EXPECT_EQ(run.Exit, 1) << run.Err.toStdString(); // built, with a bad row
    EXPECT_TRUE(run.Err.contains(File("a.csv") + QStringLiteral(":5: CODE")))
        << run.Err.toStdString();

    EXPECT_EQ(Factor("35.6895", "139.6917"), QStringLiteral("1.2345"));
    EXPECT_EQ(Factor("43.0621", "141.3544"), QStringLiteral("0.9877"));
    EXPECT_EQ(Factor("26.2124", "127.6809"), QStringLiteral("0.0000")); // "-": no value
    EXPECT_EQ(Factor("36.5", "138.5"), QStringLiteral("0.0000"));       // no data

    TMeshTable table(Table());
    std::uint16_t record = 1;
    ASSERT_TRUE(table.Record(533945252, record));
    EXPECT_EQ(record, 12345);
    ASSERT_TRUE(table.Record(LastTableCode, record));
    EXPECT_EQ(record, 0);
    EXPECT_FALSE(table.Record(LastTableCode + 1, record)); // exactly the full size

    struct stat info {};
    ASSERT_EQ(::stat(Table().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_size, FullTableSize);
    EXPECT_LT(info.st_blocks * 512, 1 << 20); // sparse: two records' blocks, not 786 MB
}

TEST_F(MkTableTool, AnExistingTableIsReplacedWholeOnlyByASuccessfulBuild) {
    ASSERT_TRUE(TestTables::WriteTable(Table(), FullTableSize, {{533945252, 777}, {644142001, 5}}));
    Write("empty.csv", QStringLiteral("# CODE, JCODE, AVS, ARV\n"));
    Write("headless.csv", QStringLiteral("5339452511,1,2,3\n"));
    const auto untouched = [&] {
        TMeshTable table(Table());
        std::uint16_t record = 0;
        return table.Record(533945252, record) && record == 777;
    };
    const auto onlyTheTable = [&] {
        return Folder().entryList(QDir::Files | QDir::Hidden) ==
               QStringList({"500Mesh.dat", "empty.csv", "headless.csv"});
    };

    // A file without a column line, a missing file, a folder that cannot take a new file.
    EXPECT_EQ(MkTable({"-o", Table(), File("empty.csv"), File("headless.csv")}).Exit, 4);
    EXPECT_EQ(MkTable({"-o", Table(), File("empty.csv"), File("missing.csv")}).Exit, 4);
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
    const bool root = ::geteuid() == 0; // root writes into a read-only folder all the same
    if (!root) {
        const ToolRun denied = MkTable({"-o", Table(), File("empty.csv")});
        EXPECT_EQ(denied.Exit, 3);
    }
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    EXPECT_EQ(MkTable({"-o", File("no-such-dir/500Mesh.dat"), File("empty.csv")}).Exit, 3);
    EXPECT_EQ(MkTable({"-o", dir.path(), File("empty.csv")}).Exit, 3); // a folder
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(onlyTheTable()); // no temporary file left behind

    const ToolRun built = MkTable({"-o", Table(), File("empty.csv")});
    EXPECT_EQ(built.Exit, 0) << built.Err.toStdString();
    EXPECT_TRUE(onlyTheTable());
    TMeshTable table(Table());
    std::uint16_t record = 1;
    ASSERT_TRUE(table.Record(533945252, record));
    EXPECT_EQ(record, 0);
    ASSERT_TRUE(table.Record(644142001, record));
    EXPECT_EQ(record, 0);
}

TEST_F(MkTableTool, CheckCountsTheRecordsSetPerPrimarySquare) {
    // 533945250 is no square's code (half 0): counted apart.
    ASSERT_TRUE(TestTables::WriteTable(
        Table(), FullTableSize,
        {{533945252, 1}, {533945253, 2}, {644142001, 3}, {533945250, 4}, {533945254, 0}}));
    const ToolRun run = MkTable({"--check", Table()});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QStringLiteral("size        786400002 bytes\n"
                                      "records set 3\n"
                                      "set at numbers that are no square's code 1\n"
                                      "primary  set\n"
                                      "5339     2\n"
                                      "6441     1\n"));

    ASSERT_TRUE(TestTables::WriteTable(File("short.dat"), 1000, {{302200002, 9}}));
    const ToolRun shortTable = MkTable({"--check", File("short.dat")});
    EXPECT_EQ(shortTable.Exit, 1);
    EXPECT_TRUE(shortTable.Out.contains(QStringLiteral("records set 1\n")));

    const ToolRun missing = MkTable({"--check", File("missing.dat")});
    EXPECT_EQ(missing.Exit, 3);
    EXPECT_TRUE(missing.Err.contains(File("missing.dat")));
}

TEST_F(MkTableTool, ExitCodesScriptsCanTrust) {
    struct Case {
        QStringList Arguments;
        int Exit;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{}, 2},
        {{"--frobnicate", "a.csv"}, 2},
        {{"-o"}, 2},
        {{"--check"}, 2},
        {{"--check", "t.dat", "a.csv"}, 2},
        {{"-o", "a.dat", "-o", "b.dat", "a.csv"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = MkTable(c.Arguments);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err.toStdString();
        if (c.Exit == 2) {
            EXPECT_TRUE(run.Err.contains(QStringLiteral("--help")));
        }
    }
    EXPECT_TRUE(MkTable({"--help"}).Out.contains(QStringLiteral("Exit status")));
}

} // namespace
