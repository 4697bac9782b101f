/*
 * Turns stored settings into addresses to ask, with a built-in default for a missing or unusable
 * value. SettingText flattens the stored form to text, ServiceAddressFrom normalises it, and
 * IsWebAddress has the final say. The service address carries a notice when refused; the search
 * address falls back silently. Each read opens the store anew.
 */
#include "hazard/ServiceSettings.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <QUrl>

namespace Hazard {

bool IsWebAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty();
}

QString UnusableSettingText(const QString& key, const QString& value) {
    // One arg call fills both places, so a percent sequence inside either text stays as it is.
    return QCoreApplication::translate("ServiceSettings",
                                       "%1 の値「%2」は使えないため既定値を使います")
        .arg(key, value.left(200));
}

ServiceAddress ServiceAddressFrom(const QString& stored) {
    QString base = stored.trimmed();
    if (base.isEmpty())
        return {QString::fromLatin1(DefaultServiceBaseUrl), QString()};
    if (!base.contains(QLatin1String("://")))
        base.prepend(QLatin1String("http://"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The request's target is appended to the base: a query or a fragment would swallow it.
    if (!IsWebAddress(base) || base.contains(QLatin1Char('?')) || base.contains(QLatin1Char('#')))
        return {QString::fromLatin1(DefaultServiceBaseUrl),
                UnusableSettingText(QLatin1String(ServiceBaseUrlKey), stored)};
    return {base, QString()};
}

bool SettingText(const QSettings& store, const QString& key, QString& text) {
    text.clear();
    const QVariant value = store.value(key);
    // A missing key is no fault: the text stays empty and the caller's default applies.
    if (!value.isValid())
        return true;
    if (value.metaType().id() == QMetaType::QStringList) {
        text = value.toStringList().join(QLatin1Char(','));
        return true;
    }
    if (value.metaType().id() == QMetaType::QString ||
        value.metaType().id() == QMetaType::QByteArray) {
        text = value.toString();
        return true;
    }
    // Named by its kind in the notice.
    text = QStringLiteral("@%1(…)").arg(QString::fromLatin1(value.typeName()));
    return false;
}

ServiceAddress ReadServiceAddress() {
    const QSettings store(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
    const QString key = QLatin1String(ServiceBaseUrlKey);
    QString text;
    if (!SettingText(store, key, text))
        return {QString::fromLatin1(DefaultServiceBaseUrl), UnusableSettingText(key, text)};
    return ServiceAddressFrom(text);
}

QString ServiceBaseUrl() {
    return ReadServiceAddress().Url;
}

QString AddressSearchUrl() {
    const QSettings store(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
    QString value;
    // The result can be ignored: a kind name such as "@QRect(…)" is no web address and gives the
    // default. No scheme is added here, so a bare host does too.
    SettingText(store, QStringLiteral("map/addressSearchUrl"), value);
    value = value.trimmed();
    return IsWebAddress(value) ? value : QString::fromLatin1(DefaultAddressSearchUrl);
}

} // namespace Hazard
