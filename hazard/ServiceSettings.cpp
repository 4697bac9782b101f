#include "hazard/ServiceSettings.h"

#include <QSettings>
#include <QUrl>

namespace Hazard {

QString ServiceBaseUrl() {
    const QSettings settings(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
    const QString value = settings.value(QStringLiteral("service/baseUrl")).toString().trimmed();
    return value.isEmpty() ? QString::fromLatin1(DefaultServiceBaseUrl) : value;
}

QString AddressSearchUrl() {
    const QSettings settings(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
    const QString value =
        settings.value(QStringLiteral("map/addressSearchUrl")).toString().trimmed();
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() &&
                     (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
    return web ? value : QString::fromLatin1(DefaultAddressSearchUrl);
}

} // namespace Hazard
