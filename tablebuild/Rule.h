#pragma once
// How a 500 m half square of the table (Tokyo Datum) takes its value from the 250 m cells of the
// open data (WGS 84):
// - centre: the cell that holds the half square's centre (taken back to WGS 84);
// - max: the largest value among the cells the half square overlaps (the conservative choice for
//   design: no part of the square is rated below what the data says);
// - mean: the mean of those cells' values, each weighted by the ground area of the half square
//   that lies in it (see Overlap.h).
// Cells without data (the open data has no row for them, or "-") take no part: where the half
// square reaches past the edge of the data (the coast, the edge of a file), max and mean are
// those of the cells with data, the mean's weights taken over the part of the square they cover;
// a square that overlaps no cell with data gets 0, the table's "no data".

#include "tablebuild/CellValues.h"
#include "tablebuild/Overlap.h"

#include <QString>
#include <cstdint>
#include <string_view>

namespace TableBuild {

enum class TRule { Centre, Max, Mean };

// "centre", "max" or "mean".
bool ParseRule(std::string_view text, TRule& rule);
const char* RuleName(TRule rule);
// What the rule does, in one line of the message language.
QString RuleDescription(TRule rule);

// The record of one half square under the rule (factor x 10000; 0 for no data). residual
// (degrees) is the largest error of the inverse conversion used.
std::uint16_t HalfSquareValue(const TCellValues& values, const THalfSquare& square, TRule rule,
                              long double& residual);

// max or mean of the cells' values over the shares, cells without data left out.
std::uint16_t CombineShares(const TCellValues& values, const TCellShare* shares, int count,
                            TRule rule);

} // namespace TableBuild
