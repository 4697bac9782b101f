/*
 * Runs requests on a worker thread and answers them on the owner's thread. FetchAll either starts
 * a request or parks it in FWaiting; Start hands the addresses over as Job, Run fetches them and
 * queues Finished, which starts the waiting request and then calls the callback. FBusy, FRunning
 * and FWaiting belong to the owner's thread and need no lock. Mutex guards Job, Stopping and the
 * limits.
 */
#include "site_panel/LatestFetch.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace TolveraUnit {

struct TLatestFetch::TWorker {
    std::mutex Mutex;
    std::condition_variable Wake;
    std::optional<std::vector<std::string>> Job;
    bool Stopping = false;
    // A later request waits: the running one's addresses not yet asked are not asked.
    std::atomic<bool> Overtaken = false;
    std::chrono::milliseconds ConnectLimit{5000};
    std::chrono::milliseconds TotalLimit{10000};
    Hazard::HttpClient Client;
    std::thread Thread;

    void Run(TLatestFetch* owner) {
        for (;;) {
            std::vector<std::string> urls;
            {
                std::unique_lock lock(Mutex);
                Wake.wait(lock, [this] { return Stopping || Job.has_value(); });
                // Tested before Job, so a request not yet taken is dropped on shutdown.
                if (Stopping)
                    return;
                urls = std::move(*Job);
                Job.reset();
                // Copied between requests, under the lock, so SetLimits never alters the client's
                // settings during a fetch.
                Client.Settings().connectTimeout = ConnectLimit;
                Client.Settings().totalTimeout = TotalLimit;
            }
            std::vector<TFetchOutcome> outcomes;
            for (const std::string& url : urls) {
                // The first address is asked even when already overtaken. If a later request
                // arrives during the first of three, the other two become Superseded, which keeps
                // one outcome an address.
                if (outcomes.empty() || !Overtaken) {
                    outcomes.push_back(Perform(url));
                    continue;
                }
                TFetchOutcome superseded;
                superseded.Kind = TFetchOutcome::TKind::Superseded;
                outcomes.push_back(superseded);
            }
            // With owner as the context object, Qt drops a call still queued when owner is
            // destroyed.
            QMetaObject::invokeMethod(
                owner,
                [owner, outcomes = std::move(outcomes)]() mutable {
                    owner->Finished(std::move(outcomes));
                },
                Qt::QueuedConnection);
        }
    }

    TFetchOutcome Perform(const std::string& url) {
        TFetchOutcome outcome;
        // Nothing may be thrown past here: an exception leaving the thread function would end the
        // program.
        try {
            outcome.Body = Client.Get(url);
            outcome.Kind = TFetchOutcome::TKind::Body;
        } catch (const Hazard::EHttpError& e) {
            outcome.Status = e.Status();
            // A nonzero status decides first; the two flags count only when there is none.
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
    // Started last, so the settings above need no lock.
    FWorker->Thread = std::thread([this] { FWorker->Run(this); });
}

TLatestFetch::~TLatestFetch() {
    {
        // Set under the lock, or the worker could miss the wake-up between testing its condition
        // and going to sleep.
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
    std::vector<std::string> urls;
    urls.push_back(std::move(url));
    // One address gives one outcome, superseded or not, so front() is valid.
    FetchAll(std::move(urls), [done = std::move(done)](const std::vector<TFetchOutcome>& outcomes) {
        done(outcomes.front());
    });
}

void TLatestFetch::FetchAll(std::vector<std::string> urls, TDoneAll done) {
    if (!FBusy) {
        Start(std::move(urls), std::move(done));
        return;
    }
    // While A runs and B waits, a new C displaces B, whose callback is called here with Superseded
    // outcomes.
    if (FWaiting) {
        std::vector<TFetchOutcome> superseded(FWaiting->first.size());
        for (TFetchOutcome& outcome : superseded)
            outcome.Kind = TFetchOutcome::TKind::Superseded;
        TDoneAll previous = std::move(FWaiting->second);
        FWaiting.reset();
        previous(superseded);
    }
    FWaiting.emplace(std::move(urls), std::move(done));
    FWorker->Overtaken = true;
}

void TLatestFetch::Start(std::vector<std::string> urls, TDoneAll done) {
    FBusy = true;
    FRunning = std::move(done);
    // Cleared before the job is handed over; a stale true would supersede the new request's later
    // addresses.
    FWorker->Overtaken = false;
    {
        std::lock_guard lock(FWorker->Mutex);
        FWorker->Job = std::move(urls);
    }
    FWorker->Wake.notify_one();
}

void TLatestFetch::Finished(std::vector<TFetchOutcome> outcomes) {
    // Taken out first because Start overwrites FRunning. The callback runs last, so a fetch it
    // makes queues behind the request just started.
    TDoneAll done = std::move(FRunning);
    FRunning = nullptr;
    FBusy = false;
    if (FWaiting) {
        auto [urls, next] = std::move(*FWaiting);
        FWaiting.reset();
        Start(std::move(urls), std::move(next));
    }
    if (done)
        done(outcomes);
}

} // namespace TolveraUnit
