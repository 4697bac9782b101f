#pragma once
// Where the hazard service lives, and reading the program's address settings.
//
// The service's base address is the setting service/baseUrl of the platform's settings store,
// QSettings("Tolvera", "Tolvera") (on Linux ~/.config/Tolvera/Tolvera.conf, group [service], key
// baseUrl). One rule reads it for the window's 取得, the map page and the tools, so that a value
// one of them refuses is refused by all, with the same notice, and nothing is ever asked of it.
// (The map's own settings are browser/PageSettings.h.)

#include <QString>

class QSettings;

namespace Hazard {

inline constexpr char DefaultServiceBaseUrl[] = "https://www.j-shis.bosai.go.jp";
inline constexpr char ServiceBaseUrlKey[] = "service/baseUrl";

// A base address as the rule leaves it. Url is what is asked: the value, normalised, or the
// default. Problem is the notice when a value was set but cannot be used, else empty.
struct ServiceAddress {
    QString Url;
    QString Problem;
};

// The rule. Blanks around the value are dropped; a missing or blank value is the default. A bare
// host ("127.0.0.1:8080") is asked over plain http, and trailing slashes are dropped. What is
// left must be an http or https address with a host and without a user name, a password, a query
// or a fragment; otherwise the default is used and Problem says so (UnusableSettingText).
ServiceAddress ServiceAddressFrom(const QString& stored);

// The rule over the settings store (a value stored as a list, such as an unquoted one with a
// comma, is read as its text: SettingText).
ServiceAddress ReadServiceAddress();

// ReadServiceAddress's Url: what 取得, the site panel and the tools ask.
QString ServiceBaseUrl();

// True for an http or https address with a host and no user name or password.
bool IsWebAddress(const QString& text);

// The notice for a setting that cannot be used: "KEY の値「VALUE」は使えないため既定値を使います"
// (the value cut to 200 characters). Context "ServiceSettings": the tools print it in their
// language.
QString UnusableSettingText(const QString& key, const QString& value);

// A setting's text whatever form the store holds it in. The store reads an unquoted value with a
// comma as a list of texts: its parts are joined again with commas (blanks after a comma are
// lost; quote such a value to keep it exactly). Empty when the key is missing. False for a value
// that is no text (such as @Rect(...)): `text` then names its kind, for the notice.
bool SettingText(const QSettings& store, const QString& key, QString& text);

// The address search (GSI's by default; the window's map page and the site-list batches alike):
// the address is appended, percent-encoded.
inline constexpr char DefaultAddressSearchUrl[] =
    "https://msearch.gsi.go.jp/address-search/AddressSearch?q=";

// Key "map/addressSearchUrl" of the same store, read as text whatever its form (SettingText);
// the default when missing, blank, or no http or https address (IsWebAddress).
QString AddressSearchUrl();

} // namespace Hazard
