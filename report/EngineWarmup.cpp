#include "report/EngineWarmup.h"

#include "report/PdfPrinter.h"
#include "report/ReportPage.h"

#include <QCoreApplication>

namespace Report {

namespace {

enum class TWarmth { Cold, Warming, Warm };

TWarmth& Warmth() {
    static TWarmth warmth = TWarmth::Cold;
    return warmth;
}

} // namespace

void WarmReportEngine() {
    if (Warmth() != TWarmth::Cold)
        return;
    Warmth() = TWarmth::Warming;
    TReportContext context;
    context.Offline = true;
    context.Summary = false;
    // A site page with nothing known still sets every font the pages use (headings, tables,
    // the numbers' monospace face) and the plot's frame.
    const QString html = ReportHtml({TSiteRecord{}}, context);
    auto* job = new TPdfJob(QCoreApplication::instance());
    QObject::connect(job, &TPdfJob::Finished, job, [job](const QString&) {
        // A failed warm-up costs the first report its speed, nothing else: that report says
        // what is wrong, if anything still is.
        Warmth() = TWarmth::Warm;
        job->deleteLater();
    });
    job->PrintToBytes(html);
}

bool ReportEngineWarm() {
    return Warmth() == TWarmth::Warm;
}

} // namespace Report
