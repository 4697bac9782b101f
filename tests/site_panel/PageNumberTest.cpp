// The page's numbers ("." whatever the locale) read to the value that 取得 reads from the boxes,
// under a locale with "." and under one with ",".

#include "rtl/PageNumber.h"
#include "rtl/SysUtils.h"
#include "site_panel/SiteQuery.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using namespace TolveraUnit;

// Runs the tests under a Japanese and a German default locale, whose decimal separators are "."
// and ",", and checks that a number the page writes with "." keeps its value. SetUp changes the
// default locale of the whole process, so TearDown sets the C locale again for whatever runs next.
class PageNumber : public testing::TestWithParam<QLocale::Language> {
protected:
    void SetUp() override {
        QLocale::setDefault(
            QLocale(GetParam(), GetParam() == QLocale::German ? QLocale::Germany : QLocale::Japan));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_P(PageNumber, AReportedNumberGoesIntoTheBoxAsTheLookupReadsIt) {
    const QChar separator = SysUtils::DecimalSeparator();
    const char* const numbers[] = {"35.689500", "139.691700", "-35.6895", "1e1", "36", " 35.6 "};
    for (const char* number : numbers) {
        SCOPED_TRACE(number);
        const QString page = QString::fromLatin1(number);
        long double fromPage = 0, fromBox = 0;
        ASSERT_TRUE(SysUtils::ReadPageNumber(page, fromPage));
        const QString box = SysUtils::PageNumberForBox(page);
        // Under German "35.689500" becomes "35,689500"; "36" and "1e1" have no point and stay as
        // they are.
        EXPECT_EQ(box, QString(page).replace(QLatin1Char('.'), separator));
        ASSERT_TRUE(SysUtils::TryStrToFloat(box, fromBox)) << box.toStdString();
        // Compared exactly: both routes must give the same long double.
        EXPECT_EQ(fromBox, fromPage);
    }
    // Anything else is copied as it came (the box then refuses it with its own message).
    for (const char* text : {"35,6", "abc", "", "1.2.3", "<b>X</b>"}) {
        long double value = 0;
        EXPECT_FALSE(SysUtils::ReadPageNumber(QString::fromLatin1(text), value)) << text;
        // "35,6" is refused as a page number even under German, where the box itself would use the
        // comma.
        EXPECT_EQ(SysUtils::PageNumberForBox(QString::fromLatin1(text)), QString::fromLatin1(text));
    }
}

TEST_P(PageNumber, TheSitePanelsQuestionsAreReadWithThePagesPoint) {
    TSiteQuery query;
    QString reason;
    ASSERT_TRUE(ParseSiteQuery(QUrl("tolvera://map/halfsquare?lat=35.689500&lon=139.691700"), query,
                               reason))
        << reason.toStdString();
    EXPECT_EQ(query.Lat, 35.6895f);
    EXPECT_EQ(query.Lon, 139.6917f);
    // The comma is refused under both locales, so the question's meaning does not depend on the
    // user's settings.
    EXPECT_FALSE(
        ParseSiteQuery(QUrl("tolvera://map/halfsquare?lat=35,6895&lon=139,6917"), query, reason));
}

INSTANTIATE_TEST_SUITE_P(Locales, PageNumber, testing::Values(QLocale::Japanese, QLocale::German));

} // namespace
