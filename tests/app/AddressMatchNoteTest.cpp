// The address box's tooltip after 検索: how much of the typed address the reported one covers,
// so that a municipality-only match is seen as such.

#include "app/AddressMatchNote.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressMatchNote, SaysHowMuchOfTheTypedAddressTheReportCovers) {
    const struct {
        const char* Typed;
        const char* Reported;
        const char* Note; // a part of it; empty: no note at all
        bool Warning;
    } cases[] = {
        {"東京都新宿区西新宿２丁目８番１号", "東京都新宿区西新宿二丁目8番", "番地/号まで一致",
         false},
        {"東京都新宿区西新宿2-8-1", "東京都新宿区西新宿二丁目", "丁目まで一致", false},
        {"東京都新宿区西新宿2-8-1", "東京都新宿区西新宿", "町字まで一致", false},
        {"東京都新宿区西新宿2-8-1", "東京都新宿区", "市区町村までしか一致していません", true},
        {"東京都新宿区西新宿2-8-1", "東京都", "都道府県までしか一致していません", true},
        {"東京都新宿区西新宿2-8-1", "大阪府大阪市北区", "別の場所", true},
        {"", "東京都新宿区", "", false},
        {"東京都新宿区", "", "", false},
    };
    for (const auto& c : cases) {
        const QString note = TolveraUnit::AddressMatchNote(QString::fromUtf8(c.Typed),
                                                           QString::fromUtf8(c.Reported));
        SCOPED_TRACE(c.Reported);
        if (*c.Note == '\0') {
            EXPECT_TRUE(note.isEmpty()) << note.toStdString();
            continue;
        }
        EXPECT_TRUE(note.contains(QString::fromUtf8(c.Note))) << note.toStdString();
        EXPECT_EQ(note.startsWith(QStringLiteral("注意")), c.Warning) << note.toStdString();
        EXPECT_TRUE(note.contains(QString::fromUtf8(c.Reported)));
    }
}

} // namespace
