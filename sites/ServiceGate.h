#pragma once
// When the remote batch's next request may start, over all its connections: at least the gap
// after the previous start, never while the service has asked every connection to wait, and
// never again once the service has refused further requests or the user has stopped the run.

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Sites {

class ServiceGate {
public:
    using Clock = std::chrono::steady_clock;

    ServiceGate(std::chrono::milliseconds gap, const std::atomic<bool>* stop)
        : FGap(gap), FStop(stop) {}

    // Waits for the next request's turn. False when the run stops asking meanwhile.
    bool Wait();
    // Every connection waits this long from now (a longer earlier wait stands).
    void Pause(std::chrono::seconds wait);
    // No request starts from now on; `notAsked` is what a value not asked is marked with.
    void Close(const QString& notAsked);
    // The user's stop or Close.
    bool Closed() const;
    // What a value not asked because of Closed is marked with.
    QString NotAsked() const;
    // Sleeps this long, or less once the run stops asking.
    void Sleep(std::chrono::milliseconds wait);

private:
    bool ClosedLocked() const;

    const std::chrono::milliseconds FGap;
    const std::atomic<bool>* FStop;
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    Clock::time_point FNext{};
    Clock::time_point FPausedUntil{};
    bool FClosed = false;
    QString FNotAsked;
};

} // namespace Sites
