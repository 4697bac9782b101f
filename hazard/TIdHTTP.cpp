#include "hazard/TIdHTTP.h"

namespace {

// A header value goes on the request as it stands: a line break in it would end the header and
// start another. Every control character (C0, DEL, C1) is refused, tab included.
std::string CheckedHeaderValue(const char* property, const QString& value) {
    for (const QChar c : value)
        if (c.category() == QChar::Other_Control)
            throw Exception(QStringLiteral("%1 に制御文字 (U+%2) は使えません")
                                .arg(QLatin1String(property))
                                .arg(QString::number(c.unicode(), 16)
                                         .toUpper()
                                         .rightJustified(4, QLatin1Char('0'))));
    return value.toStdString();
}

// A request keeps the window waiting while it runs: never without a limit, never past a minute.
std::chrono::milliseconds CheckedTimeout(const char* property, int milliseconds) {
    if (milliseconds < TIdHTTP::kMinTimeoutMs || milliseconds > TIdHTTP::kMaxTimeoutMs)
        throw Exception(QStringLiteral("%1 は %2 から %3 ミリ秒の範囲で指定してください (%4)")
                            .arg(QLatin1String(property))
                            .arg(TIdHTTP::kMinTimeoutMs)
                            .arg(TIdHTTP::kMaxTimeoutMs)
                            .arg(milliseconds));
    return std::chrono::milliseconds(milliseconds);
}

} // namespace

TIdHTTP::TIdHTTP(TComponent* AOwner)
    : TComponent(AOwner), FClient(std::make_unique<Hazard::HttpClient>()) {}

TIdHTTP::~TIdHTTP() = default;

QString TIdHTTP::Accept() const {
    return QString::fromStdString(FClient->Settings().accept);
}
void TIdHTTP::SetAccept(const QString& value) {
    FClient->Settings().accept = CheckedHeaderValue("Accept", value);
}

QString TIdHTTP::UserAgent() const {
    return QString::fromStdString(FClient->Settings().userAgent);
}
void TIdHTTP::SetUserAgent(const QString& value) {
    FClient->Settings().userAgent = CheckedHeaderValue("UserAgent", value);
}

bool TIdHTTP::AllowCookies() const {
    return FClient->Settings().allowCookies;
}
void TIdHTTP::SetAllowCookies(bool value) {
    FClient->Settings().allowCookies = value;
}

int TIdHTTP::ConnectTimeout() const {
    return static_cast<int>(FClient->Settings().connectTimeout.count());
}
void TIdHTTP::SetConnectTimeout(int milliseconds) {
    FClient->Settings().connectTimeout = CheckedTimeout("ConnectTimeout", milliseconds);
}

int TIdHTTP::ReadTimeout() const {
    return static_cast<int>(FClient->Settings().totalTimeout.count());
}
void TIdHTTP::SetReadTimeout(int milliseconds) {
    FClient->Settings().totalTimeout = CheckedTimeout("ReadTimeout", milliseconds);
}

std::string TIdHTTP::Get(const std::string& url) {
    return FClient->Get(url);
}
