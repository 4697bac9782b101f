/*
 * Opens the settings store at each call and keeps no copy, so a later call can see a changed
 * address.
 */
#include "hazard/ServiceSettings.h"

#include <QSettings>

namespace Hazard {

QString ServiceBaseUrl() {
    const QSettings settings(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
    const QString value = settings.value(QStringLiteral("service/baseUrl")).toString().trimmed();
    return value.isEmpty() ? QString::fromLatin1(DefaultServiceBaseUrl) : value;
}

} // namespace Hazard
