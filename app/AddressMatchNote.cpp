/*
 * Grades how far the reported address agrees with the typed one and words the grade as one
 * sentence: a warning when nothing or at most the municipality matches, a plain confirmation from
 * the town level down.
 */
#include "app/AddressMatchNote.h"

#include "sites/AddressText.h"

namespace TolveraUnit {

QString AddressMatchNote(const QString& typed, const QString& reported) {
    if (typed.trimmed().isEmpty() || reported.trimmed().isEmpty())
        return QString();
    const Sites::GeocodeLevel level =
        Sites::MatchLevel(Sites::ParseAddress(typed), Sites::ParseAddress(reported));
    const std::string_view word = Sites::LevelText(level);
    const QString levelText = QString::fromUtf8(word.data(), static_cast<qsizetype>(word.size()));
    switch (level) {
    case Sites::GeocodeLevel::None:
        // Both texts go in with one arg call, so a "%2" inside an address is not taken for a
        // placeholder.
        return QStringLiteral("注意: 検索結果「%1」は入力した住所「%2」と別の場所です")
            .arg(reported, typed);
    case Sites::GeocodeLevel::Prefecture:
    case Sites::GeocodeLevel::Municipality:
        return QStringLiteral("注意: 検索結果「%1」は入力した住所の%2までしか一致していません"
                              "。位置は%2の代表点です")
            .arg(reported, levelText);
    case Sites::GeocodeLevel::Town:
    case Sites::GeocodeLevel::Chome:
    case Sites::GeocodeLevel::Block:
        break;
    }
    return QStringLiteral("検索結果「%1」は入力した住所の%2まで一致しています")
        .arg(reported, levelText);
}

} // namespace TolveraUnit
