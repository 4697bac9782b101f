/*
 * Builds the progress line from counts and elapsed seconds, with placeholders standing in until a
 * rate can be computed.
 */
#include "sites/ProgressText.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdio>

namespace Sites {

QString FormatProgress(std::size_t done, std::size_t total, std::size_t doneThisRun, double seconds,
                       ProgressUnit unit) {
    char rate[32] = "-";
    char left[32] = "--:--";
    // Keeps both divisions below from dividing by zero.
    if (doneThisRun > 0 && seconds > 0) {
        const double perSecond = static_cast<double>(doneThisRun) / seconds;
        std::snprintf(rate, sizeof rate, "%.1f", perSecond);
        // Uses the unrounded rate and rounds up, so unfinished work never shows 0:00: 880 left at
        // 8.5/s is 103.5, shown as 1:44.
        const double remaining = std::ceil(static_cast<double>(total - done) / perSecond);
        const long long s = static_cast<long long>(remaining);
        // Hours appear from 3600 s on: 3599 gives 59:59, 3600 gives 1:00:00.
        if (s >= 3600)
            std::snprintf(left, sizeof left, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
        else
            std::snprintf(left, sizeof left, "%lld:%02lld", s / 60, s % 60);
    }
    const QString text =
        unit == ProgressUnit::Sites
            ? QCoreApplication::translate("tolvera-report", "%1/%2 sites  %3/s  %4 left")
            : QCoreApplication::translate("tolvera-lookup", "%1/%2 lines  %3/s  %4 left");
    return text.arg(done).arg(total).arg(QLatin1String(rate), QLatin1String(left));
}

} // namespace Sites
