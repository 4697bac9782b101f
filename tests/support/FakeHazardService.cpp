/*
 * Runs a small HTTP/1.1 server on the loopback address that answers from a script and can
 * misbehave on purpose. An acceptor thread starts one worker thread per connection; the worker
 * parses a request, has Choose record it and pick a reply, and lets Serve send that reply in the
 * manner its kind asks for. The test thread and the workers share the script and the records under
 * one mutex. A pipe that becomes readable at shutdown interrupts every wait, so the destructor can
 * join all threads.
 */
#include "tests/support/FakeHazardService.h"
#include "tests/support/HazardCurveReplies.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace TestSupport {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A head that grows beyond this without its closing blank line is answered with 400.
constexpr std::size_t MaxHeadBytes = 64 * 1024;
constexpr std::size_t MaxRequestBodyBytes = 1024 * 1024;
// Limits the silence before each read, not the whole request; every chunk received starts it anew.
constexpr milliseconds IdleLimit{30000};
// No reply of the script streams for longer than this, whatever it asked for.
constexpr milliseconds StreamLimit{120000};

// Setup errors end the test process, since no test could go on without its socket.
[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::abort();
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The sizes have to be compared first: std::equal takes only the start of b and would read past
// its end if b were shorter.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

// The first header of that name wins. An absent header gives nullopt, a present but blank one an
// empty string.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (SameName(n, name))
            return v;
    return std::nullopt;
}

// Reveals repeated headers, which Header hides by returning the first.
int RecordedRequest::HeaderCount(std::string_view name) const {
    return static_cast<int>(std::count_if(headers.begin(), headers.end(),
                                          [&](const auto& h) { return SameName(h.first, name); }));
}

FakeReply FakeReply::Ok(std::string body) {
    FakeReply r;
    r.body = std::move(body);
    r.headers.emplace_back("Content-Type", "application/xml; charset=UTF-8");
    return r;
}

FakeReply FakeReply::Status(int code, std::string reason, std::string body) {
    FakeReply r;
    r.status = code;
    r.reason = std::move(reason);
    r.body = std::move(body);
    if (!r.body.empty())
        r.headers.emplace_back("Content-Type", "text/html; charset=UTF-8");
    return r;
}

// The body is a complete mesh answer with the value 9.99, so a client that reads it instead of
// following Location shows that number.
FakeReply FakeReply::Redirect(int code, std::string location) {
    const char* reason = code == 301   ? "Moved Permanently"
                         : code == 302 ? "Found"
                         : code == 303 ? "See Other"
                         : code == 307 ? "Temporary Redirect"
                         : code == 308 ? "Permanent Redirect"
                                       : "Redirect";
    FakeReply r = Status(code, reason, MeshInfoBody("9.99"));
    r.headers.emplace_back("Location", std::move(location));
    return r;
}

// Serve sends these bytes as they are, without building a head, and then closes the connection.
FakeReply FakeReply::Raw(std::string bytes) {
    FakeReply r;
    r.kind = Kind::Raw;
    r.raw = std::move(bytes);
    return r;
}

// The head announces the full body length but only sendBytes of it follow. With a body of 500
// bytes and sendBytes 100, the client is left waiting for 400 when the connection closes.
FakeReply FakeReply::CloseMidBody(std::string body, std::size_t sendBytes) {
    FakeReply r = Ok(std::move(body));
    r.kind = Kind::CloseMidBody;
    r.sendBytes = sendBytes;
    return r;
}

FakeReply FakeReply::ResetMidBody(std::string body, std::size_t sendBytes) {
    FakeReply r = CloseMidBody(std::move(body), sendBytes);
    r.kind = Kind::ResetMidBody;
    return r;
}

// Sends one byte at a time with a pause between bytes: 500 bytes at 10 ms take about 5 s.
FakeReply FakeReply::Trickle(std::string body, milliseconds interval) {
    FakeReply r = Ok(std::move(body));
    r.kind = Kind::Trickle;
    r.interval = interval;
    return r;
}

FakeReply FakeReply::EndlessBody(milliseconds interval) {
    FakeReply r = Ok({});
    r.kind = Kind::EndlessBody;
    r.interval = interval;
    return r;
}

// Only the size is kept here; Serve produces the bytes while sending, so a huge body needs no
// memory of that size.
FakeReply FakeReply::HugeBody(std::uint64_t bytes, bool announceLength) {
    FakeReply r = Ok({});
    r.kind = Kind::HugeBody;
    r.hugeSize = bytes;
    r.announceLength = announceLength;
    return r;
}

FakeReply FakeReply::NoReply() {
    FakeReply r;
    r.kind = Kind::NoReply;
    return r;
}

// The head is valid, but "zz" stands where a hexadecimal chunk size belongs, so decoding fails at
// the first chunk.
FakeReply FakeReply::BrokenChunked() {
    return Raw("HTTP/1.1 200 OK\r\nContent-Type: application/xml\r\nTransfer-Encoding: chunked\r\n"
               "\r\nzz\r\n" +
               MeshInfoBody("1.21") + "\r\n0\r\n\r\n");
}

FakeReply FakeReply::InvalidStatusLine() {
    return Raw("HTPT/1.1 twohundred OK\r\nContent-Length: 5\r\n\r\nhello");
}

// Appends without replacing, so a name can be sent twice. Returning the reply itself lets calls be
// chained.
FakeReply& FakeReply::WithHeader(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

// The wait comes before the first byte of the reply, and Serve cuts it to StreamLimit.
FakeReply& FakeReply::WithDelay(milliseconds wait) {
    delay = wait;
    return *this;
}

FakeReply& FakeReply::Closing() {
    close = true;
    return *this;
}

// The value is inserted unescaped, so a test may pass text that is no number, but markup
// characters would change the document.
std::string MeshInfoBody(std::string_view arv) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gml:FeatureCollection xmlns:gml=\"http://www.opengis.net/gml\" "
           "xmlns:jshis=\"http://www.j-shis.bosai.go.jp/map/xsd/jshis\">\n"
           "  <gml:featureMember>\n"
           "    <jshis:MeshInfo>\n"
           "      <jshis:ARV>" +
           std::string(arv) +
           "</jshis:ARV>\n"
           "    </jshis:MeshInfo>\n"
           "  </gml:featureMember>\n"
           "</gml:FeatureCollection>\n";
}

// Everything the acceptor and the workers need. The descriptors and the port are set before the
// acceptor starts and stay unchanged while threads run.
struct FakeHazardService::State {
    int listenFd = -1;
    int wakeRead = -1;
    // One byte is written here at shutdown and never read back, which keeps the read end readable
    // for every thread.
    int wakeWrite = -1;
    std::uint16_t port = 0;
    std::atomic<bool> stopping{false};

    // Guards the default reply, the queue, the handler, the requests and the connection count.
    mutable std::mutex mutex;
    FakeReply defaultReply = FakeReply::Status(404, "Not Found", "not found");
    std::deque<FakeReply> queue;
    Handler handler;
    std::vector<RecordedRequest> requests;
    int connections = 0;

    struct Worker {
        std::thread thread;
        // Held by pointer because the vector moves its workers as it grows, while the running
        // thread still has to reach the same flag.
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> workers; // the acceptor's alone until it has been joined
    std::thread acceptor;

    enum class Wait { Ready, TimedOut, Stopping };

    // Waits for `events` on fd, or only for the stop signal when fd is -1.
    Wait WaitFor(int fd, short events, milliseconds limit) const {
        pollfd fds[2] = {{wakeRead, POLLIN, 0}, {fd, events, 0}};
        // Fixed once, so a signal that interrupts poll does not lengthen the wait.
        const auto deadline = Clock::now() + limit;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            // A negative timeout would make poll wait without end, hence the floor of 0.
            const int n = poll(fds, fd < 0 ? 1 : 2, static_cast<int>(std::max<long long>(0, left)));
            if (n < 0 && errno == EINTR)
                continue;
            // Tested before readiness, so stopping wins even if the socket has data too.
            if (fds[0].revents || stopping)
                return Wait::Stopping;
            // Also covers a hang-up or error on fd; the send or recv that follows then reports it.
            if (n > 0)
                return Wait::Ready;
            return Wait::TimedOut;
        }
    }

    // True when the whole span has passed, false when the service is stopping.
    bool Pause(milliseconds span) const { return WaitFor(-1, 0, span) == Wait::TimedOut; }

    // The sockets do not block, so a full send buffer gives EAGAIN and the loop waits until there
    // is room. MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
    // SIGPIPE that would kill the test process.
    bool SendAll(int fd, std::string_view data) const {
        while (!data.empty()) {
            const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n > 0) {
                data.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (WaitFor(fd, POLLOUT, StreamLimit) != Wait::Ready)
                    return false;
                continue;
            }
            return false;
        }
        return true;
    }

    // The length is passed separately from the body because some replies announce more than they
    // send. The text in extra has to be whole header lines, each with its CR LF.
    std::string Head(const FakeReply& r, bool withLength, std::uint64_t length, bool closing,
                     const char* extra = nullptr) const {
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
        for (const auto& [name, value] : r.headers)
            head += name + ": " + value + "\r\n";
        if (withLength)
            head += "Content-Length: " + std::to_string(length) + "\r\n";
        if (extra)
            head += extra;
        if (closing)
            head += "Connection: close\r\n";
        return head + "\r\n";
    }

    // Sends one reply; true when the connection stays open for the next request.
    bool Serve(int fd, const FakeReply& r, bool clientCloses) const {
        if (r.delay.count() > 0 && !Pause(std::min(r.delay, StreamLimit)))
            return false;
        const bool closing = r.close || clientCloses;
        // Counted from after the delay, so a delayed stream still has its full time.
        const auto deadline = Clock::now() + StreamLimit;
        switch (r.kind) {
        case FakeReply::Kind::NoReply:
            return false;
        case FakeReply::Kind::Raw:
            // The result does not matter, as the connection ends either way.
            SendAll(fd, r.raw);
            return false;
        case FakeReply::Kind::Normal:
            return SendAll(fd, Head(r, true, r.body.size(), closing) + r.body) && !closing;
        case FakeReply::Kind::CloseMidBody:
        case FakeReply::Kind::ResetMidBody: {
            const std::string part = r.body.substr(0, std::min(r.sendBytes, r.body.size()));
            // The head does not mention closing, so the client has no warning that the body will
            // be cut.
            SendAll(fd, Head(r, true, r.body.size(), false) + part);
            if (r.kind == FakeReply::Kind::ResetMidBody) {
                // A zero linger time makes close() send RST instead of FIN.
                const linger hard{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            }
            return false;
        }
        case FakeReply::Kind::Trickle:
            if (!SendAll(fd, Head(r, true, r.body.size(), closing)))
                return false;
            for (std::size_t i = 0; i < r.body.size(); ++i) {
                if (Clock::now() > deadline || !SendAll(fd, std::string_view(r.body).substr(i, 1)))
                    return false;
                // No pause follows the last byte; the reply is complete as soon as that byte is
                // out.
                if (i + 1 < r.body.size() && !Pause(r.interval))
                    return false;
            }
            return !closing;
        case FakeReply::Kind::EndlessBody:
            // Chunked coding needs no length in advance, which suits a body without an end.
            if (!SendAll(fd, Head(r, false, 0, true, "Transfer-Encoding: chunked\r\n")))
                return false;
            while (Clock::now() < deadline) {
                // Each round is a complete chunk: size 1, then the byte x. The zero-size chunk
                // that would end the body is never sent, not even at the deadline.
                if (!SendAll(fd, "1\r\nx\r\n") || !Pause(r.interval))
                    return false;
            }
            return false;
        case FakeReply::Kind::HugeBody: {
            // Without a length, only the close tells the client where the body ends.
            const bool ends = closing || !r.announceLength;
            if (!SendAll(fd, Head(r, r.announceLength, r.hugeSize, ends)))
                return false;
            // One block is sent again and again: 100000 bytes go out as 65536 and then 34464.
            const std::string block(64 * 1024, 'x');
            for (std::uint64_t left = r.hugeSize; left > 0;) {
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
                if (Clock::now() > deadline || !SendAll(fd, std::string_view(block).substr(0, n)))
                    return false;
                left -= n;
            }
            return !ends;
        }
        }
        return false;
    }

    // Expects the head up to and including the CR LF of its last line, without the blank line. For
    // "GET /a HTTP/1.1" the spaces at 3 and 6 give the target "/a"; fewer or more than two spaces
    // are refused. Returns false for a malformed head, with req possibly filled in part.
    static bool ParseHead(std::string_view head, RecordedRequest& req) {
        std::size_t lineEnd = head.find("\r\n");
        const std::string_view line = head.substr(0, lineEnd);
        const std::size_t s1 = line.find(' ');
        const std::size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
        if (s2 == std::string_view::npos || line.find(' ', s2 + 1) != std::string_view::npos)
            return false;
        req.requestLine = std::string(line);
        req.method = std::string(line.substr(0, s1));
        req.target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
        req.version = std::string(line.substr(s2 + 1));
        if (req.method.empty() || req.target.empty() || req.version.rfind("HTTP/", 0) != 0)
            return false;
        // Ends when the last CR LF found is also the end of the head, so a request without headers
        // skips the loop.
        while (lineEnd != std::string_view::npos && lineEnd + 2 < head.size()) {
            const std::size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string_view h = head.substr(start, lineEnd - start);
            const std::size_t colon = h.find(':');
            // Refuses a line without a colon as well as one with an empty name.
            if (colon == std::string_view::npos || colon == 0)
                return false;
            req.headers.emplace_back(std::string(h.substr(0, colon)), Trim(h.substr(colon + 1)));
        }
        return true;
    }

    // Records the request first, so it is on record before the client can see the reply. A queued
    // reply goes before the handler, and the handler before the default reply.
    FakeReply Choose(const RecordedRequest& req) {
        Handler h;
        {
            std::lock_guard lock(mutex);
            requests.push_back(req);
            if (!queue.empty()) {
                FakeReply r = std::move(queue.front());
                queue.pop_front();
                return r;
            }
            if (!handler)
                return defaultReply;
            // Copied so that it can run without the lock: a handler may then call Requests or
            // QueueReply without deadlock. Handlers on different connections can therefore run at
            // the same time.
            h = handler;
        }
        // An exception leaving a thread's function would terminate the whole test process, so it
        // becomes a 500 reply.
        try {
            return h(req);
        } catch (...) {
            return FakeReply::Status(500, "Handler Failed", "the test's handler threw").Closing();
        }
    }

    void ServeConnection(int fd, int connection) {
        // Lives as long as the connection, since one read may bring the end of one request and the
        // start of the next.
        std::string buffer;
        int index = 0;
        while (!stopping) {
            std::size_t headEnd;
            while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
                // Anything that doesn't start like a request line (a TLS handshake ...).
                if ((!buffer.empty() && !(buffer[0] >= 'A' && buffer[0] <= 'Z')) ||
                    buffer.size() > MaxHeadBytes) {
                    SendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n"
                                "Connection: close\r\n\r\n");
                    return;
                }
                if (WaitFor(fd, POLLIN, IdleLimit) != Wait::Ready)
                    return;
                char chunk[8192];
                const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
                // Neither is a failure: the call was interrupted or the data was not there after
                // all, so it waits again.
                if (n < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                if (n <= 0)
                    return;
                buffer.append(chunk, static_cast<std::size_t>(n));
            }
            RecordedRequest req;
            // The 2 keeps the CR LF of the last header line, which ParseHead relies on; the erase
            // below takes 4 to drop the blank line too.
            if (!ParseHead(std::string_view(buffer).substr(0, headEnd + 2), req)) {
                SendAll(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n"
                            "Connection: close\r\n\r\n");
                return;
            }
            buffer.erase(0, headEnd + 4);
            // Without this header the request counts as having no body, and text that is no number
            // reads as 0.
            const auto length = req.Header("Content-Length");
            const std::size_t want =
                length ? std::min<std::size_t>(std::strtoull(length->c_str(), nullptr, 10),
                                               MaxRequestBodyBytes)
                       : 0;
            while (buffer.size() < want) {
                if (WaitFor(fd, POLLIN, IdleLimit) != Wait::Ready)
                    return;
                char chunk[8192];
                const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
                if (n < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                if (n <= 0)
                    return;
                buffer.append(chunk, static_cast<std::size_t>(n));
            }
            req.body = buffer.substr(0, want);
            // Removes just the body; bytes of a following request stay for the next round.
            buffer.erase(0, want);
            req.connection = connection;
            // Starts at 1 on each connection, so a value above 1 shows that the client reused it.
            req.indexOnConnection = ++index;
            const auto connectionHeader = req.Header("Connection");
            const bool clientCloses = connectionHeader && SameName(*connectionHeader, "close");
            if (!Serve(fd, Choose(req), clientCloses))
                return;
        }
    }

    // Runs only on the acceptor thread, which is why workers needs no lock. The join is short,
    // because the flag is set as the worker's last step.
    void ReapFinished() {
        for (auto it = workers.begin(); it != workers.end();) {
            if (*it->done) {
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Accept() {
        // The one-second limit lets finished workers be joined even when no new client comes.
        while (WaitFor(listenFd, POLLIN, milliseconds(1000)) != Wait::Stopping) {
            ReapFinished();
            // Non-blocking has to be asked for again, as Linux does not pass it on from the
            // listening socket. A failed accept, such as a client already gone, just leads back to
            // waiting.
            const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            int connection;
            {
                std::lock_guard lock(mutex);
                connection = ++connections;
            }
            auto done = std::make_shared<std::atomic<bool>>(false);
            workers.push_back({std::thread([this, fd, connection, done] {
                                   ServeConnection(fd, connection);
                                   // Closed here and nowhere else, whichever way ServeConnection
                                   // ended; for a reset reply this is the call that sends the RST.
                                   close(fd);
                                   *done = true;
                               }),
                               done});
        }
    }
};

// By the time this returns the socket is listening, so a client may connect at once; the kernel
// queues it until the acceptor gets there.
FakeHazardService::FakeHazardService() : FState(std::make_shared<State>()) {
    State& s = *FState;
    int wake[2];
    if (pipe2(wake, O_CLOEXEC) != 0)
        Fail("FakeHazardService: pipe");
    s.wakeRead = wake[0];
    s.wakeWrite = wake[1];

    s.listenFd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s.listenFd < 0)
        Fail("FakeHazardService: socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free one, so services running side by side do not collide;
    // getsockname then tells which it was.
    addr.sin_port = 0;
    if (bind(s.listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        Fail("FakeHazardService: bind");
    if (listen(s.listenFd, 64) != 0)
        Fail("FakeHazardService: listen");
    socklen_t len = sizeof addr;
    getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    s.port = ntohs(addr.sin_port);

    // Started last, because the thread uses the descriptors set above. The reference stays valid,
    // as the destructor joins the thread before the state can go.
    s.acceptor = std::thread([&s] { s.Accept(); });
}

// The order matters: the acceptor is joined first so that no worker can be added while the others
// are joined, and the descriptors are closed only when no thread polls them any more.
FakeHazardService::~FakeHazardService() {
    State& s = *FState;
    s.stopping = true;
    // The pipe stays readable from now on, which wakes every wait at once.
    const char byte = 1;
    (void)!write(s.wakeWrite, &byte, 1);
    s.acceptor.join();
    for (auto& w : s.workers)
        w.thread.join();
    close(s.listenFd);
    close(s.wakeRead);
    close(s.wakeWrite);
}

std::string FakeHazardService::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(FState->port);
}

// Needs no lock, as the port is fixed before any other thread exists.
std::uint16_t FakeHazardService::Port() const {
    return FState->port;
}

void FakeHazardService::SetDefaultReply(FakeReply reply) {
    std::lock_guard lock(FState->mutex);
    FState->defaultReply = std::move(reply);
}

// Each queued reply serves one request, in the order queued, whichever connection asks first.
void FakeHazardService::QueueReply(FakeReply reply) {
    std::lock_guard lock(FState->mutex);
    FState->queue.push_back(std::move(reply));
}

void FakeHazardService::SetHandler(Handler handler) {
    std::lock_guard lock(FState->mutex);
    FState->handler = std::move(handler);
}

// Returns a copy, so the caller can go through it while workers add more.
std::vector<RecordedRequest> FakeHazardService::Requests() const {
    std::lock_guard lock(FState->mutex);
    return FState->requests;
}

std::size_t FakeHazardService::RequestCount() const {
    std::lock_guard lock(FState->mutex);
    return FState->requests.size();
}

// Counts accepted connections, including those that never sent a full request.
int FakeHazardService::ConnectionCount() const {
    std::lock_guard lock(FState->mutex);
    return FState->connections;
}

// Forgets only the requests; the connection count, the queue and the handler stay as they are.
void FakeHazardService::ClearRequests() {
    std::lock_guard lock(FState->mutex);
    FState->requests.clear();
}

FakeHazardService::Handler FakeHazardService::ArvByVersion(std::string v1, std::string v2) {
    return [v1 = std::move(v1), v2 = std::move(v2)](const RecordedRequest& req) {
        // rfind with position 0 matches only at the start, so it tests for a prefix.
        if (req.target.rfind("/map/api/sstrct/V1/", 0) == 0)
            return FakeReply::Ok(MeshInfoBody(v1));
        if (req.target.rfind("/map/api/sstrct/V2/", 0) == 0)
            return FakeReply::Ok(MeshInfoBody(v2));
        return FakeReply::Status(404, "Not Found", "not found");
    };
}

// Answers hazard curve requests itself and passes the rest to others, or replies 404 if that is
// empty. A target "/map/api/pshm/a/T30/hzcv.json?position=139.69,35.69" gives the period "T30" and
// the latitude 36, hence the mesh code "53393600".
FakeHazardService::Handler FakeHazardService::WithHazardCurves(Handler others) {
    return [others = std::move(others)](const RecordedRequest& req) {
        const std::size_t file = req.target.find("/hzcv.json?position=");
        if (req.target.rfind("/map/api/pshm/", 0) != 0 || file == std::string::npos)
            return others ? others(req) : FakeReply::Status(404, "Not Found", "not found");
        const std::size_t slash = req.target.rfind('/', file - 1);
        const std::string period = req.target.substr(slash + 1, file - slash - 1);
        const std::size_t comma = req.target.find(',', file);
        // atof stops at the first character that is no part of the number, so parameters after the
        // latitude do no harm.
        const int latitude =
            static_cast<int>(std::lround(std::atof(req.target.c_str() + comma + 1)));
        return FakeReply::Ok(
            HazardCurveJson("5339" + std::to_string(latitude) + "00", CurveFor(period, latitude)));
    };
}

// Period and latitude both shift the curve, so a mixed-up answer shows: T30 at 36 starts from
// 0.336, another period from 0.536.
std::vector<std::pair<std::string, std::string>>
FakeHazardService::CurveFor(const std::string& period, int latitude) {
    return FallingCurve((period == "T30" ? 0.3 : 0.5) + latitude / 1000.0);
}

// The static is set once, so every call returns the same port. The descriptor is left open on
// purpose, since closing it would free the port for others.
std::uint16_t FakeHazardService::UnusedPort() {
    // A socket bound for the life of the process but never listening: the port cannot be
    // taken by anyone else, and a connection to it is refused.
    static const std::uint16_t port = [] {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            Fail("FakeHazardService: socket");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            Fail("FakeHazardService: bind");
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        return ntohs(addr.sin_port);
    }();
    return port;
}

} // namespace TestSupport
