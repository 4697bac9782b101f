#include "site_panel/LatestFetch.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace TolveraUnit {

struct TLatestFetch::TWorker {
    std::mutex Mutex;
    std::condition_variable Wake;
    std::optional<std::string> Job;
    bool Stopping = false;
    std::chrono::milliseconds ConnectLimit{5000};
    std::chrono::milliseconds TotalLimit{10000};
    Hazard::HttpClient Client;
    std::thread Thread;

    void Run(TLatestFetch* owner) {
        for (;;) {
            std::string url;
            {
                std::unique_lock lock(Mutex);
                Wake.wait(lock, [this] { return Stopping || Job.has_value(); });
                if (Stopping)
                    return;
                url = std::move(*Job);
                Job.reset();
                Client.Settings().connectTimeout = ConnectLimit;
                Client.Settings().totalTimeout = TotalLimit;
            }
            TFetchOutcome outcome = Perform(url);
            QMetaObject::invokeMethod(
                owner,
                [owner, outcome = std::move(outcome)]() mutable {
                    owner->Finished(std::move(outcome));
                },
                Qt::QueuedConnection);
        }
    }

    TFetchOutcome Perform(const std::string& url) {
        TFetchOutcome outcome;
        try {
            outcome.Body = Client.Get(url);
            outcome.Kind = TFetchOutcome::TKind::Body;
        } catch (const Hazard::EHttpError& e) {
            outcome.Status = e.Status();
            outcome.Kind = e.Status() != 0 ? TFetchOutcome::TKind::Status
                           : e.TimedOut()  ? TFetchOutcome::TKind::TimedOut
                           : e.TooLong()   ? TFetchOutcome::TKind::TooLong
                                           : TFetchOutcome::TKind::Failed;
        } catch (...) {
            // Out of memory, or a client that could not be made: no answer to show.
            outcome = {};
        }
        return outcome;
    }
};

TLatestFetch::TLatestFetch(QObject* parent) : QObject(parent), FWorker(new TWorker) {
    FWorker->Client.Settings().accept = "application/geo+json, application/json, */*";
    FWorker->Client.Settings().maxBodyBytes = MaxReplyBytes;
    FWorker->Thread = std::thread([this] { FWorker->Run(this); });
}

TLatestFetch::~TLatestFetch() {
    {
        std::lock_guard lock(FWorker->Mutex);
        FWorker->Stopping = true;
    }
    FWorker->Client.Cancel();
    FWorker->Wake.notify_all();
    FWorker->Thread.join();
}

void TLatestFetch::SetLimits(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
    std::lock_guard lock(FWorker->Mutex);
    FWorker->ConnectLimit = connect;
    FWorker->TotalLimit = total;
}

void TLatestFetch::Fetch(std::string url, TDone done) {
    if (!FBusy) {
        Start(std::move(url), std::move(done));
        return;
    }
    if (FWaiting) {
        TFetchOutcome superseded;
        superseded.Kind = TFetchOutcome::TKind::Superseded;
        TDone previous = std::move(FWaiting->second);
        FWaiting.reset();
        previous(superseded);
    }
    FWaiting.emplace(std::move(url), std::move(done));
}

void TLatestFetch::Start(std::string url, TDone done) {
    FBusy = true;
    FRunning = std::move(done);
    {
        std::lock_guard lock(FWorker->Mutex);
        FWorker->Job = std::move(url);
    }
    FWorker->Wake.notify_one();
}

void TLatestFetch::Finished(TFetchOutcome outcome) {
    TDone done = std::move(FRunning);
    FRunning = nullptr;
    FBusy = false;
    if (FWaiting) {
        auto [url, next] = std::move(*FWaiting);
        FWaiting.reset();
        Start(std::move(url), std::move(next));
    }
    if (done)
        done(outcome);
}

} // namespace TolveraUnit
