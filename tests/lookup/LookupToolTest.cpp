// tolvera-lookup run as a subprocess: one position, site lists as engineers keep them (Excel's
// CSV in CP932 or UTF-8 with a byte-order mark, tabs, extra columns), positions outside Japan,
// tables that are no tables, its exit codes, and its agreement with the window's code path
// (HalfMeshCode, GetMeshArvCore) for many positions.

#include "mesh/GetMeshArv.h"
#include "mesh/MeshCode.h"
#include "mesh/MeshTable.h"
#include "rtl/SysUtils.h"
#include "tests/mesh/TestTables.h"
#include "tests/support/CsvLine.h"
#include "tests/support/TextConversion.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string_view>
#include <unistd.h>

using namespace TolveraUnit;
using TestTables::WriteTable;

namespace {

// Carries what one run of the program left behind, and the tests judge the tool by nothing else.
// LookupTool gives each test a temporary folder, its Lookup method starts the program there and
// fills a ToolRun, and the test compares exit status, output and messages. Out stays raw bytes
// because some lists come back in CP932; Text() suits UTF-8 output alone. Exit stays -1 when the
// program did not start or did not end normally, a value no test expects.
struct ToolRun {
    int Exit = -1;
    QByteArray Out;
    QString Err;
    QString Text() const { return QString::fromUtf8(Out); }
};

// The tools speak English outside a Japanese locale, Japanese in one.
constexpr const char* English = "C.UTF-8";
constexpr const char* Japanese = "ja_JP.UTF-8";

class LookupTool : public testing::Test {
protected:
    // The C locale matters for the tests that also run the window's routines in this process:
    // there StrToFloat must take "." as the decimal separator, as the tool does.
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("data")));
    }
    // Only joins the path. The file need not exist, which the tests for missing files and folders
    // rely on.
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // This path is not found by default unless the program itself was copied into the test's
    // folder; otherwise it has to be passed with --table.
    QString Table() const { return File("500Mesh.dat"); }
    // Replaces whatever the file held before. The QFile is closed when the method returns, so the
    // content is complete on disk before a tool started afterwards reads it.
    QString Write(const char* name, const QByteArray& content) const {
        QFile file(File(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    // A file that cannot be opened reads as empty, so an output that was not written shows up as a
    // mismatch with the expected bytes.
    QByteArray Read(const char* name) const {
        QFile file(File(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The tool under the locale `lang` (no other locale variable set), with the user's data
    // folder in the test's folder (no table there unless a test puts one).
    ToolRun Lookup(const char* lang, const QStringList& arguments, const QByteArray& input = {},
                   const QString& program = QStringLiteral(TOLVERA_LOOKUP_PATH)) const {
        return Run(lang, arguments, input, program, QString());
    }
    // The same with standard input read from a file.
    ToolRun LookupReading(const QString& inputFile, const QStringList& arguments) const {
        return Run(English, arguments, {}, QStringLiteral(TOLVERA_LOOKUP_PATH), inputFile);
    }

private:
    ToolRun Run(const char* lang, const QStringList& arguments, const QByteArray& input,
                const QString& program, const QString& inputFile) const {
        QProcess process;
        if (!inputFile.isEmpty())
            process.setStandardInputFile(inputFile);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), File("data"));
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        if (!process.waitForStarted())
            return {};
        if (inputFile.isEmpty()) {
            process.write(input);
            process.closeWriteChannel();
        }
        process.waitForFinished(60000);
        ToolRun run;
        run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.Out = process.readAllStandardOutput();
        run.Err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

protected:
    QTemporaryDir dir;
};

using TestSupport::Cp932;
using TestSupport::FromCp932;

// The code can be checked by hand from the Tokyo position. Latitude 35.686 times 1.5 starts with
// 53 and longitude less 100 gives 39; the remaining 21.18 and 41.69 minutes give 4 and 5 in steps
// of 5 and 7.5 minutes, then 2 and 5 in steps of 30 and 45 seconds. The rest lies in the
// south-east quarter, digit 2, hence 533945252. Records hold ten-thousandths, so 12345 prints as
// 1.2345.
TEST_F(LookupTool, OnePositionPrintsTokyoPositionCodeAndFactor) {
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 12345}}));
    const ToolRun run = Lookup(English, {"35.6895", "139.6917", "--table", Table()});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Text(), QStringLiteral("tokyo_lat  35.6862755\n"
                                         "tokyo_lon  139.694901\n"
                                         "mesh_code  533945252\n"
                                         "factor     1.2345\n"));
    // Without a table (none beside the built program, none in the data folder): no factor line,
    // and standard error says where it looked and how to build one.
    const ToolRun bare = Lookup(English, {"27.469591", "136.266201"});
    // Finding no table in the default places is not a failure, as position and code are still
    // valid. A table named with --table that is missing gives status 3 instead, see
    // ExitCodesScriptsCanTrust.
    EXPECT_EQ(bare.Exit, 0);
    EXPECT_EQ(bare.Text(), QStringLiteral("tokyo_lat  27.4655476\n"
                                          "tokyo_lon  136.268753\n"
                                          "mesh_code  413612514\n"));
    EXPECT_TRUE(bare.Err.contains(File("data/Tolvera/500Mesh.dat"))) << bare.Err.toStdString();
    EXPECT_TRUE(bare.Err.contains(QStringLiteral("tolvera-mktable")));
}

// Nothing outside Japan gets a code: the message names the position (and the likely mistake:
// mesh/SiteLookup tests the hints), the exit status says so.
TEST_F(LookupTool, APositionOutsideJapanIsAnErrorWithoutACode) {
    // A whole table is supplied, so the failure can come only from the position.
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {}));
    // In order: the sign of the latitude, then of the longitude, is wrong; the two are swapped;
    // the latitude is beyond the pole; a point near zero; and one just north of 46 degrees.
    // AgreesWithTheWindowDigitForDigit draws latitudes up to 46 itself and expects those rows to
    // pass.
    const QStringList positions[] = {{"-35.6895", "139.6917"}, {"35.6895", "-139.6917"},
                                     {"139.6917", "35.6895"},  {"91", "139"},
                                     {"-0.1", "-5"},           {"46.0001", "139"}};
    for (const QStringList& position : positions) {
        SCOPED_TRACE(position.join(' ').toStdString());
        const ToolRun run = Lookup(English, position + QStringList{"--table", Table()});
        EXPECT_EQ(run.Exit, 1);
        EXPECT_TRUE(run.Out.isEmpty()) << run.Out.constData();
        // The message must quote both numbers as they were typed, not as converted values.
        EXPECT_TRUE(run.Err.contains(position[0] + QStringLiteral(", ")) &&
                    run.Err.contains(position[1]))
            << run.Err.toStdString();
    }
}

// The search looks beside the running executable, so the program is copied into the test's folder,
// where a table can be placed next to it without touching the build folder.
TEST_F(LookupTool, TheTableBesideTheProgramOrInTheDataFolderIsUsed) {
    const QString program = File("tolvera-lookup");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVERA_LOOKUP_PATH), program));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("data/Tolvera")));
    // The two tables hold different values for the same code, so the printed factor tells which
    // one was read: 20000 gives 2.0000 and 10000 gives 1.0000.
    ASSERT_TRUE(WriteTable(File("data/Tolvera/500Mesh.dat"), FullTableSize, {{533945252, 20000}}));
    ToolRun run = Lookup(English, {"35.6895", "139.6917"}, {}, program);
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Text().endsWith(QStringLiteral("factor     2.0000\n"))) << run.Out.constData();
    // The table in the data folder is still there, so this second run settles the order: the one
    // beside the program wins.
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 10000}}));
    run = Lookup(English, {"35.6895", "139.6917"}, {}, program);
    EXPECT_TRUE(run.Text().endsWith(QStringLiteral("factor     1.0000\n"))) << run.Out.constData();
}

TEST_F(LookupTool, ExitCodesScriptsCanTrust) {
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {}));
    const QString in = Write("in.csv", "35.6895,139.6917\n");
    // The length is passed because the text contains zero bytes: two for the mark and two for each
    // of four characters make 10. The literal is cut into pieces because an escape would otherwise
    // swallow the digit after it, as \0 followed by 5 reads as one octal escape.
    const QString utf16 = Write("utf16.csv", QByteArray("\xFF\xFE"
                                                        "3\0"
                                                        "5\0"
                                                        ",\0"
                                                        "1\0",
                                                        10));
    struct Case {
        QStringList Arguments;
        int Exit;
    };
    // The statuses form groups: 0 for success, 1 for a position that cannot be looked up, 2 for a
    // wrong command line, 3 for the table and 4 for the list files. 1e39 is a well-formed number
    // but exceeds float32, so it belongs to 1. Naming the input as its own output is refused as
    // usage, before the list could be overwritten.
    const Case cases[] = {
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"35.6895", "139.6917"}, 0},
        {{"--csv", in, "--table", Table()}, 0},
        {{"abc", "139.6917"}, 1},
        {{"1e39", "139.6917"}, 1},
        {{}, 2},
        {{"35.6895"}, 2},
        {{"35.6895", "139.6917", "1"}, 2},
        {{"--frobnicate"}, 2},
        {{"--table"}, 2},
        {{"35.6895", "139.6917", "-o", File("out.csv")}, 2},
        {{"--csv", in, "35.6895", "139.6917"}, 2},
        {{"--csv", in, "-o", in}, 2},
        {{"--csv", in, "--lat", "1"}, 2},
        {{"--csv", in, "--lat", "site", "--lon", "2"}, 2},
        {{"--csv", in, "--delimiter", "pipe"}, 2},
        {{"--csv", in, "--encoding", "latin1"}, 2},
        {{"35.6895", "139.6917", "--encoding", "cp932"}, 2},
        {{"35.6895", "139.6917", "--table", File("missing.dat")}, 3},
        {{"35.6895", "139.6917", "--table", in}, 3},
        {{"--csv", File("missing.csv")}, 4},
        {{"--csv", utf16}, 4},
        {{"--csv", in, "-o", File("no-such-dir/out.csv")}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = Lookup(English, c.Arguments);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err.toStdString();
        // Every usage error has to point the reader to --help; the other statuses are not held to
        // that.
        if (c.Exit == 2) {
            EXPECT_TRUE(run.Err.contains(QStringLiteral("--help")));
        }
    }
    EXPECT_TRUE(Lookup(English, {"--help"}).Text().contains(QStringLiteral("Exit status")));
    EXPECT_TRUE(
        Lookup(English, {"--version"}).Text().startsWith(QStringLiteral("tolvera-lookup ")));
}

// The window's own message, in Japanese as the window shows it, in English outside a Japanese
// locale.
TEST_F(LookupTool, ATableThatCannotBeOpenedIsExit3WithTheWindowsMessage) {
    const QStringList missingTable{"35.6895", "139.6917", "--table", File("missing.dat")};
    const ToolRun japanese = Lookup(Japanese, missingTable);
    EXPECT_EQ(japanese.Exit, 3);
    EXPECT_TRUE(japanese.Err.contains(
        QStringLiteral("ファイル %1 は開けません。").arg(File("missing.dat"))))
        << japanese.Err.toStdString();
    // The expected text stops after the colon, so whatever reason follows it is not pinned down.
    const ToolRun english = Lookup(English, missingTable);
    EXPECT_EQ(english.Exit, 3);
    EXPECT_TRUE(
        english.Err.contains(QStringLiteral("cannot open file %1: ").arg(File("missing.dat"))))
        << english.Err.toStdString();

    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {}));
    // The table itself is whole here, and only the lock is in the way. The holder must stay in
    // scope until the tool has finished, or the run would succeed.
    TestTables::TLockHolder other(Table());
    ASSERT_TRUE(other.Holding());
    const ToolRun locked =
        Lookup(English, {"--csv", "-", "--table", Table()}, "35.6895,139.6917\n");
    EXPECT_EQ(locked.Exit, 3);
    // Not even a header line may appear, so the table has to be opened before any output is
    // written.
    EXPECT_TRUE(locked.Out.isEmpty());
}

// A file that is no whole table is refused at open (the window would read empty factors from it).
TEST_F(LookupTool, AFileThatIsNoWholeTableIsRefused) {
    // Size is the length given to WriteTable; a non-empty Head then replaces the whole file. A
    // record takes two bytes, so the second case ends halfway through the record of 533945252, and
    // the fourth has exactly one record more than a full table.
    const struct {
        const char* Name;
        std::int64_t Size;
        QByteArray Head;
    } cases[] = {
        {"empty", 0, {}},
        {"cut in the middle of the records", TableOffset(533945252) + 1, {}},
        {"one byte short", FullTableSize - 1, {}},
        {"one record too many", FullTableSize + 2, {}},
        {"a page", 0, "<!DOCTYPE html>\n<html><body>map</body></html>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(WriteTable(Table(), c.Size, {}));
        if (!c.Head.isEmpty())
            Write("500Mesh.dat", c.Head);
        const ToolRun one = Lookup(English, {"35.6895", "139.6917", "--table", Table()});
        // The list goes through the same check as the single position, and must print nothing
        // either.
        const ToolRun list =
            Lookup(English, {"--csv", "-", "--table", Table()}, "35.6895,139.6917\n");
        EXPECT_EQ(one.Exit, 3);
        EXPECT_EQ(list.Exit, 3);
        EXPECT_TRUE(one.Out.isEmpty() && list.Out.isEmpty());
        EXPECT_TRUE(one.Err.contains(Table() + QStringLiteral(": not a"))) << one.Err.toStdString();
        EXPECT_TRUE(one.Err.contains(QStringLiteral("786,400,002"))) << one.Err.toStdString();
    }
}

TEST_F(LookupTool, BatchKeepsEveryLineAndReportsBadOnes) {
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 12345}}));
    const QByteArray input = "\xEF\xBB\xBFlat,lon\n"
                             "35.6895,139.6917\n"
                             "\n"
                             ",\n"
                             "abc,139.6917\n"
                             "35.6895\n"
                             "1,2,3\n"
                             "\"35.6895\",\" 139.6917 \"\n"
                             "1e39,139\n"
                             "70.01,139.7\n"
                             "35.6895,1e19";
    const ToolRun run = Lookup(English, {"--csv", "-", "--table", Table()}, input);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("rows read: 8, looked up: 2, failed: 6")))
        << run.Err.toStdString();
    const QStringList lines = run.Text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 12) << run.Out.constData();
    const QString outside = QStringLiteral("is outside Japan");
    // Blank rows keep their place, blank, without a status.
    const QStringList expected = {
        "\xEF\xBB\xBFlat,lon,lat_used,lon_used,tokyo_lat,tokyo_lon,mesh_code,factor,status,error",
        "35.6895,139.6917,,,35.6862755,139.694901,533945252,1.2345,ok,",
        ",,,,,,,,,",
        ",,,,,,,,,",
        "abc,139.6917,,,,,,,error,'abc' is not a valid floating point value",
        "35.6895,,,,,,,,error,\"expected 2 fields, found 1\"",
        "1,\"2,3\",,,,,,,error,\"expected 2 fields, found 3\"",
        "\"35.6895\",\" 139.6917 \",,,35.6862755,139.694901,533945252,1.2345,ok,",
        "1e39,139,,,,,,,error,Floating point overflow",
    };
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]);
    // Outside Japan: an error, no code.
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral("70.01,139.7,,,,,,,error,\"latitude 70.01")));
    EXPECT_TRUE(
        lines[10].startsWith(QStringLiteral("35.6895,1e19,,,,,,,error,\"latitude 35.6895")));
    EXPECT_TRUE(lines[9].contains(outside) && lines[10].contains(outside));
    EXPECT_EQ(lines[11], QString());
}

// A record with more fields than the first line is an error row that loses nothing: the surplus,
// as written (quotes and delimiters included), is in the last column when the output is read
// back, and the rows around it are looked up as usual.
TEST_F(LookupTool, ASurplusIsKeptAsWrittenInTheErrorRowsLastColumn) {
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 12345}}));
    const struct {
        const char* Name;
        char Delimiter;
        QByteArray Surplus; // after "35.6895<d>139.6917<d>"
        std::string Kept;   // the last column, as read back
        int Fields;
    } cases[] = {
        {"comma", ',', "Shinjuku,extra", "Shinjuku,extra", 4},
        {"comma, quoted fields", ',', "\"Shin,juku\",\"say \"\"hi\"\"\",x",
         "\"Shin,juku\",\"say \"\"hi\"\"\",x", 5},
        {"tab", '\t', "Shinjuku\textra\t", "Shinjuku\textra\t", 5},
        {"semicolon", ';', "Shinjuku;a;b", "Shinjuku;a;b", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QByteArray d(1, c.Delimiter);
        const QByteArray input = "lat" + d + "lon" + d + "name\n" + "35.6895" + d + "139.6917" + d +
                                 "Tokyo\n" + "35.6895" + d + "139.6917" + d + c.Surplus + "\n" +
                                 "35.6895" + d + "139.6917" + d + "After\n";
        const QString in = Write("surplus.csv", input);
        const ToolRun run =
            Lookup(English, {"--csv", in, "--table", Table(), "-o", File("out.csv")});
        EXPECT_EQ(run.Exit, 1) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral("rows read: 3, looked up: 2, failed: 1")))
            << run.Err.toStdString();
        const QList<QByteArray> lines = Read("out.csv").split('\n');
        ASSERT_EQ(lines.size(), 5) << Read("out.csv").constData();
        // The columns by their names, as a script reads them.
        const std::vector<std::string> header =
            TestSupport::CsvFields(lines[0].toStdString(), c.Delimiter);
        const auto column = [&](const char* name) {
            return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) -
                                            header.begin());
        };
        ASSERT_EQ(column("name"), 2u);
        const std::vector<std::string> error =
            TestSupport::CsvFields(lines[2].toStdString(), c.Delimiter);
        ASSERT_EQ(error.size(), header.size()) << lines[2].constData();
        EXPECT_EQ(error[0], "35.6895");
        EXPECT_EQ(error[1], "139.6917");
        EXPECT_EQ(error[2], c.Kept);
        for (const char* empty : {"tokyo_lat", "tokyo_lon", "mesh_code", "factor"})
            EXPECT_EQ(error.at(column(empty)), "") << empty;
        EXPECT_EQ(error.at(column("status")), "error");
        EXPECT_EQ(error.at(column("error")),
                  "expected 3 fields, found " + std::to_string(c.Fields));
        for (int row : {1, 3}) {
            const std::vector<std::string> ok =
                TestSupport::CsvFields(lines[row].toStdString(), c.Delimiter);
            ASSERT_EQ(ok.size(), header.size()) << lines[row].constData();
            EXPECT_EQ(ok[2], row == 1 ? "Tokyo" : "After");
            EXPECT_EQ(ok.at(column("mesh_code")), "533945252");
            EXPECT_EQ(ok.at(column("factor")), "1.2345");
            EXPECT_EQ(ok.at(column("status")), "ok");
        }
    }
}

TEST_F(LookupTool, BatchFromAFileToAFileWithoutHeader) {
    const QString in = Write("in.csv", "35.6895,139.6917,Shinjuku\n27.469591,136.266201,Sea\n");
    const ToolRun run = Lookup(English, {"--csv", in, "-o", File("out.csv")});
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
    EXPECT_EQ(
        Read("out.csv"),
        QByteArray("latitude,longitude,column3,lat_used,lon_used,tokyo_lat,tokyo_lon,mesh_code,"
                   "factor,status,error\n"
                   "35.6895,139.6917,Shinjuku,,,35.6862755,139.694901,533945252,,ok,\n"
                   "27.469591,136.266201,Sea,,,27.4655476,136.268753,413612514,,ok,\n"));
}

// The lists engineers keep: Excel's CSV in CP932 with CR LF, or UTF-8 with a byte-order mark,
// the position among other columns. They go back as they came, every column kept, the results
// appended, the window's messages in the list's encoding (Japanese, under a Japanese locale).
TEST_F(LookupTool, ExcelListsComeBackInTheirOwnEncodingAndLineEnds) {
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 12345}}));
    const QByteArray input = "No,現場名,緯度,経度,住所\r\n"
                             "1,本社,35.6895,139.6917,東京都新宿区\r\n"
                             "2,支店,abc,135.5,\"大阪府大阪市, 北区\"\r\n"
                             "3,倉庫,34.7,135.5,\"大阪府\r\n堺市\"\r\n";
    const QByteArray output =
        "No,現場名,緯度,経度,住所,lat_used,lon_used,tokyo_lat,tokyo_lon,mesh_code,factor,status,"
        "error\r\n"
        "1,本社,35.6895,139.6917,東京都新宿区,,,35.6862755,139.694901,533945252,1.2345,ok,\r\n"
        "2,支店,abc,135.5,\"大阪府大阪市, 北区\",,,,,,,error,'abc' は浮動小数点数ではありません\r\n"
        "3,倉庫,34.7,135.5,\"大阪府\r\n堺市\",,,34.696743,135.502808,523504303,,no_data,\r\n";
    const struct {
        const char* Name;
        QByteArray In, Out;
    } cases[] = {
        {"CP932", Cp932(input), Cp932(output)},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + input, "\xEF\xBB\xBF" + output},
        {"UTF-8, LF", QByteArray(input).replace("\r\n", "\n"),
         QByteArray(output).replace("\r\n", "\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString in = Write("sites.csv", c.In);
        const ToolRun run =
            Lookup(Japanese, {"--csv", in, "--table", Table(), "-o", File("out.csv")});
        EXPECT_EQ(run.Exit, 1) << run.Err.toStdString();
        EXPECT_EQ(Read("out.csv"), c.Out);
        EXPECT_TRUE(run.Err.contains(QStringLiteral("読んだ行: 3、検索できた行: 2、失敗した行: 1")))
            << run.Err.toStdString();
    }
}

// No row vanishes as a header, and no list is read from columns it does not name: tab-separated
// lines, a first row in full-width digits or degrees-minutes-seconds, first lines of names that
// name no position (refused, with the columns found, and nothing written).
TEST_F(LookupTool, NoRowIsLostAsAHeader) {
    const struct {
        const char* Name;
        QByteArray In;
        int Exit;
        QByteArrayList Statuses; // per output row; none when refused
        QByteArray Header;       // the output header's start, or the refusal's columns
    } cases[] = {
        {"tabs", "35.6895\t139.6917\n35.6\t139.7\n", 0, {"ok", "ok"}, "latitude\tlongitude\t"},
        {"full-width digits first",
         "３５．６８９５,１３９．６９１７\n35.6895,139.6917\n",
         0,
         {"ok", "ok"},
         "latitude,"},
        {"degrees, minutes, seconds first",
         "35°41'22\",139°41'30\"\n35.6895,139.6917\n",
         0,
         {"ok", "ok"},
         "latitude,"},
        {"semicolons", "lat;lon\n35.6895;139.6917\n", 0, {"ok"}, "lat;lon;"},
        {"a name, then a number", "abc,139.6917\n35.6895,139.6917\n", 2, {}, "abc, 139.6917"},
        {"a number, then a name", "35.6895,abc\n35.6895,139.6917\n", 2, {}, "35.6895, abc"},
        {"names that do not fit the rows",
         "site,where\n35.6895,139.6917,x\n",
         2,
         {},
         "35.6895, 139.6917, x"},
        {"names that fit the rows", "site,where\n35.6895,139.6917\n", 2, {}, "site, where"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const ToolRun run = Lookup(English, {"--csv", "-"}, c.In);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err.toStdString();
        if (c.Exit == 2) {
            EXPECT_TRUE(run.Out.isEmpty());
            EXPECT_TRUE(run.Err.contains(QStringLiteral("the columns found: ") +
                                         QString::fromUtf8(c.Header)))
                << run.Err.toStdString();
            continue;
        }
        const QByteArrayList lines = run.Out.split('\n');
        ASSERT_EQ(lines.size(), c.Statuses.size() + 2) << run.Out.constData();
        EXPECT_TRUE(lines[0].startsWith(c.Header)) << lines[0].constData();
        const char delimiter = c.Header.contains('\t') ? '\t' : c.Header.contains(';') ? ';' : ',';
        const std::size_t status =
            TestSupport::CsvFields(lines[0].toStdString(), delimiter).size() - 2;
        for (qsizetype i = 0; i < c.Statuses.size(); ++i) {
            const std::vector<std::string> fields =
                TestSupport::CsvFields(lines[i + 1].toStdString(), delimiter);
            ASSERT_EQ(fields.size(), status + 2) << lines[i + 1].constData();
            EXPECT_EQ(fields[status], c.Statuses[i].toStdString());
        }
    }
}

TEST_F(LookupTool, ThePositionsColumnsByNameOrNumber) {
    // Longitude stands before latitude in this list and in the next, so a tool that simply took
    // the first numeric columns in order would swap them.
    const QByteArray withNames = "Site,LONGITUDE,ｌａｔ,note\nA,139.6917,35.6895,x\n";
    const QByteArray plain = "A,139.6917,35.6895\n";
    const QByteArray twice = "lat,lon,latitude\n35,139,35\n";
    const QByteArray missing = "site,緯度,note\nA,35.6895,x\n";
    // Column numbers count from 1: in the plain row, 3 is the latitude and 2 the longitude. The
    // header has four columns, so 9 is refused. Usage messages must name the clashing columns or
    // list the ones the header does have.
    const struct {
        const char* Name;
        QByteArray In;
        QStringList Arguments;
        int Exit;
        QString Found; // in the output, or for a usage error in the message
    } cases[] = {
        {"header names, any case, full-width", withNames, {}, 0, "533945252"},
        {"chosen by name", withNames, {"--lat", "ｌａｔ", "--lon", "longitude"}, 0, "533945252"},
        {"chosen by number", plain, {"--lat", "3", "--lon", "2"}, 0, "533945252"},
        {"two latitude columns", twice, {}, 2, "lat and latitude"},
        {"no longitude column", missing, {}, 2, "site, 緯度, note"},
        {"a name the header lacks", withNames, {"--lat", "y", "--lon", "x"}, 2, "Site, LONGITUDE"},
        {"a number beyond the header", withNames, {"--lat", "3", "--lon", "9"}, 2, "--help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const ToolRun run = Lookup(English, QStringList{"--csv", "-"} + c.Arguments, c.In);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err.toStdString();
        const QString where = c.Exit == 2 ? run.Err : run.Text();
        EXPECT_TRUE(where.contains(c.Found)) << where.toStdString();
        if (c.Exit == 2) {
            // The columns are settled before anything is written, so a wrong choice leaves
            // standard output empty.
            EXPECT_TRUE(run.Out.isEmpty());
        }
    }
}

// A record of 0 is "no data": an empty factor and its own status, never 0.0000.
TEST_F(LookupTool, NoDataIsNoFactor) {
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 12345}}));
    const ToolRun run =
        Lookup(English, {"--csv", "-", "--table", Table()}, "35.6895,139.6917\n35.0,135.0\n");
    // A position without data is an answer, not a failure, so the status of the run stays 0.
    EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
    const QStringList lines = run.Text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",1.2345,ok,")));
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral(",,no_data,"))) << lines[2].toStdString();
    const ToolRun one = Lookup(English, {"35.0", "135.0", "--table", Table()});
    EXPECT_EQ(one.Exit, 0);
    // The label stands alone, with no trailing spaces. This differs from a run without a table,
    // where the factor line is left out altogether.
    EXPECT_TRUE(one.Text().endsWith(QStringLiteral("\nfactor\n"))) << one.Out.constData();
}

// A character the list's encoding cannot hold is written as U+XXXX and reported, never garbled.
TEST_F(LookupTool, ACharacterTheEncodingLacksIsReported) {
    const ToolRun run =
        Lookup(English, {"--csv", "-", "--encoding", "cp932"}, "lat,lon\n\xFF,139.6917\n");
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Out.contains("'U+FFFD' ")) << run.Out.constData();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("U+XXXX"))) << run.Err.toStdString();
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
    // Every position's record holds a value derived from its code (0: no data).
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

    const ToolRun run = Lookup(English, {"--csv", "-", "--table", Table()}, input);
    ASSERT_EQ(run.Exit, 0) << run.Err.toStdString();
    const QStringList lines = run.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(positions.size() + 1));
    for (std::size_t i = 0; i < positions.size(); ++i) {
        SCOPED_TRACE(lines[i + 1].toStdString());
        const QStringList f = lines[i + 1].split(QLatin1Char(','));
        ASSERT_EQ(f.size(), 10);
        EXPECT_EQ(f[4].toFloat(), tokyo[i].Lat);
        EXPECT_EQ(f[5].toFloat(), tokyo[i].Lon);
        EXPECT_EQ(f[6], codes[i]);
        const int n = codes[i].toInt();
        const bool data = InTableRange(n) && n % 65536 != 0;
        EXPECT_EQ(f[8], data ? QStringLiteral("ok") : QStringLiteral("no_data"));
        if (i % 50 == 0) {
            // The window's step itself, file access included.
            QString code, factor;
            GetMeshArvCore(
                Table(), positions[i].first, positions[i].second,
                [&](const QString& c) { code = c; }, [&](const QString& v) { factor = v; });
            EXPECT_EQ(f[6], code);
            EXPECT_EQ(f[7], data ? factor : QString());
        } else {
            EXPECT_EQ(f[7], data ? FactorText(static_cast<std::uint16_t>(n % 65536)) : QString());
        }
    }
}

// An output that fills up (standard output on /dev/full) ends a long list's run, with or without a
// table, whichever read's rows meet the full disk: exit 4 with the system's reason.
TEST_F(LookupTool, AFullOutputEndsTheRunWithTheSystemsReason) {
    QByteArray input = "latitude,longitude\n";
    for (int i = 0; i < 100000; ++i)
        input += "35.689500,139.691700\n"; // several reads' worth
    const QString in = Write("in.csv", input);
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 12345}}));
    for (const bool withTable : {true, false}) {
        SCOPED_TRACE(withTable);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), File("data"));
        environment.remove(QStringLiteral("LC_ALL"));
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(English));
        process.setProcessEnvironment(environment);
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        QStringList arguments{"--csv", in};
        if (withTable)
            arguments << "--table" << Table();
        process.start(QStringLiteral(TOLVERA_LOOKUP_PATH), arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 4);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(
            err.contains(QStringLiteral("cannot write the output: No space left on device")))
            << err.toStdString();
    }
}

// A long list goes through a read at a time, a megabyte from a file, less from a pipe: both give
// the same text and the same counts, and every factor is the one its code's record holds.
TEST_F(LookupTool, LongListFromAFileEqualsThePipedOne) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> lat(24000000, 46000000), lon(122000000, 154000000);
    QByteArray input = "latitude,longitude\n";
    int lines = 0;
    for (; lines < 160000; ++lines) {
        if (lines % 997 == 0) {
            input += "not a number,139.7\n";
            continue;
        }
        if (lines % 1009 == 0) {
            input += "70.01,139.7\n"; // outside Japan
            continue;
        }
        const int a = lat(random), b = lon(random);
        char line[64];
        std::snprintf(line, sizeof line, "%d.%06d,%d.%06d\n", a / 1000000, a % 1000000, b / 1000000,
                      b % 1000000);
        input += line;
    }
    // A record for the code of every third data line (its value from the code), none for the
    // others.
    std::vector<std::pair<int, std::uint16_t>> records;
    for (const QByteArray& line : input.split('\n').mid(1)) {
        const QList<QByteArray> f = line.split(',');
        bool latOk = false, lonOk = false;
        const TLatLon source{f.value(0).toFloat(&latOk), f.value(1).toFloat(&lonOk)};
        if (!latOk || !lonOk)
            continue;
        TLatLon t{};
        WgsToTokyo(source, t);
        const int code = HalfMeshCode(t.Lat, t.Lon).toInt();
        if (InTableRange(code) && code % 3 == 0)
            records.push_back({code, static_cast<std::uint16_t>(code % 65536)});
    }
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, records));
    const QString in = Write("in.csv", input);

    const ToolRun fromFile = Lookup(English, {"--csv", in, "--table", Table()});
    const ToolRun fromPipe = Lookup(English, {"--csv", "-", "--table", Table()}, input);
    ASSERT_EQ(fromFile.Exit, 1) << fromFile.Err.toStdString();
    EXPECT_EQ(fromPipe.Exit, 1);
    ASSERT_TRUE(fromFile.Out == fromPipe.Out);
    EXPECT_EQ(fromFile.Err, fromPipe.Err);
    EXPECT_TRUE(fromFile.Err.contains(QStringLiteral("rows read: 160000,")))
        << fromFile.Err.toStdString();

    const QStringList out = fromFile.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), lines + 1);
    std::size_t withFactor = 0, mismatches = 0;
    for (qsizetype i = 1; i < out.size(); ++i) {
        const std::vector<std::string> fields = TestSupport::CsvFields(out[i].toStdString());
        ASSERT_EQ(fields.size(), 10u) << out[i].toStdString();
        QStringList f;
        for (const std::string& field : fields)
            f << QString::fromStdString(field);
        const int code = f[6].toInt();
        const bool recorded = InTableRange(code) && code % 3 == 0 && code % 65536 != 0;
        const QString expected =
            recorded ? FactorText(static_cast<std::uint16_t>(code % 65536)) : QString();
        withFactor += !f[7].isEmpty();
        if (f[7] != expected && ++mismatches <= 10)
            ADD_FAILURE() << "line " << i << ": " << out[i].toStdString();
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(withFactor, 10000u);
}

// The table and the list are never an output, whatever name leads to them: refused before
// anything is opened for writing (exit status 2, as for any command line that cannot be run),
// and both files keep every byte.
TEST_F(LookupTool, TheTableAndTheListAreNeverTheOutput) {
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 12345}}));
    const QString in = Write("in.csv", "lat,lon\n35.6895,139.6917\n");
    ASSERT_TRUE(QFile::link(Table(), File("table-link")));
    ASSERT_TRUE(QFile::link(in, File("in-link")));
    ASSERT_EQ(
        ::link(Table().toLocal8Bit().constData(), File("table-hard").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::link(in.toLocal8Bit().constData(), File("in-hard").toLocal8Bit().constData()), 0);
    const QByteArray table = TestTables::FileDigest(Table());
    const QByteArray list = Read("in.csv");
    const QString unused = QStringLiteral("http://127.0.0.1:9"); // never asked
    struct Case {
        const char* Name;
        QStringList Arguments;
        bool FromStandardInput; // the list comes on standard input, from in.csv
        const char* Says;
    };
    const Case cases[] = {
        {"the table itself", {"--csv", in, "-o", Table()}, false, "overwrite the table"},
        {"a symbolic link to the table",
         {"--csv", in, "-o", File("table-link")},
         false,
         "overwrite the table"},
        {"a hard link to the table",
         {"--csv", in, "-o", File("table-hard")},
         false,
         "overwrite the table"},
        {"the table by another path",
         {"--csv", in, "-o", File("data/../500Mesh.dat")},
         false,
         "overwrite the table"},
        {"the input by name", {"--csv", in, "-o", in}, false, "overwrite the input"},
        {"a symbolic link to the input",
         {"--csv", in, "-o", File("in-link")},
         false,
         "overwrite the input"},
        {"a hard link to the input",
         {"--csv", in, "-o", File("in-hard")},
         false,
         "overwrite the input"},
        {"the input through standard input", {"--csv", "-", "-o", in}, true, "overwrite the input"},
        {"/proc/self/fd/0", {"--csv", "-", "-o", "/proc/self/fd/0"}, true, "overwrite the input"},
        {"--remote -o naming the table",
         {"--csv", in, "--remote", "--service", unused, "-o", File("table-link")},
         false,
         "overwrite the table"},
        {"--resume naming the table",
         {"--csv", in, "--remote", "--service", unused, "--resume", Table()},
         false,
         "overwrite the table"},
        {"--resume naming the input on standard input",
         {"--csv", "-", "--remote", "--service", unused, "--resume", File("in-hard")},
         true,
         "overwrite the input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList arguments = c.Arguments + QStringList{"--table", Table()};
        const ToolRun run =
            c.FromStandardInput ? LookupReading(in, arguments) : Lookup(English, arguments);
        EXPECT_EQ(run.Exit, 2) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QString::fromLatin1(c.Says))) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.isEmpty());
        EXPECT_EQ(TestTables::FileDigest(Table()), table);
        EXPECT_EQ(Read("in.csv"), list);
    }
    // What is left is an ordinary output: written, and the table's factor in it.
    const ToolRun good =
        LookupReading(in, {"--csv", "-", "-o", File("out.csv"), "--table", Table()});
    EXPECT_EQ(good.Exit, 0) << good.Err.toStdString();
    EXPECT_TRUE(Read("out.csv").contains(",533945252,1.2345,ok,")) << Read("out.csv").constData();
}

// A table cut while a run reads it (another program rewrote it, say) leaves the rows whose
// records lie beyond the cut without a factor: an error of those rows and of the run, never the
// no_data of a square at sea.
TEST_F(LookupTool, ATableCutDuringARunIsAnErrorOfTheRun) {
    ASSERT_TRUE(WriteTable(Table(), FullTableSize, {{533945252, 12345}, {302200002, 1}}));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.remove(QStringLiteral("LC_ALL"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TOLVERA_LOOKUP_PATH), {"--csv", "-", "--table", Table()});
    ASSERT_TRUE(process.waitForStarted());
    // From a pipe, the rows of each read go out before the next: the first is written whole.
    process.write("lat,lon\n35.6895,139.6917\n");
    QByteArray out;
    while (!out.contains("ok,\n") && process.waitForReadyRead(10000))
        out += process.readAllStandardOutput();
    ASSERT_TRUE(out.contains(",533945252,1.2345,ok,\n")) << out.constData();
    ASSERT_EQ(::truncate(Table().toLocal8Bit().constData(), FullTableSize / 2), 0);
    process.write("35.6895,139.6917\n20.4253,136.0835\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    out += process.readAllStandardOutput();
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 3) << err.toStdString();
    const QList<QByteArray> lines = out.split('\n');
    ASSERT_GE(lines.size(), 4) << out.constData();
    // Beyond the cut: the code, no factor, the status error and why.
    EXPECT_TRUE(lines[2].contains(",533945252,,error,\"the table ended before this code's record"))
        << lines[2].constData();
    EXPECT_FALSE(lines[2].contains(",no_data,"));
    // Before it (a code near the table's start), the record is read as before.
    EXPECT_TRUE(lines[3].endsWith(",ok,") || lines[3].contains(",no_data,"))
        << lines[3].constData();
    EXPECT_TRUE(err.contains(Table() + QStringLiteral(": the table ended before the records of 1 "
                                                      "rows")))
        << err.toStdString();
}

} // namespace

// Lists as clients send them: a title and a blank row above a header of other names, units in
// brackets, positions typed in degrees-minutes-seconds or full width, both in one cell, blank
// separator rows. Each comes back with every row at its place (so that results pasted beside the
// client's sheet line up), the position as read in lat_used/lon_used when it was not plain
// decimals, and the cell quoted as typed when it cannot be read; in CP932, UTF-8 with and
// without a byte-order mark alike.
TEST_F(LookupTool, ClientListsComeBackRowForRow) {
    const QByteArray header = "現場一覧（2026年12月）\n\nNo,現場名,北緯,東経\n";
    const struct {
        const char* Name;
        QByteArray Rows;               // after the title, the blank row and the header
        std::vector<const char*> Used; // lat_used,lon_used per row ("" when not filled)
        std::vector<const char*> Statuses;
    } cases[] = {
        {"decimal", "1,本社ビル新築工事,35.6895,139.6917\n", {","}, {"ok"}},
        {"degrees, minutes, seconds and a blank row between",
         "1,本社,\"35°41'22.2\"\"N\",\"139°41'30.1\"\"E\"\n,,,\n2,支店,35度41分22.2秒,139度41分30."
         "1秒\n",
         {"35.6895,139.6917", ",", "35.6895,139.6917"},
         {"ok", "", "ok"}},
        {"full width", "1,本社,３５．６８９５,１３９．６９１７\n", {"35.6895,139.6917"}, {"ok"}},
        {"south is outside Japan", "1,本社,\"35°41'22.2\"\"S\",139.6917\n", {","}, {"error"}},
    };
    const struct {
        const char* Name;
        std::function<QByteArray(const QByteArray&)> Encode;
    } encodings[] = {
        {"UTF-8", [](const QByteArray& text) { return text; }},
        {"UTF-8 with a byte-order mark",
         [](const QByteArray& text) { return "\xEF\xBB\xBF" + text; }},
        {"CP932", [](const QByteArray& text) { return Cp932(text); }},
    };
    for (const auto& e : encodings) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(e.Name) + ", " + c.Name);
            const QString in = Write("sites.csv", e.Encode(header + c.Rows));
            const ToolRun run = Lookup(English, {"--list", in, "-o", File("out.csv")});
            ASSERT_EQ(run.Exit, c.Statuses.back() == std::string("error") ? 1 : 0)
                << run.Err.toStdString();
            const QByteArray written = Read("out.csv");
            EXPECT_EQ(written.startsWith("\xEF\xBB\xBF"),
                      e.Name == std::string_view("UTF-8 with a byte-order mark"));
            const QByteArray plain =
                e.Name == std::string_view("CP932") ? FromCp932(written) : written;
            const QByteArrayList lines =
                plain.mid(plain.startsWith("\xEF\xBB\xBF") ? 3 : 0).split('\n');
            ASSERT_EQ(lines.size(), static_cast<qsizetype>(3 + c.Statuses.size() + 1))
                << plain.constData();
            EXPECT_TRUE(lines[0].startsWith("現場一覧（2026年12月）,")) << lines[0].constData();
            EXPECT_EQ(lines[1].count(','), 11);
            EXPECT_EQ(lines[2],
                      "No,現場名,北緯,東経,lat_used,lon_used,tokyo_lat,tokyo_lon,mesh_code,"
                      "factor,status,error");
            const QByteArrayList input = c.Rows.split('\n');
            for (std::size_t i = 0; i < c.Statuses.size(); ++i) {
                const std::string line = lines[3 + static_cast<qsizetype>(i)].toStdString();
                SCOPED_TRACE(line);
                const std::vector<std::string> fields = TestSupport::CsvFields(line);
                ASSERT_EQ(fields.size(), 12u);
                EXPECT_TRUE(lines[3 + static_cast<qsizetype>(i)].startsWith(
                    input[static_cast<qsizetype>(i)] + ","));
                EXPECT_EQ(fields[4] + "," + fields[5], c.Used[i]);
                EXPECT_EQ(fields[10], c.Statuses[i]);
            }
            if (c.Statuses.back() == std::string("error")) {
                EXPECT_EQ(TestSupport::CsvFields(lines[3].toStdString()).back(),
                          "'35°41'22.2\"S' is a southern latitude: outside Japan");
            }
        }
    }
}

// One column for both coordinates, as a web map copies a position; an unreadable cell is quoted
// as typed, without the CSV's doubled quotes.
TEST_F(LookupTool, OneCellForBothAndMessagesQuoteTheCellAsTyped) {
    const QByteArray input = "現場名,緯度経度\n"
                             "本社,\"35.6895, 139.6917\"\n"
                             "支店,35.6895 139.6917\n"
                             "倉庫,\"35°41'22.2\"\"N 139°41'30.1\"\"E\"\n"
                             "工場,\"35°41'22.2\"\"X\"\n";
    const ToolRun run = Lookup(English, {"--csv", "-"}, input);
    EXPECT_EQ(run.Exit, 1) << run.Err.toStdString();
    const QByteArrayList lines = run.Out.split('\n');
    ASSERT_EQ(lines.size(), 6) << run.Out.constData();
    for (int i = 1; i <= 3; ++i) {
        const std::vector<std::string> fields = TestSupport::CsvFields(lines[i].toStdString());
        ASSERT_EQ(fields.size(), 10u) << lines[i].constData();
        EXPECT_EQ(fields[6], "533945252") << lines[i].constData();
        EXPECT_EQ(fields[8], "ok");
    }
    const std::vector<std::string> bad = TestSupport::CsvFields(lines[4].toStdString());
    EXPECT_EQ(bad.back(), "'35°41'22.2\"X' is not a valid floating point value");
}

// --excel writes what Japanese Excel opens as it should, --encoding-out cp932 the Shift_JIS of
// Japanese Windows; the summary says which. By default the list's own bytes stay, and a site name
// that begins like a formula stays as the client wrote it.
TEST_F(LookupTool, TheOutputsEncodingAsAskedAndSaid) {
    const QByteArray input = "現場名,緯度,経度\n=本社,35.6895,139.6917\n";
    const struct {
        const char* Name;
        QStringList Options;
        QByteArray Start;
        const char* Summary;
    } cases[] = {
        {"as it came", {}, "現場名,緯度,経度,", "written as UTF-8, LF"},
        {"--excel",
         {"--excel"},
         "\xEF\xBB\xBF現場名,緯度,経度,",
         "written as UTF-8 with a byte-order mark, CR LF"},
        {"--encoding-out cp932",
         {"--encoding-out", "cp932"},
         Cp932("現場名,緯度,経度,"),
         "written as CP932, LF"},
        {"--excel --encoding-out cp932",
         {"--excel", "--encoding-out", "cp932"},
         Cp932("現場名,緯度,経度,"),
         "written as CP932, CR LF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const ToolRun run = Lookup(English, QStringList{"--csv", "-"} + c.Options, input);
        EXPECT_EQ(run.Exit, 0) << run.Err.toStdString();
        EXPECT_TRUE(run.Out.startsWith(c.Start)) << run.Out.constData();
        const bool crlf = c.Options.contains(QStringLiteral("--excel"));
        EXPECT_EQ(run.Out.count("\r\n"), crlf ? 2 : 0);
        const QByteArray secondLine = run.Out.split('\n')[1];
        EXPECT_TRUE(secondLine.startsWith(
            c.Options.contains(QStringLiteral("cp932")) ? Cp932("=本社,") : QByteArray("=本社,")));
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Summary))) << run.Err.toStdString();
    }
}
