#pragma once
// Japanese addresses as a list holds them and as the address search returns them, read into the
// same parts so that the two can be compared, and the text that is asked.
//
// Reading (the same for an input address and for a returned title):
//  - full-width letters, digits and signs become their plain forms (NFKC; half-width katakana
//    become full-width), and the hyphens, dashes and minus signs people type between numbers
//    become "-";
//  - a leading postcode ("〒160-0023", "160-0023", "〒1600023") is dropped, and so are blanks
//    inside the name;
//  - the name is split into prefecture (one of the 47), municipality (a city, ward, town or
//    village; a district's town or village with its 郡; a designated city with its ward) and
//    町字 (the town or district name, "大字" dropped, ヶ/ケ/ヵ/が read alike);
//  - the house number follows: up to three numbers, 丁目, 番(地) and 号 in that order, in any of
//    the usual notations: "二丁目8-1", "2-8-1", "２丁目８番１号", "2丁目8番地の1". Kanji numerals
//    count as numbers before 丁目 (and after it before 番 and 号), not elsewhere: "一番町" is a
//    name. Numerals before 条, 線 and 地割 belong to the name ("北1条西" is "北一条西");
//  - whatever follows the house number (a blank, then a building, a floor, a room) is dropped.
//
// The level of a match: how much of the input address the returned title covers, finest first
// 番地/号, 丁目, 町字, 市区町村, 都道府県 (MatchLevel).

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace Sites {

// How much of an input address a match covers; a larger value is finer.
enum class GeocodeLevel : std::uint8_t {
    None,         // the match names another place
    Prefecture,   // 都道府県
    Municipality, // 市区町村
    Town,         // 町字
    Chome,        // 丁目
    Block,        // 番地/号
};

// "番地/号", "丁目", "町字", "市区町村", "都道府県" (UTF-8; empty for None): fixed words, the
// geocode_level column's values.
std::string_view LevelText(GeocodeLevel level);

// The level a word names: the column's words, or block, chome, town, municipality, prefecture.
std::optional<GeocodeLevel> LevelNamed(std::string_view word);

struct AddressParts {
    QString Prefecture;   // "東京都"; empty when the text names none
    QString Municipality; // "新宿区", "横浜市中区", "虻田郡倶知安町"
    QString Town;         // the 町字 as compared: "大字" dropped, ヶ ケ ヵ が as ケ
    std::vector<unsigned> Numbers; // 丁目, 番(地), 号, in order; at most three
    bool Chome = false;            // the first number is a 丁目
    QString Query;                 // what the address search is asked
};

// The parts of an address or of a returned title.
AddressParts ParseAddress(const QString& text);

// How much of `input` the match `title` covers. None when the title names another place: another
// prefecture, municipality, town or number, or too little to tell.
GeocodeLevel MatchLevel(const AddressParts& input, const AddressParts& title);

} // namespace Sites
