/*
 * Performs blocking GETs on one libcurl easy handle that lives as long as the client and carries
 * its connection and cookies from one request to the next. Get checks the URL, sets the request's
 * options, runs the transfer, detaches its own locals from the handle and only then turns the
 * outcome into a body or an exception. The C callbacks cannot throw, so they leave what went wrong
 * in structs on Get's stack, which Get reads after libcurl has returned. The cancel flag is the
 * one piece of state meant to be set from another thread during a request.
 */
#include "hazard/HttpClient.h"

#include "hazard/CookieScope.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <vector>

namespace Hazard {

EHttpError::EHttpError(const QString& message, long status, long long retryAfter, bool timedOut,
                       bool tooLong)
    : Exception(message), FStatus(status), FRetryAfter(retryAfter), FTimedOut(timedOut),
      FTooLong(tooLong) {}

namespace {

bool GlobalInitOk() {
    // curl_global_init is not safe to race with other threads; once per process.
    static std::once_flag once;
    static bool ok = false;
    // Callers arriving during the first call wait for it, so ok is settled before anyone reads it.
    // A failure is remembered and not retried.
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

// Shared by one Get and WriteBody. The flags tell apart two aborts that libcurl reports with the
// same write error.
struct Transfer {
    std::string body;
    std::size_t cap = 0;
    bool overCap = false;
    bool outOfMemory = false;
};

// libcurl is C: nothing may be thrown through it. Returning less than was offered aborts the
// transfer with CURLE_WRITE_ERROR.
size_t WriteBody(char* data, size_t size, size_t count, void* user) noexcept {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Compared by subtraction because the body never exceeds the cap, so the difference cannot
    // wrap as a sum might. With a cap of 10 and 8 bytes held, a chunk of 2 fits and one of 3 is
    // refused whole.
    if (n > t->cap - t->body.size()) {
        t->overCap = true;
        return 0;
    }
    try {
        t->body.append(data, n);
    } catch (const std::bad_alloc&) {
        // Get turns this back into bad_alloc once libcurl is off the stack.
        t->outOfMemory = true;
        return 0;
    }
    return n;
}

// What the reply's header lines tell beyond the status: the last status line's reason phrase (a
// reply may follow an interim one) and the final reply's Set-Cookie values.
struct TReplyHeaders {
    std::string Reason;
    std::vector<std::string> SetCookies;
};

// libcurl hands over one header line per call, without a terminating NUL, so the length must come
// from size * count.
size_t ReadHeader(char* data, size_t size, size_t count, void* user) noexcept {
    auto* headers = static_cast<TReplyHeaders*>(user);
    const size_t n = size * count;
    if (CollectSetCookie(data, size, count, &headers->SetCookies) != n)
        return 0;
    const std::string_view line(data, n);
    if (line.starts_with("HTTP/")) {
        std::string& reason = headers->Reason;
        // "HTTP/1.1 403 Forbidden\r\n": after the second blank, up to the line end.
        const size_t code = line.find(' ');
        // In "HTTP/1.1 403 Forbidden" the blanks are at 8 and 12, so the phrase starts at 13.
        // Without a second blank the reason is empty.
        const size_t text = code == std::string_view::npos ? code : line.find(' ', code + 1);
        try {
            reason.assign(text == std::string_view::npos ? std::string_view()
                                                         : line.substr(text + 1));
            while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n'))
                reason.pop_back();
        } catch (...) {
            // The reason only adorns an error message, so running out of memory here does not fail
            // the request.
            reason.clear();
        }
    }
    return n;
}

// Called by libcurl while a transfer runs, at least about once a second; non-zero aborts it.
int AbortWhenCancelled(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
    return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Adds one header line. On failure the old list is untouched and still owned by `list`, so the
// throw leaks nothing.
void Append(Slist& list, const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown)
        throw std::bad_alloc();
    (void)list.release();
    // For a non-empty list the append returns the same head. Without the release above, reset
    // would free the very list it had just taken.
    list.reset(grown);
}

// Position just behind "scheme://authority", or npos.
size_t AuthorityEnd(const std::string& url, size_t& authorityStart) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos || scheme == 0)
        return std::string::npos;
    authorityStart = scheme + 3;
    const size_t end = url.find_first_of("/?#", authorityStart);
    return end == std::string::npos ? url.size() : end;
}

// The host of "scheme://host[:port]", without the brackets of an IPv6 address.
std::string_view HostOf(std::string_view url, size_t authorityStart, size_t authorityEnd) {
    // Get has already refused user information, so outside brackets the first colon is the port's.
    // "[::1]:8080" gives "::1".
    std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
    if (authority.starts_with('['))
        return authority.substr(1, authority.find(']') - 1);
    return authority.substr(0, authority.find(':'));
}

// Prefers the error buffer's specific text; libcurl may leave it empty, and then the code's
// general description is used.
QString CurlMessage(CURLcode code, const char* detail) {
    const QString text = QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(code));
    return QStringLiteral("HTTP request failed: %1").arg(text);
}

// libcurl reads 0 as "no limit"; the client never waits without one.
long Bounded(std::chrono::milliseconds limit) {
    // Zero and negative limits become 1 ms, and the ceiling is one hour, which also fits a 32-bit
    // long.
    return static_cast<long>(std::clamp<std::chrono::milliseconds::rep>(limit.count(), 1, 3600000));
}

} // namespace

std::string RequestTargetOf(const std::string& url) {
    size_t start = 0;
    const size_t end = AuthorityEnd(url, start);
    if (end == std::string::npos)
        return {};
    std::string target = url.substr(end, url.find('#', end) - end);
    if (target.empty() || target.front() == '?')
        target.insert(target.begin(), '/');
    return target;
}

HttpClient::HttpClient(const std::string& trustedCertificates) {
    if (GlobalInitOk())
        FHandle = curl_easy_init();
    if (!FHandle)
        return; // every Get reports it
    // The options below are set once. Get never resets the handle, so they hold for every request.
    CURL* curl = static_cast<CURL*>(FHandle);
    // The cookie engine, in memory: "" names no file to read.
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    if (!trustedCertificates.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, trustedCertificates.c_str());
}

HttpClient::~HttpClient() {
    if (FHandle)
        curl_easy_cleanup(static_cast<CURL*>(FHandle));
}

std::string HttpClient::Get(const std::string& url) {
    CURL* curl = static_cast<CURL*>(FHandle);
    if (!curl)
        throw EHttpError(QStringLiteral("HTTP request failed: libcurl could not be initialised"),
                         0);
    // Nothing clears the flag, so a cancelled client stays unusable.
    if (FCancelled)
        throw EHttpError(QStringLiteral("HTTP request failed: cancelled"), 0);

    size_t authorityStart = 0;
    const size_t authorityEnd = AuthorityEnd(url, authorityStart);
    if (authorityEnd == std::string::npos)
        throw EHttpError(
            QStringLiteral("HTTP request failed: not a URL: %1").arg(QString::fromStdString(url)),
            0);
    if (url.find('@', authorityStart) < authorityEnd)
        throw EHttpError(QStringLiteral("HTTP request failed: the address holds credentials"), 0);
    const std::string target = RequestTargetOf(url);

    Transfer transfer;
    transfer.cap = FSettings.maxBodyBytes;

    // libcurl keeps a pointer to this list rather than a copy, so it must live until the transfer
    // is over.
    Slist headers;
    Append(headers, "Accept: " + FSettings.accept);
    // Nothing here decompresses a body, so the server is asked for a plain one.
    Append(headers, "Accept-Encoding: identity");
    // An empty value removes a header libcurl would otherwise add on its own.
    Append(headers, "Expect:");

    char errorText[CURL_ERROR_SIZE] = {};
    // The cookie engine stays on, so cookies from earlier replies are erased before each request
    // instead.
    if (!FSettings.allowCookies)
        curl_easy_setopt(curl, CURLOPT_COOKIELIST, "ALL");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Sent verbatim: libcurl would otherwise normalise the path it takes from the URL.
    curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, target.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // An empty string overrides the proxy environment variables, whereas a null pointer would
    // leave them in force.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, FSettings.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Time-outs must not use signals: the program has other threads (Qt's, the browser's).
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, Bounded(FSettings.connectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, Bounded(FSettings.totalTimeout));
    // Can refuse an announced length before the body arrives; WriteBody's own count covers replies
    // that announce none.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(FSettings.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    TReplyHeaders replyHeaders;
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &replyHeaders);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Progress reporting is off by default, and the cancel callback would then not be called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AbortWhenCancelled);
    // Points at a member rather than a local, so it may stay on the handle after this call.
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, static_cast<void*>(&FCancelled));

    const CURLcode code = curl_easy_perform(curl);

    // The handle outlives this call; nothing may keep pointing into this frame.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, static_cast<curl_write_callback>(nullptr));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    // Done ahead of the failure checks, so cookies that came with a 403 or a redirect are treated
    // like those of a 200.
    if (FSettings.allowCookies)
        WidenCookiesWithoutPath(curl, replyHeaders.SetCookies,
                                HostOf(url, authorityStart, authorityEnd), target);

    // The flags come before the code: both aborts also show as a write error, and testing that
    // first would lose bad_alloc and TooLong.
    if (transfer.outOfMemory)
        throw std::bad_alloc();
    if (transfer.overCap || code == CURLE_FILESIZE_EXCEEDED)
        throw EHttpError(QStringLiteral("HTTP request failed: the reply is longer than %1 bytes")
                             .arg(FSettings.maxBodyBytes),
                         0, 0, false, true);
    // A cancelled transfer ends here too, with status 0 and TimedOut false.
    if (code != CURLE_OK)
        throw EHttpError(CurlMessage(code, errorText), 0, 0, code == CURLE_OPERATION_TIMEDOUT);

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        QString text = QStringLiteral("HTTP request failed: status %1").arg(status);
        if (!replyHeaders.Reason.empty())
            text += QLatin1Char(' ') + QString::fromLatin1(replyHeaders.Reason);
        const char* location = nullptr;
        // The string belongs to the handle and is copied into the message at once. It is null when
        // the reply is no redirect.
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            text += QStringLiteral(" (to %1)").arg(QString::fromLatin1(location));
        curl_off_t retryAfter = 0;
        if (curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter) != CURLE_OK)
            retryAfter = 0;
        throw EHttpError(text, status, static_cast<long long>(retryAfter));
    }
    // A member is not moved implicitly on return, so without std::move the whole body would be
    // copied.
    return std::move(transfer.body);
}

} // namespace Hazard
