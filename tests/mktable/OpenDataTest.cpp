// Reading factors and open-data files.

#include "tools/mktable/OpenData.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

using namespace MkTable;

// The expected numbers are the factor times 10000, rounded half up and held to 0..65535. So
// 1.00005 gives 10000.5 and becomes 10001, 6.55355 would round to 65536 and stays at 65535, and
// -0.5 ends at 0.
TEST(Factor, RoundedOnTheDecimalDigitsAndClamped) {
    struct Case {
        const char* Text;
        // A lone "-" is accepted text that carries no number, so it has both Ok and None set,
        // while an empty text is refused.
        bool Ok;
        bool None;
        int Value;
    };
    const Case cases[] = {
        {"1.2345", true, false, 12345},
        {"1.00005", true, false, 10001}, // a half rounds up, where binary arithmetic would not
        {"1.0000499999", true, false, 10000},
        {"0.00005", true, false, 1},
        {"0.98765", true, false, 9877},
        {".5", true, false, 5000},
        {"5.", true, false, 50000},
        {"+2", true, false, 20000},
        {"12345e-4", true, false, 12345},
        {"1.5E1", true, false, 65535},
        {"6.5535", true, false, 65535},
        {"6.55354", true, false, 65535},
        {"6.55355", true, false, 65535},
        {"1000000000000000000000", true, false, 65535},
        {"0", true, false, 0},
        {"0.000", true, false, 0},
        {"-0.5", true, false, 0},
        {"-", true, true, 0},
        {"", false, false, 0},
        {"abc", false, false, 0},
        {"1.2.3", false, false, 0},
        {"1e", false, false, 0},
        {"1,5", false, false, 0},
        {"1 5", false, false, 0},
        {"--1", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        std::uint16_t value = 0;
        bool none = false;
        // A mismatch here ends the whole test, not just this row; the trace above tells which text
        // it was.
        ASSERT_EQ(ParseFactor(c.Text, value, none), c.Ok);
        if (!c.Ok)
            continue;
        EXPECT_EQ(none, c.None);
        // With no value reported there is no number to compare, so the 0 in the "-" row is only a
        // filler.
        if (!c.None) {
            EXPECT_EQ(value, c.Value);
        }
    }
}

namespace {

struct Read {
    bool Ok = false;
    std::string Error;
    TCellValues Values;
    TReadTotals Totals;
    std::vector<TBadRow> Bad;
};

// Runs the reader on a real file holding exactly these bytes. The folder is deleted on return, so
// whatever a test checks must already be in the result, and a bad row's path then names a file
// that is gone.
void ReadText(const std::string& text, Read& read) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("in.csv")).toStdString();
    // Binary mode keeps CR LF and a missing final line end as written. The stream is a temporary,
    // so it is flushed and closed at the end of this statement, before the reader opens the path.
    std::ofstream(path, std::ios::binary) << text;
    read.Ok = ReadOpenData(
        path, read.Values, read.Totals, [&](const TBadRow& row) { read.Bad.push_back(row); },
        nullptr, read.Error);
}

// Looks a cell up by its ten-digit code; a code that does not parse fails the test and is named in
// the message.
std::uint16_t At(const Read& read, const char* code) {
    TCell cell;
    EXPECT_TRUE(ParseCellCode(code, cell)) << code;
    return read.Values.At(cell);
}

} // namespace

TEST(OpenDataFile, BothLayoutsBlanksNoValueAndLineEnds) {
    Read four;
    ReadText("# surface ground\n# CODE, JCODE, AVS, ARV\n"
             "5339452511,13101,300.5,1.2345\n"
             "  5339452512 , 13101 ,  -  ,  0.5  \n"
             "5339452513,13101,300.5,-\n"
             "\n"
             "5339452514,13101,300.5,2", // no final line end
             four);
    ASSERT_TRUE(four.Ok) << four.Error;
    EXPECT_TRUE(four.Bad.empty());
    EXPECT_EQ(At(four, "5339452511"), 12345);
    // Spaces around the fields are dropped, and the dash in AVS does not make the row one without
    // a value; only ARV counts.
    EXPECT_EQ(At(four, "5339452512"), 5000);
    // A row without a value reads as 0, so the NoValue total below is what shows that the row was
    // seen.
    EXPECT_EQ(At(four, "5339452513"), 0);
    EXPECT_EQ(At(four, "5339452514"), 20000);
    // Comment lines and the blank line are not rows: the four rows are one without a value plus
    // three stored.
    EXPECT_EQ(four.Totals.Rows, 4);
    EXPECT_EQ(four.Totals.NoValue, 1);
    EXPECT_EQ(four.Totals.Stored, 3);

    // The six-column layout with CR LF; ARV is the fourth column whatever follows it, and a
    // header naming the columns in another order is followed.
    Read six;
    // The byte order mark stands before the first "#", and the column line must still be
    // recognised, or the rows after it would have no columns.
    ReadText("\xEF\xBB\xBF# CODE, JCODE, AVS, ARV, AVS_EB, AVS_REF\r\n"
             "5339452511, 13101, 300.5, 1.5, 280.0, 250.0\r\n"
             "# ARV, CODE\r\n"
             "0.75, 5339452521\r\n",
             six);
    ASSERT_TRUE(six.Ok) << six.Error;
    EXPECT_TRUE(six.Bad.empty());
    EXPECT_EQ(At(six, "5339452511"), 15000);
    // The second column line puts ARV first, so 0.75 is the factor and the code comes from the
    // second field.
    EXPECT_EQ(At(six, "5339452521"), 7500);
}

TEST(OpenDataFile, BadRowsAreReportedWithTheirLineAndSkipped) {
    Read read;
    ReadText("# CODE, JCODE, AVS, ARV\r\n"
             "5339452511,1,2,1.1\r\n"
             "533945251,1,2,1.1\r\n"  // line 3: nine digits
             "5339452512,1,2\r\n"     // line 4: no ARV
             "5339452513,1,2,one\r\n" // line 5
             "5339452514,1,2,1.4\r\n",
             read);
    ASSERT_TRUE(read.Ok) << read.Error;
    ASSERT_EQ(read.Bad.size(), 3u);
    // Lines count from 1 with the column line included, so the first bad row, the third line of
    // the text, is reported as 3.
    EXPECT_EQ(read.Bad[0].Line, 3);
    EXPECT_NE(read.Bad[0].Reason.find("CODE"), std::string::npos);
    EXPECT_EQ(read.Bad[1].Line, 4);
    EXPECT_EQ(read.Bad[2].Line, 5);
    EXPECT_NE(read.Bad[2].Reason.find("ARV"), std::string::npos);
    EXPECT_NE(read.Bad[0].File.find("in.csv"), std::string::npos);
    EXPECT_EQ(read.Totals.Bad, 3);
    EXPECT_EQ(At(read, "5339452511"), 11000);
    EXPECT_EQ(At(read, "5339452514"), 14000);
    // A refused row leaves its cell at 0, while the good row after it is still stored.
    EXPECT_EQ(At(read, "5339452513"), 0);
}

TEST(OpenDataFile, RowsBeforeAColumnLineStopTheFile) {
    Read read;
    ReadText("# no columns named here\n5339452511,1,2,1.1\n", read);
    EXPECT_FALSE(read.Ok);
    // The error names the line of the first row met without known columns, here the second.
    EXPECT_NE(read.Error.find(":2:"), std::string::npos) << read.Error;

    Read missing;
    missing.Ok = ReadOpenData("/nonexistent/in.csv", missing.Values, missing.Totals, nullptr,
                              nullptr, missing.Error);
    EXPECT_FALSE(missing.Ok);
    EXPECT_NE(missing.Error.find("/nonexistent/in.csv"), std::string::npos);
}

TEST(OpenDataFile, CellsFarFromTheTableAreCountedNotKept) {
    Read read;
    ReadText("# CODE, ARV\n2020000011, 1.0\n5339452511, 1.0\n", read);
    ASSERT_TRUE(read.Ok);
    EXPECT_EQ(read.Totals.Outside, 1);
    // Only the nearby cell has a primary entry; the outside row made none.
    EXPECT_EQ(read.Values.PrimaryCount(), 1u);
}
