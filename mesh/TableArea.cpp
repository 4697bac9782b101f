#include "mesh/TableArea.h"

#include "mesh/SiteLookup.h"

namespace TolveraUnit {

namespace {

QString AreaMessage(const TLatLon& typed, const QString& latText, const QString& lonText) {
    // The numbers as the user typed them, else as the window's boxes read them: the user's
    // decimal separator.
    auto number = [](float value, const QString& text) {
        if (!text.trimmed().isEmpty())
            return text.trimmed();
        return Mesh::FloatText(value).replace(QLatin1Char('.'), SysUtils::DecimalSeparator());
    };
    QString message = QStringLiteral("緯度 %1、経度 %2 は 500Mesh.dat の範囲（日本測地系で緯度 "
                                     "20～46 度、経度 122～154 度）の外です")
                          .arg(number(typed.Lat, latText), number(typed.Lon, lonText));
    switch (Mesh::LikelySlip(typed.Lat, typed.Lon)) {
    case Mesh::PositionSlip::None:
        break;
    case Mesh::PositionSlip::MinusSign:
        message += QStringLiteral("。マイナスの符号が余分ではありませんか");
        break;
    case Mesh::PositionSlip::Swapped:
        message += QStringLiteral("。緯度と経度が入れ替わっていませんか");
        break;
    case Mesh::PositionSlip::SwappedAndMinusSign:
        message += QStringLiteral("。緯度と経度が入れ替わり、マイナスの符号が余分ではありませんか");
        break;
    }
    return message;
}

} // namespace

bool InTableArea(const TLatLon& tokyo) {
    // Up to the far edges of the last record's half square (15" of latitude and 22.5" of
    // longitude beyond 46 N, 154 E). Written as "not below" / "below" so that a NaN fails.
    constexpr long double North = 46.0L + 15.0L / 3600.0L;
    constexpr long double East = 154.0L + 22.5L / 3600.0L;
    return tokyo.Lat >= 20.0f && tokyo.Lat < North && tokyo.Lon >= 122.0f && tokyo.Lon < East;
}

EOutsideTableArea::EOutsideTableArea(const TLatLon& typed, const QString& latText,
                                     const QString& lonText)
    : Exception(AreaMessage(typed, latText, lonText)) {}

} // namespace TolveraUnit
