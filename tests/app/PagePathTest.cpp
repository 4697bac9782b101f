/*
 * Checks, one path pair at a time, that the page's path is the program's path with the file name's
 * extension replaced by html, or with html added when there is none.
 */
#include "app/PagePath.h"

#include <gtest/gtest.h>

namespace {

struct PagePathCase {
    const char* exe;
    const char* page;
};

class PagePath : public testing::TestWithParam<PagePathCase> {};

TEST_P(PagePath, ReplacesOnlyTheFileNamesExtension) {
    EXPECT_EQ(TolveraUnit::PagePathFor(QString::fromUtf8(GetParam().exe)),
              QString::fromUtf8(GetParam().page));
}

// Only the last dot of the file name counts: Tolvera.old.bin keeps .old, and the dots in v1.2 and
// app.d are left alone. A trailing dot is an empty extension, so it is not doubled.
INSTANTIATE_TEST_SUITE_P(
    ExecutablePaths, PagePath,
    testing::Values(PagePathCase{"/opt/tolvera/Tolvera", "/opt/tolvera/Tolvera.html"},
                    PagePathCase{"/opt/tolvera/Tolvera.exe", "/opt/tolvera/Tolvera.html"},
                    PagePathCase{"/home/u/bin/Site", "/home/u/bin/Site.html"},
                    PagePathCase{"/srv/v1.2/app.d/Tolvera", "/srv/v1.2/app.d/Tolvera.html"},
                    PagePathCase{"/srv/v1.2/Tolvera.old.bin", "/srv/v1.2/Tolvera.old.html"},
                    PagePathCase{"/tmp/地盤/検索.x", "/tmp/地盤/検索.html"},
                    PagePathCase{"/a.b/c", "/a.b/c.html"},
                    PagePathCase{"/a/trailingdot.", "/a/trailingdot.html"}));

} // namespace
