#include "sites/ServiceGate.h"

#include <QCoreApplication>
#include <algorithm>

namespace Sites {

namespace {

// How often a wait looks at the user's stop, which a signal handler sets without a notification.
constexpr std::chrono::milliseconds StopCheck{100};

} // namespace

bool ServiceGate::ClosedLocked() const {
    return FClosed || (FStop && FStop->load());
}

bool ServiceGate::Wait() {
    std::unique_lock lock(FMutex);
    while (!ClosedLocked()) {
        const Clock::time_point due = std::max(FNext, FPausedUntil);
        const Clock::time_point now = Clock::now();
        // The gap counts from when the previous request really started, not from when it was
        // due: a thread that woke late does not shorten the next gap.
        if (now >= due) {
            FNext = now + FGap;
            return true;
        }
        FChanged.wait_until(lock, std::min(due, now + StopCheck));
    }
    return false;
}

void ServiceGate::Pause(std::chrono::seconds wait) {
    std::lock_guard lock(FMutex);
    FPausedUntil = std::max(FPausedUntil, Clock::now() + wait);
}

void ServiceGate::Close(const QString& notAsked) {
    {
        std::lock_guard lock(FMutex);
        if (FClosed)
            return;
        FClosed = true;
        FNotAsked = notAsked;
    }
    FChanged.notify_all();
}

bool ServiceGate::Closed() const {
    std::lock_guard lock(FMutex);
    return ClosedLocked();
}

QString ServiceGate::NotAsked() const {
    std::lock_guard lock(FMutex);
    return FClosed
               ? FNotAsked
               : QCoreApplication::translate("tolvera-lookup", "not asked, the run was stopped");
}

void ServiceGate::Sleep(std::chrono::milliseconds wait) {
    std::unique_lock lock(FMutex);
    const Clock::time_point until = Clock::now() + wait;
    while (!ClosedLocked() && Clock::now() < until)
        FChanged.wait_until(lock, std::min(until, Clock::now() + StopCheck));
}

} // namespace Sites
