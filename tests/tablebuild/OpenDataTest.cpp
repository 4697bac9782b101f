// Reading factors and open-data files.

#include "tablebuild/OpenData.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

using namespace TableBuild;

TEST(Factor, RoundedOnTheDecimalDigitsNeverClamped) {
    using R = TFactorRead;
    struct Case {
        const char* Text;
        TFactorRead Read;
        int Value;
    };
    // Value is the factor times 10000, rounded to a whole number that must fit 16 bits: 6.55354
    // gives 65535.4 and so 65535, while 6.55355 gives 65535.5, rounds to 65536 and is out of
    // range. A lone "-" means no value, which differs from a written 0. The sign is judged before
    // rounding: -0.00001 is refused although it would round to 0.
    const Case cases[] = {
        {"1.2345", R::Value, 12345},
        {"1.00005", R::Value, 10001}, // a half rounds up, where binary arithmetic would not
        {"1.0000499999", R::Value, 10000},
        {"0.00005", R::Value, 1},
        {"0.98765", R::Value, 9877},
        {".5", R::Value, 5000},
        {"5.", R::Value, 50000},
        {"+2", R::Value, 20000},
        {"12345e-4", R::Value, 12345},
        {"6.5535", R::Value, 65535},
        {"6.55354", R::Value, 65535}, // rounds to the largest record
        {"0", R::Value, 0},
        {"0.000", R::Value, 0},
        {"-0", R::Value, 0},
        {"1e-1000000", R::Value, 0},
        {"-", R::NoValue, 0},
        // What the table cannot hold is refused, not stored as its nearest record.
        {"6.55355", R::OutOfRange, 0},
        {"1.5E1", R::OutOfRange, 0},
        {"99999", R::OutOfRange, 0},
        {"1000000000000000000000", R::OutOfRange, 0},
        {"-1.5", R::OutOfRange, 0},
        {"-0.00001", R::OutOfRange, 0},
        {"", R::NotANumber, 0},
        {"abc", R::NotANumber, 0},
        {"1.2.3", R::NotANumber, 0},
        {"1e", R::NotANumber, 0},
        {"1e+", R::NotANumber, 0},
        {"1,5", R::NotANumber, 0},
        {"1 5", R::NotANumber, 0},
        {"--1", R::NotANumber, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // No case expects 7, so a parser that reports a value without storing it fails the
        // comparison below.
        std::uint16_t value = 7;
        ASSERT_EQ(ParseFactor(c.Text, value), c.Read);
        // For the other outcomes the 0 in the table is only a filler and is not compared.
        if (c.Read == R::Value) {
            EXPECT_EQ(value, c.Value);
        }
    }
}

namespace {

struct Read {
    bool Ok = false;
    QString Error;
    TCellValues Values;
    TReadTotals Totals;
    std::vector<TBadRow> Bad;
};

// Binary mode keeps CR LF and a missing last line end just as the test wrote them. The unnamed
// stream closes at the end of its statement, so the text is on disk before ReadOpenData opens the
// file. The folder goes when the function returns; the results stay in `read`.
void ReadText(const std::string& text, Read& read) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("in.csv")).toStdString();
    std::ofstream(path, std::ios::binary) << text;
    read.Ok = ReadOpenData(
        path, read.Values, read.Totals, [&](const TBadRow& row) { read.Bad.push_back(row); },
        nullptr, read.Error);
}

// A cell without a stored factor also reads as 0, so the tests check the totals as well to tell
// what was stored.
std::uint16_t At(const Read& read, const char* code) {
    TCell cell;
    EXPECT_TRUE(ParseCellCode(code, cell)) << code;
    return read.Values.At(cell);
}

} // namespace

TEST(OpenDataFile, BothLayoutsBlanksNoValueAndLineEnds) {
    Read four;
    // The second row has "-" under AVS, which does not matter: its ARV of 0.5 is stored as 5000.
    // The third has "-" under ARV and counts as a row without a value, so 4 rows make 3 stored and
    // 1 without. The empty line and the "#" lines are not counted.
    ReadText("# surface ground\n# CODE, JCODE, AVS, ARV\n"
             "5339452511,13101,300.5,1.2345\n"
             "  5339452512 , 13101 ,  -  ,  0.5  \n"
             "5339452513,13101,300.5,-\n"
             "\n"
             "5339452514,13101,300.5,2", // no final line end
             four);
    ASSERT_TRUE(four.Ok) << four.Error.toStdString();
    EXPECT_TRUE(four.Bad.empty());
    EXPECT_EQ(At(four, "5339452511"), 12345);
    EXPECT_EQ(At(four, "5339452512"), 5000);
    EXPECT_EQ(At(four, "5339452513"), 0);
    EXPECT_EQ(At(four, "5339452514"), 20000);
    EXPECT_EQ(four.Totals.Rows, 4);
    EXPECT_EQ(four.Totals.NoValue, 1);
    EXPECT_EQ(four.Totals.Stored, 3);

    // The six-column layout with CR LF; ARV is the fourth column whatever follows it, and a
    // header naming the columns in another order is followed.
    Read six;
    // The byte order mark stands before the first "#" and must not hide the column line. After the
    // second column line ARV is the first field, so 0.75 is stored as 7500 for the cell named in
    // the second field.
    ReadText("\xEF\xBB\xBF# CODE, JCODE, AVS, ARV, AVS_EB, AVS_REF\r\n"
             "5339452511, 13101, 300.5, 1.5, 280.0, 250.0\r\n"
             "# ARV, CODE\r\n"
             "0.75, 5339452521\r\n",
             six);
    ASSERT_TRUE(six.Ok) << six.Error.toStdString();
    EXPECT_TRUE(six.Bad.empty());
    EXPECT_EQ(At(six, "5339452511"), 15000);
    EXPECT_EQ(At(six, "5339452521"), 7500);
}

// Bad rows do not make the read fail: Ok stays true and the good rows before and after them are
// stored.
TEST(OpenDataFile, BadRowsAreReportedWithTheirLineAndSkipped) {
    Read read;
    ReadText("# CODE, JCODE, AVS, ARV\r\n"
             "5339452511,1,2,1.1\r\n"
             "533945251,1,2,1.1\r\n"    // line 3: nine digits
             "5339452512,1,2\r\n"       // line 4: no ARV
             "5339452513,1,2,one\r\n"   // line 5
             "5339452514,1,2,1,56\r\n"  // line 6: a decimal comma, one field too many
             "5339452521,1,2,99999\r\n" // line 7: beyond 6.5535
             "5339452522,1,2,-1.5\r\n"  // line 8: below 0
             "5339452523,1,2,1.4\r\n",
             read);
    ASSERT_TRUE(read.Ok) << read.Error.toStdString();
    struct Expected {
        long long Line;
        const char* Says;
    };
    const Expected expected[] = {
        {3, "CODE '533945251'"},          {4, "3 fields where the column line names 4"},
        {5, "ARV 'one' is not a number"}, {6, "5 fields where the column line names 4"},
        {7, "ARV '99999' is outside"},    {8, "ARV '-1.5' is outside"}};
    // Stops the test on a wrong count, because the loop below indexes read.Bad by the expected
    // rows.
    ASSERT_EQ(read.Bad.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(read.Bad[i].Reason.toStdString());
        EXPECT_EQ(read.Bad[i].Line, expected[i].Line);
        EXPECT_TRUE(read.Bad[i].Reason.contains(QString::fromUtf8(expected[i].Says)));
        EXPECT_NE(read.Bad[i].File.find("in.csv"), std::string::npos);
    }
    EXPECT_EQ(read.Totals.Bad, 6);
    EXPECT_EQ(read.Totals.Stored, 2);
    EXPECT_EQ(At(read, "5339452511"), 11000);
    EXPECT_EQ(At(read, "5339452523"), 14000);
    // Nothing of a bad row is kept, not even a guess at it.
    for (const char* code : {"5339452512", "5339452513", "5339452514", "5339452521", "5339452522"})
        EXPECT_EQ(At(read, code), 0) << code;
}

TEST(OpenDataFile, RowsBeforeAColumnLineStopTheFile) {
    Read read;
    ReadText("# no columns named here\n5339452511,1,2,1.1\n", read);
    EXPECT_FALSE(read.Ok);
    EXPECT_TRUE(read.Error.contains(QStringLiteral(":2:"))) << read.Error.toStdString();

    Read missing;
    // No row can come from a file that does not exist, so no callback is given; the error must
    // name the path.
    missing.Ok = ReadOpenData("/nonexistent/in.csv", missing.Values, missing.Totals, nullptr,
                              nullptr, missing.Error);
    EXPECT_FALSE(missing.Ok);
    EXPECT_TRUE(missing.Error.contains(QStringLiteral("/nonexistent/in.csv")));
}

TEST(OpenDataFile, CellsFarFromTheTableAreCountedNotKept) {
    Read read;
    ReadText("# CODE, ARV\n2020000011, 1.0\n5339452511, 1.0\n", read);
    ASSERT_TRUE(read.Ok);
    // The cell in primary square 2020 is counted here and does not fail the read.
    EXPECT_EQ(read.Totals.Outside, 1);
    // Only 5339 has an entry, so the distant cell took no storage.
    EXPECT_EQ(read.Values.PrimaryCount(), 1u);
}
