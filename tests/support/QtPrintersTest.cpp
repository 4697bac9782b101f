// Failure messages show Qt's texts as texts: every test target gets QtPrinters.h first.

#include <QStringList>
#include <gtest/gtest.h>

namespace {

TEST(QtPrinters, TextsPrintAsTheirCharactersAndBytesEscaped) {
    EXPECT_EQ(testing::PrintToString(QStringLiteral("500m Mesh: 東京")), "\"500m Mesh: 東京\"");
    EXPECT_EQ(testing::PrintToString(QString()), "\"\"");
    EXPECT_EQ(testing::PrintToString(QByteArray("a,\"b\"\n\xEF\xBB\xBF\\")),
              "\"a,\\x22b\\x22\\x0a\\xef\\xbb\\xbf\\x5c\"");
    EXPECT_EQ(testing::PrintToString(QByteArray("\0z", 2)), "\"\\x00z\"");
    // Inside containers too, as a failed comparison of lists shows them.
    EXPECT_EQ(testing::PrintToString(QStringList{"a", "b"}), "{ \"a\", \"b\" }");
}

} // namespace
