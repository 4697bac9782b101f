// Addresses read into their parts, and the level of a match: the notations a list uses for one
// address read alike, and a title covers an address as far as it names the same places.

#include "sites/AddressText.h"

#include <gtest/gtest.h>

namespace {

using Sites::AddressParts;
using Sites::GeocodeLevel;
using Sites::MatchLevel;
using Sites::ParseAddress;

QString U(const char* text) {
    return QString::fromUtf8(text);
}

struct ReadCase {
    const char* Text;
    const char* Prefecture;
    const char* Municipality;
    const char* Town;
    std::vector<unsigned> Numbers;
    const char* Query;
};

class AddressReading : public testing::TestWithParam<ReadCase> {};

TEST_P(AddressReading, GivesThePartsAndTheQuery) {
    const ReadCase& c = GetParam();
    const AddressParts parts = ParseAddress(U(c.Text));
    EXPECT_EQ(parts.Prefecture, U(c.Prefecture));
    EXPECT_EQ(parts.Municipality, U(c.Municipality));
    EXPECT_EQ(parts.Town, U(c.Town));
    EXPECT_EQ(parts.Numbers, c.Numbers);
    EXPECT_EQ(parts.Query, U(c.Query));
    // The query reads as what was read.
    const AddressParts again = ParseAddress(parts.Query);
    EXPECT_EQ(again.Query, parts.Query);
    EXPECT_EQ(again.Numbers, parts.Numbers);
    EXPECT_EQ(again.Town, parts.Town);
}

INSTANTIATE_TEST_SUITE_P(
    Notations, AddressReading,
    testing::Values(
        // One address in the notations lists use: the same parts, the same query.
        ReadCase{"東京都新宿区西新宿二丁目8-1",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2, 8, 1},
                 "東京都新宿区西新宿2-8-1"},
        ReadCase{"東京都新宿区西新宿2-8-1",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2, 8, 1},
                 "東京都新宿区西新宿2-8-1"},
        ReadCase{"東京都新宿区西新宿２丁目８番１号",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2, 8, 1},
                 "東京都新宿区西新宿2-8-1"},
        ReadCase{"東京都新宿区西新宿2丁目8番地の1",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2, 8, 1},
                 "東京都新宿区西新宿2-8-1"},
        ReadCase{"東京都新宿区西新宿二丁目八番一号",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2, 8, 1},
                 "東京都新宿区西新宿2-8-1"},
        ReadCase{"東京都新宿区西新宿2－8－1",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2, 8, 1},
                 "東京都新宿区西新宿2-8-1"},
        ReadCase{"東京都新宿区西新宿2ー8ー1",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2, 8, 1},
                 "東京都新宿区西新宿2-8-1"},
        // A postcode in front, blanks, a building after the number.
        ReadCase{"〒160-0023 東京都 新宿区 西新宿2-8-1 新宿NSビル3F",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2, 8, 1},
                 "東京都新宿区西新宿2-8-1"},
        ReadCase{"〒１６０－００２３　東京都新宿区西新宿２－８－１　都庁第一本庁舎",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2, 8, 1},
                 "東京都新宿区西新宿2-8-1"},
        ReadCase{"1600023東京都新宿区西新宿2丁目",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2},
                 "東京都新宿区西新宿2丁目"},
        // A room number after the house number is no fourth number.
        ReadCase{"東京都新宿区西新宿2-8-1-301",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2, 8, 1},
                 "東京都新宿区西新宿2-8-1"},
        // Kanji numerals of names stay names; those before 条 are read as numbers.
        ReadCase{"東京都千代田区一番町10",
                 "東京都",
                 "千代田区",
                 "一番町",
                 {10},
                 "東京都千代田区一番町10"},
        ReadCase{"北海道札幌市中央区北一条西二丁目",
                 "北海道",
                 "札幌市中央区",
                 "北1条西",
                 {2},
                 "北海道札幌市中央区北1条西2丁目"},
        ReadCase{"北海道札幌市中央区北1条西2丁目",
                 "北海道",
                 "札幌市中央区",
                 "北1条西",
                 {2},
                 "北海道札幌市中央区北1条西2丁目"},
        // Districts, municipalities with 市 町 村 inside their names, 大字, ケ.
        ReadCase{"北海道虻田郡倶知安町南1条東",
                 "北海道",
                 "虻田郡倶知安町",
                 "南1条東",
                 {},
                 "北海道虻田郡倶知安町南1条東"},
        ReadCase{"東京都武蔵村山市", "東京都", "武蔵村山市", "", {}, "東京都武蔵村山市"},
        ReadCase{"三重県四日市市", "三重県", "四日市市", "", {}, "三重県四日市市"},
        ReadCase{"長野県大町市", "長野県", "大町市", "", {}, "長野県大町市"},
        ReadCase{"群馬県佐波郡玉村町", "群馬県", "佐波郡玉村町", "", {}, "群馬県佐波郡玉村町"},
        ReadCase{"埼玉県さいたま市大宮区",
                 "埼玉県",
                 "さいたま市大宮区",
                 "",
                 {},
                 "埼玉県さいたま市大宮区"},
        ReadCase{"千葉県市川市大字大野町3丁目",
                 "千葉県",
                 "市川市",
                 "大野町",
                 {3},
                 "千葉県市川市大字大野町3丁目"},
        ReadCase{"東京都千代田区霞が関1-1",
                 "東京都",
                 "千代田区",
                 "霞ケ関",
                 {1, 1},
                 "東京都千代田区霞が関1-1"},
        // No prefecture; only a prefecture; a rural lot number.
        ReadCase{"新宿区西新宿2-8-1", "", "新宿区", "西新宿", {2, 8, 1}, "新宿区西新宿2-8-1"},
        ReadCase{"東京都", "東京都", "", "", {}, "東京都"},
        ReadCase{"長野県北安曇郡白馬村大字北城123番地4",
                 "長野県",
                 "北安曇郡白馬村",
                 "北城",
                 {123, 4},
                 "長野県北安曇郡白馬村大字北城123-4"},
        ReadCase{"  ", "", "", "", {}, ""},
        // Blanks inside words join them; a second 〒 is dropped (found by fuzzing: the query
        // read otherwise than the address).
        ReadCase{"東京都新宿区西新宿二 丁\n目",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2},
                 "東京都新宿区西新宿2丁目"},
        ReadCase{"〒160-0023〒東京都新宿区西新宿2丁目 8-1",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2, 8, 1},
                 "東京都新宿区西新宿2-8-1"},
        ReadCase{"東京都新宿区西新宿2 丁目",
                 "東京都",
                 "新宿区",
                 "西新宿",
                 {2},
                 "東京都新宿区西新宿2丁目"},
        // A long vowel mark after a blank after a numeral is no dash, in the query as here.
        ReadCase{"〒160ー0023 東京都新宿区西新宿二 ー",
                 "東京都",
                 "新宿区",
                 "西新宿二-",
                 {},
                 "東京都新宿区西新宿二-"}));

struct LevelCase {
    const char* Input;
    const char* Title;
    GeocodeLevel Level;
};

class MatchLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(MatchLevels, ComparesTheTitleWithTheInput) {
    const LevelCase& c = GetParam();
    EXPECT_EQ(MatchLevel(ParseAddress(U(c.Input)), ParseAddress(U(c.Title))), c.Level)
        << c.Input << " / " << c.Title;
}

INSTANTIATE_TEST_SUITE_P(
    Rule, MatchLevels,
    testing::Values(
        LevelCase{"東京都新宿区西新宿2-8-1", "東京都新宿区西新宿二丁目8番", GeocodeLevel::Block},
        LevelCase{"東京都新宿区西新宿２丁目８番１号", "東京都新宿区西新宿二丁目8番1号",
                  GeocodeLevel::Block},
        LevelCase{"東京都新宿区西新宿2-8-1", "東京都新宿区西新宿二丁目", GeocodeLevel::Chome},
        LevelCase{"東京都新宿区西新宿2-8-1", "東京都新宿区西新宿", GeocodeLevel::Town},
        LevelCase{"東京都新宿区西新宿2-8-1", "東京都新宿区", GeocodeLevel::Municipality},
        LevelCase{"東京都新宿区西新宿2-8-1", "東京都", GeocodeLevel::Prefecture},
        // The input without its prefecture, or without prefecture and municipality.
        LevelCase{"新宿区西新宿2-8-1", "東京都新宿区西新宿二丁目", GeocodeLevel::Chome},
        LevelCase{"新宿区西新宿2-8-1", "東京都新宿区", GeocodeLevel::Municipality},
        LevelCase{"大手町1-1", "東京都千代田区大手町一丁目", GeocodeLevel::Chome},
        // A lot number in a town without 丁目.
        LevelCase{"長野県北安曇郡白馬村大字北城123番地4", "長野県北安曇郡白馬村大字北城123番地",
                  GeocodeLevel::Block},
        LevelCase{"長野県北安曇郡白馬村北城123-4", "長野県北安曇郡白馬村大字北城",
                  GeocodeLevel::Town},
        // A title finer than the input covers the input, no more.
        LevelCase{"東京都新宿区西新宿", "東京都新宿区西新宿二丁目", GeocodeLevel::Town},
        // Municipalities whose names hold 市 町 村 are no towns.
        LevelCase{"東京都武蔵村山市本町1-1", "東京都武蔵村山市", GeocodeLevel::Municipality},
        LevelCase{"長野県大町市大町1-1", "長野県大町市", GeocodeLevel::Municipality},
        LevelCase{"神奈川県横浜市中区山下町1", "神奈川県横浜市中区", GeocodeLevel::Municipality},
        // The city of a ward covers it, as coarsely as the ward.
        LevelCase{"神奈川県横浜市中区山下町1", "神奈川県横浜市", GeocodeLevel::Municipality},
        // Other places: another 丁目, another town, another municipality, another prefecture.
        LevelCase{"東京都新宿区西新宿2-8-1", "東京都新宿区西新宿三丁目", GeocodeLevel::None},
        LevelCase{"東京都新宿区西新宿2-8-1", "東京都新宿区新宿二丁目", GeocodeLevel::None},
        LevelCase{"東京都新宿区西新宿2-8-1", "東京都中野区西新宿", GeocodeLevel::None},
        LevelCase{"東京都府中市宮町1-1", "広島県府中市", GeocodeLevel::None},
        LevelCase{"東京都新宿区西新宿2-8-1", "", GeocodeLevel::None}));

TEST(GeocodeLevelWords, NameEachLevelAndReadBack) {
    for (const GeocodeLevel level : {GeocodeLevel::Prefecture, GeocodeLevel::Municipality,
                                     GeocodeLevel::Town, GeocodeLevel::Chome, GeocodeLevel::Block})
        EXPECT_EQ(Sites::LevelNamed(Sites::LevelText(level)), level);
    EXPECT_EQ(Sites::LevelText(GeocodeLevel::Block), "番地/号");
    EXPECT_EQ(Sites::LevelNamed("municipality"), GeocodeLevel::Municipality);
    EXPECT_FALSE(Sites::LevelNamed("street"));
    EXPECT_FALSE(Sites::LevelNamed(""));
}

} // namespace
