#pragma once
// A fake hazard service for tests: a real HTTP/1.1 server on 127.0.0.1 that records every
// request and answers from a script.
//
// Start one per test; it listens on an ephemeral port from construction on, serves from a
// background thread (one more thread per open connection) and stops in its destructor, closing
// every connection. Point the program at it with TempSettings (TempSettings.h) or pass
// BaseUrl() to Hazard::GetJshisArv directly:
//
//     TestSupport::FakeHazardService service;
//     service.SetHandler(TestSupport::FakeHazardService::ArvByVersion("1.21", "1.35"));
//     TestSupport::TempSettings settings(service.BaseUrl());
//     ... click 取得 ...
//     ASSERT_EQ(service.RequestCount(), 2u);
//     EXPECT_EQ(service.Requests()[0].requestLine,
//               "GET /map/api/sstrct/V1/meshinfo.gml?position=139.699996948242,"
//               "35.5999984741211&epsg=4326 HTTP/1.1");
//     EXPECT_EQ(service.Requests()[1].connection, service.Requests()[0].connection);
//
// Which reply a request gets: the oldest queued reply (QueueReply) if there is one, else the
// handler's answer (SetHandler) if a handler is set, else the default reply (SetDefaultReply;
// initially 404 Not Found). Every scripted reply keeps the connection open unless it says
// otherwise or the request asked for "Connection: close".
//
// A request is recorded as soon as its head (request line and headers) has arrived, before the
// reply starts, so once a client's GET has returned its request is in Requests(). A connection
// that sends something that is not an HTTP request (a TLS handshake, say) gets 400 Bad Request
// and is closed; it counts in ConnectionCount() but records no request.
//
// Everything is bounded: a reply delay, a trickle or an endless body stop when the client goes
// away, when the service is destroyed, or after at most two minutes, whichever comes first. An
// idle connection is closed after 30 seconds.
//
// All member functions are thread-safe. The handler runs on a connection's thread, without the
// service's lock held, so it may call the service; it should return promptly, as the destructor
// waits for it. A handler that throws makes a 500 reply.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TestSupport {

// One request as the service received it.
struct RecordedRequest {
    std::string requestLine; // "GET /path?query HTTP/1.1", without the line break
    std::string method;      // "GET"
    std::string target;      // "/path?query", exactly as sent
    std::string version;     // "HTTP/1.1"
    // In the order received, names as sent, values without surrounding blanks.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body; // only with a Content-Length
    // 1 for the first connection the service accepted, 2 for the next ... Two requests with
    // the same number came over one connection.
    int connection = 0;
    // 1 for the first request on its connection.
    int indexOnConnection = 0;

    // The first value of a header, the name compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
    // How often a header occurs (case-insensitive name).
    int HeaderCount(std::string_view name) const;
};

// What the service sends back for one request.
struct FakeReply {
    enum class Kind {
        Normal,       // status line, headers, Content-Length, body
        Raw,          // `raw` sent byte for byte, then the connection is closed
        CloseMidBody, // head announcing the whole body, `sendBytes` of it, then a clean close
        ResetMidBody, // the same, then the connection is reset (TCP RST)
        Trickle,      // the body one byte every `interval`
        EndlessBody,  // chunked body, a chunk every `interval`, never a last chunk
        HugeBody,     // `hugeSize` bytes of 'x' as fast as taken; with their Content-Length
                      // when `announceLength`, else delimited by closing the connection
        NoReply,      // the connection is closed without a reply
    };

    Kind kind = Kind::Normal;
    int status = 200;
    std::string reason = "OK";
    // Sent as given after the status line. Content-Length is added by the service (not for
    // Raw, EndlessBody, NoReply); Connection: close is added when the reply closes.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Waited before the first byte of the reply.
    std::chrono::milliseconds delay{0};
    // Close the connection after this reply.
    bool close = false;
    std::string raw;
    std::size_t sendBytes = 0;
    std::chrono::milliseconds interval{1000};
    std::uint64_t hugeSize = 0;
    bool announceLength = true;

    // 200 OK with the body (as an XML reply).
    static FakeReply Ok(std::string body);
    // Any status with an optional body.
    static FakeReply Status(int code, std::string reason, std::string body = {});
    // 301, 302, 307 ... with a Location header (it may name another host). The body holds an
    // ARV value ("9.99"), so a client that ignored the status would show it.
    static FakeReply Redirect(int code, std::string location);
    static FakeReply Raw(std::string bytes);
    // 200 with a body of which only `sendBytes` bytes arrive before a close or a reset.
    static FakeReply CloseMidBody(std::string body, std::size_t sendBytes);
    static FakeReply ResetMidBody(std::string body, std::size_t sendBytes);
    static FakeReply Trickle(std::string body, std::chrono::milliseconds interval);
    static FakeReply EndlessBody(std::chrono::milliseconds interval);
    static FakeReply HugeBody(std::uint64_t bytes, bool announceLength = true);
    static FakeReply NoReply();
    // A 200 head followed by a chunk size that is no hexadecimal number.
    static FakeReply BrokenChunked();
    // Bytes that are no HTTP status line at all.
    static FakeReply InvalidStatusLine();

    FakeReply& WithHeader(std::string name, std::string value);
    FakeReply& WithDelay(std::chrono::milliseconds wait);
    FakeReply& Closing();
};

// A mesh-information reply body in the service's GML shape, holding one ARV element with the
// given text (written as is: pass "1.21", or anything a test needs between the tags).
std::string MeshInfoBody(std::string_view arv);

class FakeHazardService {
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    // Listens on 127.0.0.1 at an ephemeral port; aborts the test program if it cannot.
    FakeHazardService();
    // Stops serving, closes every connection and joins every thread.
    ~FakeHazardService();
    FakeHazardService(const FakeHazardService&) = delete;
    FakeHazardService& operator=(const FakeHazardService&) = delete;

    // "http://127.0.0.1:PORT", no trailing slash.
    std::string BaseUrl() const;
    std::uint16_t Port() const;

    void SetDefaultReply(FakeReply reply);
    // Replies used once each, oldest first, before the handler and the default.
    void QueueReply(FakeReply reply);
    // Pass an empty handler to remove it.
    void SetHandler(Handler handler);

    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;
    // Connections accepted so far.
    int ConnectionCount() const;
    // Forgets the recorded requests (the connection numbering goes on).
    void ClearRequests();

    // A handler that answers V1 requests with MeshInfoBody(v1), V2 requests with
    // MeshInfoBody(v2) and anything else with 404.
    static Handler ArvByVersion(std::string v1, std::string v2);

    // A handler that answers every hazard-curve request ("/map/api/pshm/.../<period>/hzcv.json?
    // position=<lon>,<lat>&epsg=4326") with CurveFor(period, latitude), and passes every other
    // request on to `others`.
    static Handler WithHazardCurves(Handler others);
    // The curve the handler gives: TestSupport::FallingCurve from 0.3 (T30) or 0.5 (any other
    // period), plus the latitude's whole degrees in thousandths: every probability tells which
    // request it answers.
    static std::vector<std::pair<std::string, std::string>> CurveFor(const std::string& period,
                                                                     int latitude);

    // A loopback port with nothing listening on it: a connection there is refused.
    static std::uint16_t UnusedPort();

private:
    struct State;
    std::shared_ptr<State> FState;
};

} // namespace TestSupport
