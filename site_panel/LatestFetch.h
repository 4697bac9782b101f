#pragma once
// Fetches addresses for the map page one at a time, on a thread of its own, with the program's
// HTTP client; of the requests that arrive while one runs, only the latest waits for its turn.
//
// The user clicks here and there faster than the service answers: every click must not become
// a request. So at most one request is on the network, the position asked last is asked next,
// and the ones in between are answered Superseded without a request. The user-interface thread
// never waits for the network: Fetch returns at once and the answer comes later, on the thread
// this object lives on.
//
// One question may need several addresses (a site's curves, one a period): FetchAll asks them
// one after the other as one request, and once a later request waits, the addresses not yet
// asked are Superseded too.

#include "hazard/HttpClient.h"

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TolveraUnit {

struct TFetchOutcome {
    enum class TKind {
        Body,       // a 2xx reply; Body holds it
        Status,     // a reply outside 2xx (a redirect included); Status holds it
        TimedOut,   // no reply within the limits
        TooLong,    // a body beyond MaxReplyBytes: refused before anything reads it
        Failed,     // no connection, or the connection broke
        Superseded, // a later request took its place before it was made
    };
    TKind Kind = TKind::Failed;
    long Status = 0;
    std::string Body;
};

class TLatestFetch : public QObject {
    Q_OBJECT
public:
    // A site's reply is about a kilobyte; a longer one than this is no real reply, and would
    // keep the window's thread reading it.
    static constexpr std::size_t MaxReplyBytes = 4u * 1024u * 1024u;

    using TDone = std::function<void(const TFetchOutcome&)>;
    using TDoneAll = std::function<void(const std::vector<TFetchOutcome>&)>;

    explicit TLatestFetch(QObject* parent = nullptr);
    // Cancels the request on the network (within about a second) and waits for the thread.
    // No answer comes after this.
    ~TLatestFetch() override;

    // The client's limits for the requests that start from now on.
    void SetLimits(std::chrono::milliseconds connect, std::chrono::milliseconds total);

    // Asks for the address; `done` is called once, later, on this object's thread.
    void Fetch(std::string url, TDone done);
    // Asks for the addresses in turn; `done` is called once, later, on this object's thread,
    // with an outcome an address, in their order.
    void FetchAll(std::vector<std::string> urls, TDoneAll done);

private:
    struct TWorker;
    void Start(std::vector<std::string> urls, TDoneAll done);
    void Finished(std::vector<TFetchOutcome> outcomes);

    std::unique_ptr<TWorker> FWorker;
    bool FBusy = false;
    TDoneAll FRunning;
    std::optional<std::pair<std::vector<std::string>, TDoneAll>> FWaiting;
};

} // namespace TolveraUnit
