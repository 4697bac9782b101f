/*
 * Turns a rule and a half square into the record that the table stores. HalfSquareValue either
 * looks up the one cell at the square's centre or takes the overlapped cells from HalfSquareShares
 * and hands them to CombineShares. ParseRule compares text with what RuleName returns, so reading
 * and writing a rule's name share one set of spellings.
 */
#include "tablebuild/Rule.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace TableBuild {

// The match is exact, case included; when it fails, rule keeps the value it had.
bool ParseRule(std::string_view text, TRule& rule) {
    for (const TRule candidate : {TRule::Centre, TRule::Max, TRule::Mean}) {
        if (text == RuleName(candidate)) {
            rule = candidate;
            return true;
        }
    }
    return false;
}

const char* RuleName(TRule rule) {
    return rule == TRule::Max ? "max" : rule == TRule::Mean ? "mean" : "centre";
}

QString RuleDescription(TRule rule) {
    switch (rule) {
    case TRule::Max:
        return QCoreApplication::translate(
            "tolvera-mktable", "the largest factor among the 250 m cells that the half square "
                               "overlaps");
    case TRule::Mean:
        return QCoreApplication::translate(
            "tolvera-mktable", "the mean factor of the 250 m cells that the half square overlaps, "
                               "weighted by the area in each");
    case TRule::Centre:
        break;
    }
    return QCoreApplication::translate("tolvera-mktable",
                                       "the factor of the 250 m cell that holds the half square's "
                                       "centre");
}

std::uint16_t CombineShares(const TCellValues& values, const TCellShare* shares, int count,
                            TRule rule) {
    std::uint16_t largest = 0;
    double weighted = 0, weight = 0;
    for (int i = 0; i < count; ++i) {
        const std::uint16_t value = values.At(shares[i].Cell);
        if (value == 0)
            continue; // no data
        largest = std::max(largest, value);
        weighted += value * shares[i].Weight;
        weight += shares[i].Weight;
    }
    // Without data largest is still 0, the no-data record, and the division below is not reached.
    // For the mean, values 12000 and 14000 with weights 1 and 3 give 54000 / 4 = 13500; a half
    // rounds up.
    if (rule == TRule::Max || weight == 0)
        return largest;
    // A weighted mean of records lies between the smallest and the largest: no clamp needed.
    return static_cast<std::uint16_t>(std::floor(weighted / weight + 0.5));
}

std::uint16_t HalfSquareValue(const TCellValues& values, const THalfSquare& square, TRule rule,
                              long double& residual) {
    if (rule == TRule::Centre) {
        long double tokyoLat, tokyoLon, lat, lon;
        HalfSquareCentre(square, tokyoLat, tokyoLon);
        TokyoToWgs(tokyoLat, tokyoLon, lat, lon, &residual);
        TCell cell;
        return CellAt(lat, lon, cell) ? values.At(cell) : 0;
    }
    TCellShare shares[MaxShares];
    // Passing values drops cells without data before they are clipped.
    const int count = HalfSquareShares(square, shares, residual, &values);
    return CombineShares(values, shares, count, rule);
}

} // namespace TableBuild
