#pragma once
// A small blocking HTTP client on libcurl: one GET at a time into a byte buffer.
//
// One easy handle lives as long as the client, so requests made one after the other reuse the
// connection, and the cookie engine (in memory only, never a file) sends back what earlier
// replies set. The request carries exactly: the request line (HTTP/1.1, the target as written in
// the URL, never percent-encoded or normalised), Host, User-Agent, Accept,
// "Accept-Encoding: identity" and any stored cookies. No proxy is used, whatever the
// environment says; no credentials, no Range, no Expect. https verifies the certificate and the
// host name.
//
// A GET fails with EHttpError for any transport failure (name not resolved, connection
// refused or broken, TLS failure, time-out, a body beyond the size cap) and for any final
// status outside 2xx. Redirects are not followed: a 3xx reply is a failure like any other.
//
// Not thread-safe: one thread uses a client at a time; only Cancel may be called from another.

#include "rtl/SysUtils.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>

namespace Hazard {

// A failed GET. Status() is the reply's status when the failure is one (404, 302 ...), and 0
// for a transport failure; the message then names the status in full (its reason phrase, and
// where a redirect pointed). TimedOut() tells a time-out from the other transport failures.
class EHttpError : public Exception {
public:
    EHttpError(const QString& message, long status, long long retryAfter = 0, bool timedOut = false,
               bool tooLong = false);
    long Status() const { return FStatus; }
    // The wait the reply's Retry-After asked for, in seconds (an HTTP date counted from now);
    // 0 without one.
    long long RetryAfter() const { return FRetryAfter; }
    bool TimedOut() const { return FTimedOut; }
    // The body went beyond HttpSettings::maxBodyBytes.
    bool TooLong() const { return FTooLong; }

private:
    long FStatus;
    long long FRetryAfter;
    bool FTimedOut;
    bool FTooLong;
};

struct HttpSettings {
    std::string accept = "text/html, */*";
    std::string userAgent = "Mozilla/3.0 (compatible; Indy Library)";
    // Cookies that replies set are kept for the life of the client and sent back.
    bool allowCookies = true;
    // Until the connection stands (name resolution and TLS handshake included).
    std::chrono::milliseconds connectTimeout{5000};
    // The whole request, connecting included. A slow or endless body ends here.
    std::chrono::milliseconds totalTimeout{10000};
    // A longer body ends the transfer as a failure rather than filling memory.
    std::size_t maxBodyBytes = 16u * 1024u * 1024u;
};

class HttpClient {
public:
    // https trusts the system's certificate authorities, or, when `trustedCertificates` names a
    // PEM file, the certificates in that file instead (for a private service or a test).
    explicit HttpClient(const std::string& trustedCertificates = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Read at each GET; change them between requests.
    HttpSettings& Settings() { return FSettings; }
    const HttpSettings& Settings() const { return FSettings; }

    // Blocking GET of an http or https URL ("scheme://host[:port]/path?query"); returns the
    // reply body. A URL with user information ("user:password@host") is refused rather than
    // sending credentials.
    std::string Get(const std::string& url);

    // From any thread: the running Get, and every later one, fail at once (within about a
    // second of waiting on the network) instead of running to their time-outs. For shutting
    // down a thread that makes requests.
    void Cancel() noexcept { FCancelled = true; }

private:
    HttpSettings FSettings;
    void* FHandle = nullptr; // CURL*, kept out of the header
    std::atomic<bool> FCancelled{false};
};

// The part of a URL that goes on the request line: the path and query as written ("/" when
// there is no path), without the fragment. Empty when the URL has no "scheme://authority".
std::string RequestTargetOf(const std::string& url);

} // namespace Hazard
