/*
 * Puts one question to the service in a loop: each pass waits at the shared gate, runs the
 * callback and lets the answer's kind decide between returning, trying again and closing the gate.
 * Threads share the gate, the try counter and the stop reason, so one thread's refusal ends the
 * asking for the others, whose next gate wait fails.
 */
#include "sites/PoliteAsk.h"

#include <QCoreApplication>
#include <algorithm>

namespace Sites {

void PoliteAsker::Close(const QString& reason, const QString& notAsked) {
    {
        std::lock_guard lock(FMutex);
        // The first reason stands: a second thread refused at the same moment returns here, so the
        // notice is given once.
        if (!FStopReason.isEmpty())
            return;
        FStopReason = reason;
    }
    // The lock is released by now, so a Notice callback may call StopReason() without deadlock.
    FGate.Close(notAsked);
    if (FRules.Notice)
        FRules.Notice(reason);
}

QString PoliteAsker::StopReason() const {
    std::lock_guard lock(FMutex);
    return FStopReason;
}

bool PoliteAsker::Ask(const std::function<ServiceAnswer()>& ask, ServiceAnswer& answer,
                      QString& error) {
    // Zero or negative Tries still asks once.
    const int tries = std::max(FRules.Tries, 1);
    std::chrono::milliseconds backoff = FRules.Backoff;
    for (int attempt = 1;; ++attempt) {
        if (!FGate.Wait()) {
            error = FGate.NotAsked();
            return false;
        }
        // Counted after the gate lets the try through, so retries count and questions turned away
        // do not.
        ++FStarted;
        answer = ask();
        using Kind = ServiceAnswer::Kind;
        switch (answer.Result) {
        case Kind::Value:
        case Kind::NotFound:
            return true;
        case Kind::Failed:
            error = answer.Reason;
            return false;
        case Kind::Refused:
            Close(QCoreApplication::translate(
                      "tolvera-lookup",
                      "the service refused further requests (%1); nothing more was asked. Run "
                      "again later with --resume.")
                      .arg(answer.Reason),
                  QCoreApplication::translate("tolvera-lookup",
                                              "not asked, the service refused further requests"));
            error = answer.Reason;
            return false;
        case Kind::Wait:
            // A wait equal to the limit is still accepted: with 600 s, 600 pauses and 601 closes.
            if (answer.WaitSeconds > FRules.MaxWait.count()) {
                Close(QCoreApplication::translate(
                          "tolvera-lookup",
                          "the service asked to wait %1 s (%2), longer than the %3 s this tool "
                          "waits; nothing more was asked. Run again later with --resume.")
                          .arg(answer.WaitSeconds)
                          .arg(answer.Reason)
                          .arg(FRules.MaxWait.count()),
                      QCoreApplication::translate("tolvera-lookup",
                                                  "not asked, the service asked to wait too long"));
                error = answer.Reason;
                return false;
            }
            // Applies to the shared gate even on the last try, when this question itself gives up
            // below. The backoff stays undoubled.
            FGate.Pause(std::chrono::seconds(answer.WaitSeconds));
            if (FRules.Notice)
                FRules.Notice(
                    QCoreApplication::translate(
                        "tolvera-lookup", "the service asked every connection to wait %1 s (%2)")
                        .arg(answer.WaitSeconds)
                        .arg(answer.Reason));
            break;
        case Kind::Retry:
            // No sleep follows the last try: 4 tries from 500 ms sleep 500, 1000 and 2000 ms.
            if (attempt < tries)
                FGate.Sleep(backoff);
            backoff *= 2;
            break;
        }
        if (attempt >= tries) {
            error =
                (attempt == 1
                     ? QCoreApplication::translate("tolvera-lookup", "no answer after 1 try: %1")
                     : QCoreApplication::translate("tolvera-lookup", "no answer after %1 tries: %2")
                           .arg(attempt))
                    .arg(answer.Reason);
            return false;
        }
    }
}

} // namespace Sites
