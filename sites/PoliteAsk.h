#pragma once
// Asking a remote service one question the polite way, for every batch that asks one (the
// hazard service's values, the address search): each try waits for its turn at the gate, a
// time-out, a failed connection, 503 or 429 is tried again after a growing pause (a bounded number
// of times), a Retry-After makes every connection wait as long as the service asks, and a
// refusal (403) or a longer wait than the batch takes makes the run ask nothing more.

#include "sites/RemoteQuery.h"
#include "sites/ServiceGate.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>

namespace Sites {

struct RetryRules {
    int Tries = 4; // per question
    // Before the second try (when the service names no wait); doubled before each further one.
    std::chrono::milliseconds Backoff{500};
    // The longest wait taken from Retry-After; a service asking for more is a refusal.
    std::chrono::seconds MaxWait{600};
    // What the service made the run do (a wait it asked for, a refusal), one sentence each.
    std::function<void(const QString&)> Notice;
};

class PoliteAsker {
public:
    PoliteAsker(ServiceGate& gate, const RetryRules& rules) : FGate(gate), FRules(rules) {}

    // Asks until an answer stands. True with a Value or NotFound answer; false with why there
    // is none (the service's reason, "no answer after 4 tries: ...", or why it was not asked).
    // Thread-safe: the connections of a batch share one asker.
    bool Ask(const std::function<ServiceAnswer()>& ask, ServiceAnswer& answer, QString& error);

    // Why the run stopped asking, when the service made it stop; empty otherwise.
    QString StopReason() const;
    // Tries started, over all questions.
    std::size_t Started() const { return FStarted.load(); }

private:
    // The service made the run stop asking: said once, and every question not asked is marked.
    void Close(const QString& reason, const QString& notAsked);

    ServiceGate& FGate;
    const RetryRules& FRules;
    std::atomic<std::size_t> FStarted{0};
    mutable std::mutex FMutex;
    QString FStopReason;
};

} // namespace Sites
