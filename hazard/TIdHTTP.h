#pragma once
// The main window's HTTP client component: a non-visual component that holds the stored
// settings of the service requests and owns the one client that makes them, so both requests
// of a click go over one connection and share the cookies.
//
// The settings are properties, as a designer-built form stores them. Get is deliberately not
// invokable from page script: the page must not make the program fetch addresses. Page script
// can write the properties, so the writes are checked: a header value with a control character,
// or a time-out outside 1 ms to 60 s, raises an Exception and leaves the setting as it was.

#include "hazard/HttpClient.h"
#include "rtl/Classes.h"

#include <QString>
#include <memory>
#include <string>

class TIdHTTP : public TComponent {
    Q_OBJECT
    // Sent as the Accept header: "text/html, */*".
    Q_PROPERTY(QString Accept READ Accept WRITE SetAccept)
    // Sent as the User-Agent header: "Mozilla/3.0 (compatible; Indy Library)".
    Q_PROPERTY(QString UserAgent READ UserAgent WRITE SetUserAgent)
    // Cookies that replies set are kept in memory and sent back on later requests.
    Q_PROPERTY(bool AllowCookies READ AllowCookies WRITE SetAllowCookies)
    // Redirects are never followed; a redirecting reply is a failure.
    Q_PROPERTY(bool HandleRedirects READ HandleRedirects CONSTANT)
    // Milliseconds to establish the connection.
    Q_PROPERTY(int ConnectTimeout READ ConnectTimeout WRITE SetConnectTimeout)
    // Milliseconds for the whole request; a reply still arriving then is a failure.
    Q_PROPERTY(int ReadTimeout READ ReadTimeout WRITE SetReadTimeout)

public:
    // The range of both time-outs, in milliseconds.
    static constexpr int kMinTimeoutMs = 1;
    static constexpr int kMaxTimeoutMs = 60000;

    explicit TIdHTTP(TComponent* AOwner = nullptr);
    ~TIdHTTP() override;

    QString Accept() const;
    void SetAccept(const QString& value);
    QString UserAgent() const;
    void SetUserAgent(const QString& value);
    bool AllowCookies() const;
    void SetAllowCookies(bool value);
    bool HandleRedirects() const { return false; }
    int ConnectTimeout() const;
    void SetConnectTimeout(int milliseconds);
    int ReadTimeout() const;
    void SetReadTimeout(int milliseconds);

    // Blocking GET of the URL; the reply body. Raises Hazard::EHttpError for a transport
    // failure or a status outside 2xx (see HttpClient).
    std::string Get(const std::string& url);

    // The client itself, for settings without a property (the body size cap).
    Hazard::HttpClient& Client() { return *FClient; }

private:
    std::unique_ptr<Hazard::HttpClient> FClient;
};
