// tolvera-mktable run as a subprocess on small open-data files written here; the tables it
// builds are read back through the window's own lookup (GetMeshArvCore) and reader (TMeshTable).

#include "mesh/GetMeshArv.h"
#include "mesh/MeshCode.h"
#include "mesh/MeshTable.h"
#include "tests/mesh/TestTables.h"
#include "tests/support/MeasuredRun.h"
#include "tests/tablebuild/SampledOverlap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace TolveraUnit;

namespace {

// Exit stays -1 when the tool did not start or crashed, a value that none of the tests expects.
struct ToolRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

// Runs the tool in the C locale (English messages), with extra environment variables.
ToolRun MkTable(const QStringList& arguments, const QStringList& environment = {}) {
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // These three take precedence over LANG for messages, so they must go before LANG=C can have
    // its effect.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        variables.remove(QString::fromLatin1(name));
    variables.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    // Split at the first '=' only, so a value may hold further ones. Applied last, so a test can
    // override what is set above.
    for (const QString& assignment : environment)
        variables.insert(assignment.section(QLatin1Char('='), 0, 0),
                         assignment.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(variables);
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

QString CellCodeAt(long double lat, long double lon) {
    return QString::fromStdString(TableBuildTest::CellCodeAt(lat, lon));
}

// For a position typed in the window: its half-mesh code, the 250 m cell that holds the code's
// Tokyo Datum centre once taken back to WGS 84, and the cell that the centre's numbers would
// name if they were WGS 84 (the mistake of ignoring the datum shift).
struct TSite {
    QString Code;
    QString Cell;
    QString NaiveCell;
    long double Lat = 0, Lon = 0; // the centre in WGS 84
};

TSite SiteOf(float lat, float lon) {
    TLatLon tokyo{};
    // Half-mesh codes are cut on Tokyo Datum numbers, so the typed WGS 84 position is shifted
    // before it is coded.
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
    TableBuildTest::TokyoToWgsDirect(centreLat, centreLon, site.Lat, site.Lon);
    site.Cell = CellCodeAt(site.Lat, site.Lon);
    site.NaiveCell = CellCodeAt(centreLat, centreLon);
    return site;
}

// Gives a test its own temporary folder, which QTemporaryDir removes with the fixture. The table
// and the input files live there, so a test can list the folder to see exactly what a run left
// behind.
class MkTableTool : public testing::Test {
protected:
    void SetUp() override {
        // Keeps number texts in this process independent of the machine's regional settings.
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
    }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString Table() const { return File("500Mesh.dat"); }
    // Opening with WriteOnly truncates, so a second call with the same name replaces the text. It
    // returns void because gtest's fatal assertions need that.
    void Write(const char* name, const QString& text) const {
        QFile file(File(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // The window's "500m Mesh:" text for a typed position.
    QString Factor(const char* lat, const char* lon) const {
        // A start value that is no number: a lookup that never calls the setter cannot pass for
        // "0.0000".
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

    // A record is the factor times 10000, rounded: 1.2345 is stored as 12345, and 0.98765 becomes
    // 9877, shown as 0.9877.
    EXPECT_EQ(Factor("35.6895", "139.6917"), QStringLiteral("1.2345"));
    EXPECT_EQ(Factor("43.0621", "141.3544"), QStringLiteral("0.9877"));
    EXPECT_EQ(Factor("26.2124", "127.6809"), QStringLiteral("0.0000")); // "-": no value
    EXPECT_EQ(Factor("36.5", "138.5"), QStringLiteral("0.0000"));       // no data

    TMeshTable table(Table());
    std::uint16_t record = 1;
    ASSERT_TRUE(table.Record(533945252, record));
    EXPECT_EQ(record, 12345);
    // The variable still holds 12345 here, so the 0 expected next can only come from this read.
    ASSERT_TRUE(table.Record(LastTableCode, record));
    EXPECT_EQ(record, 0);
    EXPECT_FALSE(table.Record(LastTableCode + 1, record)); // exactly the full size

    struct stat info {};
    ASSERT_EQ(::stat(Table().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_size, FullTableSize);
    // st_blocks counts units of 512 bytes, so the bound is 1 MiB on disk for a file whose length
    // is the full table size.
    EXPECT_LT(info.st_blocks * 512, 1 << 20); // sparse: two records' blocks, not 786 MB
}

// The failing runs come first and must leave record 777 readable; only then does a good build
// replace the table. Record 644142001 is set in the old table but given by no input, so reading 0
// there at the end shows that the new table is made afresh and not merged into the old one.
TEST_F(MkTableTool, AnExistingTableIsReplacedWholeOnlyByASuccessfulBuild) {
    ASSERT_TRUE(TestTables::WriteTable(Table(), FullTableSize, {{533945252, 777}, {644142001, 5}}));
    const TSite tokyo = SiteOf(35.6895f, 139.6917f);
    Write("good.csv",
          QStringLiteral("# CODE, JCODE, AVS, ARV\n%1,13101,300,1.5\n").arg(tokyo.Cell));
    Write("headless.csv", QStringLiteral("5339452511,1,2,3\n"));
    // Opens the table anew at the call, so it reads whatever file now stands at the path.
    const auto untouched = [&] {
        TMeshTable table(Table());
        std::uint16_t record = 0;
        return table.Record(533945252, record) && record == 777;
    };
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would show.
    // entryList sorts by name, which fixes the order of the expected list.
    const auto onlyTheTable = [&] {
        return Folder().entryList(QDir::Files | QDir::Hidden) ==
               QStringList({"500Mesh.dat", "good.csv", "headless.csv"});
    };

    // A file without a column line, a missing file, a folder that cannot take a new file.
    EXPECT_EQ(MkTable({"-o", Table(), File("good.csv"), File("headless.csv")}).Exit, 4);
    // Status 4 stands for inputs that cannot be used, even when another input is good; status 3,
    // below, for an output that cannot be written.
    EXPECT_EQ(MkTable({"-o", Table(), File("good.csv"), File("missing.csv")}).Exit, 4);
    // Without write permission on the folder no new file can be created in it, although the table
    // itself stays readable.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
    const bool root = ::geteuid() == 0; // root writes into a read-only folder all the same
    if (!root) {
        const ToolRun denied = MkTable({"-o", Table(), File("good.csv")});
        EXPECT_EQ(denied.Exit, 3);
    }
    // Write permission must be back before the successful build below, which needs it, and before
    // the folder is removed at the end.
    ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0755), 0);
    EXPECT_EQ(MkTable({"-o", File("no-such-dir/500Mesh.dat"), File("good.csv")}).Exit, 3);
    EXPECT_EQ(MkTable({"-o", dir.path(), File("good.csv")}).Exit, 3); // a folder
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(onlyTheTable()); // no temporary file left behind

    const ToolRun built = MkTable({"-o", Table(), File("good.csv")});
    EXPECT_EQ(built.Exit, 0) << built.Err.toStdString();
    EXPECT_TRUE(onlyTheTable());
    TMeshTable table(Table());
    std::uint16_t record = 1;
    ASSERT_TRUE(table.Record(533945252, record));
    // The factor 1.5 times 10000.
    EXPECT_EQ(record, 15000);
    ASSERT_TRUE(table.Record(644142001, record));
    // The variable held 15000 before this read, so the 0 is the table's own.
    EXPECT_EQ(record, 0);
}

// Files that give no factor at all would build a table without a record: the table in place is
// kept byte for byte, and the run fails.
TEST_F(MkTableTool, ABuildThatWouldSetNoRecordLeavesTheTableAsItWas) {
    ASSERT_TRUE(TestTables::WriteTable(Table(), FullTableSize, {{533945252, 777}, {644142001, 5}}));
    // Taken once, before the loop: the cases share one table, and a change made by one of them
    // would also show in those after it.
    const QByteArray before = TestTables::FileDigest(Table());
    const TSite tokyo = SiteOf(35.6895f, 139.6917f);
    const TSite sapporo = SiteOf(43.0621f, 141.3544f);
    struct Case {
        const char* Name;
        QString Text;
    };
    // The inputs are refused for different reasons. A decimal comma splits 1,5 into two fields,
    // giving five where the column line names four. "-" is a valid row without a value. Cell
    // 2020000011 lies in primary square 2020, below 3022, where the table's numbers start.
    const Case cases[] = {
        {"only the column line", QStringLiteral("# CODE, JCODE, AVS, ARV\n")},
        {"every row with a decimal comma",
         QStringLiteral("# CODE, JCODE, AVS, ARV\n%1,13101,300,1,5\n%2,01101,250,0,98\n")
             .arg(tokyo.Cell, sapporo.Cell)},
        {"every value \"-\"",
         QStringLiteral("# CODE, JCODE, AVS, ARV\n%1,13101,300,-\n").arg(tokyo.Cell)},
        {"every row out of the table's area",
         QStringLiteral("# CODE, JCODE, AVS, ARV\n2020000011,1,300,1.5\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same name is written again for each case, so the folder listing below stays at two
        // files.
        Write("input.csv", c.Text);
        const ToolRun run = MkTable({"-o", Table(), File("input.csv")});
        EXPECT_EQ(run.Exit, 4) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("no row gave a factor")))
            << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(Table() + QStringLiteral(" is as it was")))
            << run.Err.toStdString();
        EXPECT_EQ(TestTables::FileDigest(Table()), before);
        EXPECT_EQ(Folder().entryList(QDir::Files | QDir::Hidden),
                  QStringList({"500Mesh.dat", "input.csv"}));
    }
}

// Five records are written and three counted as set: 533945254 holds 0, which means no value, and
// 533945250 goes to the separate count. Square 5339 therefore shows 2 and 6441 shows 1. The rule
// is reported as not recorded because WriteTable writes only bytes and sets no extended
// attributes.
TEST_F(MkTableTool, CheckCountsTheRecordsSetPerPrimarySquare) {
    // 533945250 is no square's code (half 0): counted apart.
    ASSERT_TRUE(TestTables::WriteTable(
        Table(), FullTableSize,
        {{533945252, 1}, {533945253, 2}, {644142001, 3}, {533945250, 4}, {533945254, 0}}));
    const ToolRun run = MkTable({"--check", Table()});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    // The text is compared whole, so a change in the spacing or wording of the report has to be
    // made here too. 786400002 bytes are 393200001 records of two bytes.
    EXPECT_EQ(run.Out, QStringLiteral("size        786400002 bytes\n"
                                      "rule        not recorded (built elsewhere, or copied "
                                      "without its extended attributes)\n"
                                      "records set 3\n"
                                      "set at numbers that are no square's code 1\n"
                                      "primary  set\n"
                                      "5339     2\n"
                                      "6441     1\n"));

    const ToolRun missing = MkTable({"--check", File("missing.dat")});
    EXPECT_EQ(missing.Exit, 3);
    EXPECT_TRUE(missing.Err.contains(File("missing.dat")));
}

// The size decides what is a table, and the message depends on how the file differs: too short,
// too long by as little as one record, plain text, or empty. The two binary files hold a record at
// byte 2, so they are neither empty nor text.
TEST_F(MkTableTool, CheckRefusesWhatIsNotATable) {
    ASSERT_TRUE(TestTables::WriteTable(File("short.dat"), 1000, {{302200002, 9}}));
    ASSERT_TRUE(TestTables::WriteTable(File("long.dat"), FullTableSize + 2, {{302200002, 9}}));
    Write("sites.csv", QStringLiteral("# CODE, JCODE, AVS, ARV\n5339452511,13101,300.5,1.2\n"));
    Write("empty.dat", QString());
    struct Case {
        const char* Name;
        QString Says;
    };
    const Case cases[] = {
        {"short.dat", QStringLiteral("not a whole table: 1,000 bytes where a table has 786,400,002 "
                                     "(cut short?)")},
        {"long.dat",
         QStringLiteral("not a table: 786,400,004 bytes where a table has 786,400,002")},
        {"sites.csv", QStringLiteral("not a table: the file holds text; a table has 786,400,002 "
                                     "bytes of records")},
        {"empty.dat", QStringLiteral("not a table: the file is empty")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const ToolRun run = MkTable({"--check", File(c.Name)});
        EXPECT_EQ(run.Exit, 3);
        EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString(); // no counts of a non-table
        EXPECT_TRUE(run.Err.contains(File(c.Name) + QStringLiteral(": ") + c.Says))
            << run.Err.toStdString();
        // The refusal also has to show the command that builds a table.
        EXPECT_TRUE(run.Err.contains(QStringLiteral("tolvera-mktable -o TABLE FILE")))
            << run.Err.toStdString();
    }
}

// Five of the seven rows are bad. The limit applies to the rounded record: 6.5536 is 65536, one
// too many; 6.55355 is 65535.5 and rounds up to the same number; 6.55349 is 65534.9 and rounds to
// 65535, the largest that fits in 16 bits. The remaining good row, at 35.0 and 135.0, is there so
// that a table gets built and the exit status is 1, not 4.
TEST_F(MkTableTool, ValuesTheTableCannotHoldAreReportedNotClamped) {
    const TSite tokyo = SiteOf(35.6895f, 139.6917f);
    const TSite sapporo = SiteOf(43.0621f, 141.3544f);
    const TSite naha = SiteOf(26.2124f, 127.6809f);
    // Just above the largest record, as written and once rounded to four decimals, and the
    // largest record itself.
    const TSite osaka = SiteOf(34.6937f, 135.5023f);
    const TSite sendai = SiteOf(38.2682f, 140.8694f);
    const TSite fukuoka = SiteOf(33.5902f, 130.4017f);
    Write("a.csv", QStringLiteral("# CODE, JCODE, AVS, ARV\n"
                                  "%1, 13101, 310.20, 99999\n"
                                  "%2, 01101, 250.00, -1.5\n"
                                  "%3, 47201, 1, 56, 300\n"  // a decimal comma
                                  "%4, 13101, 310.20, 2.0\n" // a good row: a table is built
                                  "%5, 27127, 200.00, 6.5536\n"
                                  "%6, 04101, 220.00, 6.55355\n"
                                  "%7, 40131, 230.00, 6.55349\n")
                       .arg(tokyo.Cell, sapporo.Cell, naha.Cell, SiteOf(35.0f, 135.0f).Cell,
                            osaka.Cell, sendai.Cell, fukuoka.Cell));
    const ToolRun run = MkTable({"-o", Table(), File("a.csv")});
    EXPECT_EQ(run.Exit, 1);
    for (const QString& says :
         {QStringLiteral(":2: ARV '99999' is outside the table's range 0 to 6.5535"),
          QStringLiteral(":3: ARV '-1.5' is outside the table's range 0 to 6.5535"),
          QStringLiteral(":4: 5 fields where the column line names 4"),
          QStringLiteral(":6: ARV '6.5536' is outside the table's range 0 to 6.5535"),
          QStringLiteral(":7: ARV '6.55355' is outside the table's range 0 to 6.5535")})
        EXPECT_TRUE(run.Err.contains(File("a.csv") + says)) << run.Err.toStdString();
    EXPECT_FALSE(run.Err.contains(File("a.csv") + ":8:")) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("(5 bad,"))) << run.Err.toStdString();
    // No data, rather than 6.5535, 0 or 1 guessed from the bad rows (nor the low 16 bits of
    // 65536).
    EXPECT_EQ(Factor("35.6895", "139.6917"), QStringLiteral("0.0000"));
    // The window shows 0.0000 for the refused rows just as it does where there is no data; only
    // the messages checked above tell the two apart.
    EXPECT_EQ(Factor("43.0621", "141.3544"), QStringLiteral("0.0000"));
    EXPECT_EQ(Factor("26.2124", "127.6809"), QStringLiteral("0.0000"));
    EXPECT_EQ(Factor("34.6937", "135.5023"), QStringLiteral("0.0000"));
    EXPECT_EQ(Factor("38.2682", "140.8694"), QStringLiteral("0.0000"));
    EXPECT_EQ(Factor("33.5902", "130.4017"), QStringLiteral("6.5535"));
}

TEST_F(MkTableTool, EachRuleGivesTheWindowItsValue) {
    // The Tokyo site's half square and the cells it overlaps (found by sampling the window's
    // formula): the cell of its centre holds 1.2345, a smaller piece the largest value 2.5, the
    // others 1.1 to 1.4; a cell just outside holds 4.0, which no rule may take.
    const TSite tokyo = SiteOf(35.6895f, 139.6917f);
    // Maps the code of a cell to its share of the half square, estimated by sampling. The centre's
    // cell must be among them, or the centre rule would have nothing to take.
    const std::map<std::string, double> shares = TableBuildTest::SampledShares(533945252, 1200);
    ASSERT_EQ(shares.count(tokyo.Cell.toStdString()), 1u);
    QString largest;
    // Starts at 1 so that the first cell that qualifies is taken, then shrinks to the smallest
    // share above 0.05. Despite its name, largest is the cell that will carry the largest value,
    // not the one with the largest share: the max rule has to find 2.5 in a small piece, where the
    // mean gives it little weight.
    double piece = 1;
    for (const auto& [cell, share] : shares)
        if (QString::fromStdString(cell) != tokyo.Cell && share > 0.05 && share < piece) {
            largest = QString::fromStdString(cell);
            piece = share;
        }
    ASSERT_FALSE(largest.isEmpty());
    // Three rows of cells north of the centre: two beyond the half square's edge.
    const QString outside = CellCodeAt(tokyo.Lat + 3 * 7.5L / 3600, tokyo.Lon);
    // A half square is 15 seconds high, so it ends about 7.5 seconds north of its centre. The cell
    // met 22.5 seconds north is itself 7.5 seconds high and starts no lower than 15 seconds, well
    // clear of the edge.
    ASSERT_EQ(shares.count(outside.toStdString()), 0u);

    QString rows = QStringLiteral("# CODE, JCODE, AVS, ARV\n%1, 13101, 300, 4.0\n").arg(outside);
    double mean = 0;
    int k = 0;
    // The map runs in order of code, so the values dealt to the other cells, 1.1, 1.2, 1.3, 1.4
    // and again from 1.1, are the same on every run. The expected mean is summed in the same pass,
    // from the very values written to the file.
    for (const auto& [code, share] : shares) {
        const QString cell = QString::fromStdString(code);
        const double value = cell == tokyo.Cell ? 1.2345
                             : cell == largest  ? 2.5
                                                : 1.1 + 0.1 * (k++ % 4);
        rows += QStringLiteral("%1, 13101, 300, %2\n").arg(cell).arg(value, 0, 'f', 4);
        mean += share * value;
    }
    Write("a.csv", rows);

    // The three rules run on one input and one output path, so the second and third builds also
    // replace the table of the rule before.
    for (const char* rule : {"centre", "max", "mean"}) {
        SCOPED_TRACE(rule);
        const ToolRun run = MkTable({"--rule", rule, "-o", Table(), File("a.csv")});
        ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("by the rule %1:").arg(rule)));
        const QString factor = Factor("35.6895", "139.6917");
        // The window shows four decimals, an error of at most 0.00005, so the tolerance of 0.0005
        // mostly covers the sampling of the shares.
        if (QLatin1String(rule) == QLatin1String("centre"))
            EXPECT_EQ(factor, QStringLiteral("1.2345"));
        else if (QLatin1String(rule) == QLatin1String("max"))
            EXPECT_EQ(factor, QStringLiteral("2.5000"));
        else // the sampled shares are good to about 1e-3
            EXPECT_NEAR(factor.toDouble(), mean, 5e-4) << factor.toStdString();
        // The rule used for the build must be readable from the finished table, not only from the
        // messages of the run that made it.
        const ToolRun check = MkTable({"--check", Table()});
        EXPECT_TRUE(check.Out.contains(QStringLiteral("rule        %1: ").arg(rule)))
            << check.Out.toStdString();
    }
}

// The column line names only CODE and ARV, so this also shows that the other columns may be
// absent.
TEST_F(MkTableTool, WithoutOutputTheTableGoesToTheUsersDataFolder) {
    Write("a.csv", QStringLiteral("# CODE, ARV\n%1, 1.5\n").arg(SiteOf(35.6895f, 139.6917f).Cell));
    // The folder does not exist yet and has a space in its name: the tool has to create it, with
    // Tolvera inside, and keep the path in one piece.
    const QString data = File("data home");
    const ToolRun run = MkTable({File("a.csv")}, {QStringLiteral("XDG_DATA_HOME=") + data});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    const QString table = data + QStringLiteral("/Tolvera/500Mesh.dat");
    EXPECT_TRUE(run.Err.contains(QStringLiteral("the table goes to ") + table))
        << run.Err.toStdString();
    TMeshTable reader(table);
    std::uint16_t record = 0;
    ASSERT_TRUE(reader.Record(533945252, record));
    EXPECT_EQ(record, 15000);
}

// Status 2 means wrong usage: no input, an unknown option or rule, an option without its value,
// one given twice, or --check together with inputs or a rule. The files named here are not created
// by the test, and a missing input gives 4 elsewhere, so a 2 shows that the arguments are judged
// first.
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
        {{"--rule", "median", "a.csv"}, 2},
        {{"--rule"}, 2},
        {{"--rule", "max", "--rule", "mean", "a.csv"}, 2},
        {{"--check", "t.dat", "--rule", "max"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = MkTable(c.Arguments);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err.toStdString();
        // A usage error must point the user to --help; the successful run is left out of this
        // check.
        if (c.Exit == 2) {
            EXPECT_TRUE(run.Err.contains(QStringLiteral("--help")));
        }
    }
    EXPECT_TRUE(MkTable({"--help"}).Out.contains(QStringLiteral("Exit status")));
    const ToolRun version = MkTable({"--version"});
    EXPECT_EQ(version.Exit, 0);
    EXPECT_EQ(version.Out, QStringLiteral("tolvera-mktable " TOLVERA_VERSION "\n"));
}

// The table is never written over one of the files it is built from, whatever name leads there:
// refused before anything is read or written, every input byte kept.
TEST_F(MkTableTool, TheTableIsNeverOneOfItsInputs) {
    const TSite tokyo = SiteOf(35.6895f, 139.6917f);
    Write("good.csv",
          QStringLiteral("# CODE, JCODE, AVS, ARV\n%1,13101,300,1.5\n").arg(tokyo.Cell));
    ASSERT_TRUE(QFile::link(File("good.csv"), File("link.csv")));
    // A hard link is a second name for the same file with nothing to resolve, so it can be
    // recognised only by comparing the files themselves, such as by device and inode.
    ASSERT_EQ(::link(File("good.csv").toLocal8Bit().constData(),
                     File("hard.csv").toLocal8Bit().constData()),
              0);
    const QByteArray before = TestTables::FileDigest(File("good.csv"));
    struct Case {
        const char* Name;
        QStringList Arguments;
    };
    const Case cases[] = {
        {"the input by name", {"-o", File("good.csv"), File("good.csv")}},
        {"a symbolic link to it", {"-o", File("link.csv"), File("good.csv")}},
        {"a hard link to it", {"-o", File("hard.csv"), File("good.csv")}},
        {"the input read through a link", {"-o", File("good.csv"), File("link.csv")}},
        {"one of several", {"-o", File("hard.csv"), File("link.csv"), File("good.csv")}},
        {"the default place, given as the input",
         {QStringLiteral("%1/Tolvera/500Mesh.dat").arg(File("data"))}},
    };
    ASSERT_TRUE(QDir().mkpath(File("data/Tolvera")));
    // The default place is made a link to the input. In the last case no -o is given and this path
    // is the input, so input and output are one file without the command line saying so.
    ASSERT_TRUE(QFile::link(File("good.csv"), File("data/Tolvera/500Mesh.dat")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The variable matters only to the last case, since the others name their output with -o.
        const ToolRun run = MkTable(c.Arguments, {QStringLiteral("XDG_DATA_HOME=") + File("data")});
        EXPECT_EQ(run.Exit, 2) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("would overwrite the input")))
            << run.Err.toStdString();
        EXPECT_EQ(TestTables::FileDigest(File("good.csv")), before);
        // Replacing the link itself by a new table would leave good.csv and its digest unchanged,
        // so the link is checked separately.
        EXPECT_TRUE(QFileInfo(File("link.csv")).isSymLink());
    }
}

// Files without line feeds (a device, a disk image) are refused after a few megabytes, with flat
// memory; before, /dev/zero grew the tool's memory without end.
TEST_F(MkTableTool, AnInputWithoutLineFeedsIsRefusedAtOnce) {
    ASSERT_TRUE(TestTables::WriteTable(Table(), FullTableSize, {{533945252, 777}}));
    const QByteArray before = TestTables::FileDigest(Table());
    struct Case {
        const char* Name;
        std::string Input;
        std::size_t Fed;
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero", 0},
        {"512 MiB of one line on standard input", "/dev/stdin", std::size_t(512) << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TestSupport::MeasuredRun run =
            TestSupport::RunMeasured(TOLVERA_MKTABLE_PATH, {"-o", Table().toStdString(), c.Input},
                                     "# CODE, JCODE, AVS, ARV\n", c.Fed, '1');
        EXPECT_EQ(run.Exit, 4) << run.Err;
        // The limit is 1 MiB for a line, and the run ends with the same status 4 as for other
        // inputs that cannot be used.
        EXPECT_NE(run.Err.find("a line longer than 1048576 bytes"), std::string::npos) << run.Err;
        // Behaviour bounds, not speed figures: a refusal after 4 MiB read, with the tool's own
        // buffer (about 30 MB in all).
        EXPECT_LT(run.Seconds, 2.0);
        // 120 MiB is far below the 512 MiB fed in the second case, so a tool that kept its input
        // in memory would fail here.
        EXPECT_LT(run.PeakKilobytes, 120 * 1024);
        EXPECT_EQ(TestTables::FileDigest(Table()), before);
    }
}

} // namespace
