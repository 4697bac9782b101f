#include "hazard/TIdHTTP.h"

#include <algorithm>

TIdHTTP::TIdHTTP(TComponent* AOwner)
    : TComponent(AOwner), FClient(std::make_unique<Hazard::HttpClient>()) {}

TIdHTTP::~TIdHTTP() = default;

QString TIdHTTP::Accept() const {
    return QString::fromStdString(FClient->Settings().accept);
}
void TIdHTTP::SetAccept(const QString& value) {
    FClient->Settings().accept = value.toStdString();
}

QString TIdHTTP::UserAgent() const {
    return QString::fromStdString(FClient->Settings().userAgent);
}
void TIdHTTP::SetUserAgent(const QString& value) {
    FClient->Settings().userAgent = value.toStdString();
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
    // 0 would mean "no limit" to libcurl; the program never waits without one.
    FClient->Settings().connectTimeout = std::chrono::milliseconds(std::max(1, milliseconds));
}

int TIdHTTP::ReadTimeout() const {
    return static_cast<int>(FClient->Settings().totalTimeout.count());
}
void TIdHTTP::SetReadTimeout(int milliseconds) {
    FClient->Settings().totalTimeout = std::chrono::milliseconds(std::max(1, milliseconds));
}

std::string TIdHTTP::Get(const std::string& url) {
    return FClient->Get(url);
}
