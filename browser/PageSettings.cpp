#include "browser/PageSettings.h"

#include "hazard/ServiceSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace TolveraUnit {

namespace {

using Hazard::IsWebAddress;

bool IsTileTemplate(const QString& text) {
    // The placeholders are not valid in a URL: check the address with them filled in.
    QString filled = text;
    filled.replace(QLatin1String("{z}"), QLatin1String("0"))
        .replace(QLatin1String("{x}"), QLatin1String("0"))
        .replace(QLatin1String("{y}"), QLatin1String("0"));
    return text.contains(QLatin1String("{z}")) && text.contains(QLatin1String("{x}")) &&
           text.contains(QLatin1String("{y}")) && IsWebAddress(filled);
}

// "https://host/xyz/std/{z}/{x}/{y}.png" -> "https://host/xyz/": the folder above the map's own.
QString TileRoot(const QString& tileUrl) {
    // Needs a template that contains {z}, which the caller ensures by substituting the default
    // first. When {z} directly follows an https host, the last slash left is the second one of
    // "://", at index 7, below authority at 8; the host itself is then the root.
    QString before = tileUrl.left(tileUrl.indexOf(QLatin1String("{z}")));
    const qsizetype authority = before.indexOf(QLatin1String("://")) + 3;
    if (before.endsWith(QLatin1Char('/')))
        before.chop(1);
    const qsizetype slash = before.lastIndexOf(QLatin1Char('/'));
    return slash >= authority ? before.left(slash + 1) : before + QLatin1Char('/');
}

QString Problem(const char* key, const QString& value) {
    return Hazard::UnusableSettingText(QLatin1String(key), value);
}

// A setting's text; a value that is no text is noted as one that cannot be used (and reads as
// the empty text, so that its default is used).
QString StoredText(const QSettings& store, const char* key, QStringList& problems) {
    QString text;
    if (!Hazard::SettingText(store, QLatin1String(key), text)) {
        problems << Problem(key, text);
        text.clear();
    }
    return text;
}

QString JsonString(const QString& text) {
    // A QJsonDocument holds only an array or an object, so the text travels in a one-element array
    // whose brackets are cut off again: a"b becomes ["a\"b"], then "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

TPageSettings PageSettingsFrom(const QString& serviceBaseUrl, const QString& tileUrl,
                               const QString& addressSearchUrl) {
    TPageSettings settings;

    // By the rule that 取得 and the tools read it with.
    const Hazard::ServiceAddress service = Hazard::ServiceAddressFrom(serviceBaseUrl);
    if (!service.Problem.isEmpty())
        settings.Problems << service.Problem;
    settings.ServiceBaseUrl = service.Url;

    settings.TileUrl = tileUrl.trimmed();
    if (settings.TileUrl.isEmpty()) {
        settings.TileUrl = QString::fromLatin1(DefaultTileUrl);
    } else if (!IsTileTemplate(settings.TileUrl)) {
        settings.Problems << Problem("map/tileUrl", tileUrl);
        settings.TileUrl = QString::fromLatin1(DefaultTileUrl);
    }
    const QString root = TileRoot(settings.TileUrl);
    settings.PaleTileUrl = root + QStringLiteral("pale/{z}/{x}/{y}.png");
    settings.PhotoTileUrl = root + QStringLiteral("seamlessphoto/{z}/{x}/{y}.jpg");

    settings.AddressSearchUrl = addressSearchUrl.trimmed();
    if (settings.AddressSearchUrl.isEmpty()) {
        settings.AddressSearchUrl = QString::fromLatin1(DefaultAddressSearchUrl);
    } else if (!IsWebAddress(settings.AddressSearchUrl)) {
        settings.Problems << Problem("map/addressSearchUrl", addressSearchUrl);
        settings.AddressSearchUrl = QString::fromLatin1(DefaultAddressSearchUrl);
    }
    return settings;
}

TPageSettings ReadPageSettings() {
    const QSettings store(QStringLiteral("Tolvera"), QStringLiteral("Tolvera"));
    QStringList unreadable;
    const QString base = StoredText(store, Hazard::ServiceBaseUrlKey, unreadable);
    const QString tiles = StoredText(store, "map/tileUrl", unreadable);
    const QString search = StoredText(store, "map/addressSearchUrl", unreadable);
    TPageSettings settings = PageSettingsFrom(base, tiles, search);
    settings.Problems = unreadable + settings.Problems;
    return settings;
}

QString PageSettingsScript(const TPageSettings& settings, const QUrl& pageUrl,
                           const QString& siteKey) {
    const QJsonObject values{{"serviceBaseUrl", settings.ServiceBaseUrl},
                             {"tileUrl", settings.TileUrl},
                             {"paleTileUrl", settings.PaleTileUrl},
                             {"photoTileUrl", settings.PhotoTileUrl},
                             {"addressSearchUrl", settings.AddressSearchUrl},
                             {"problems", QJsonArray::fromStringList(settings.Problems)},
                             {"siteKey", siteKey}};
    // Only the top document at the map page's address gets them (the same test as the external
    // object's); frozen, and fixed on the window so that page script cannot replace them. Built
    // by joining, never by replacing markers: an address or a value may hold any text.
    return QStringLiteral("(function () {\n\"use strict\";\nconst PAGE = ") +
           JsonString(pageUrl.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded)) +
           QStringLiteral(";\nconst settings = ") +
           QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)) +
           QStringLiteral(R"JS(;
if (window.top !== window) return;
const href = String(window.location.href);
const here = href.indexOf("#") < 0 ? href : href.slice(0, href.indexOf("#"));
let same = here === PAGE;
if (!same) { try { same = decodeURI(here) === decodeURI(PAGE); } catch (e) { same = false; } }
if (!same) return;
Object.freeze(settings.problems);
Object.defineProperty(window, "TOLVERA_SETTINGS", {
  value: Object.freeze(settings), enumerable: false, configurable: false, writable: false
});
})();
)JS");
}

} // namespace TolveraUnit
