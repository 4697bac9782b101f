/*
 * Runs one print as a chain of signals: Print writes the document to a folder the job owns and
 * loads it, the load's report starts the printing, and the printer's report ends the job. Each
 * outcome goes through Done, which emits Finished at most once.
 */
#include "report/PaperPrinter.h"

#include "report/PdfPrinter.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace Report {

TPaperJob::TPaperJob(QObject* parent) : QObject(parent) {}

// Defined here because the unique_ptr members need their complete types, which the header only
// declares.
TPaperJob::~TPaperJob() = default;

void TPaperJob::Print(const QString& html, QPrinter* printer) {
    FPrinter = printer;
    QString error;
    const QString path = WriteReportDocument(FFolder, html, error);
    if (path.isEmpty()) {
        // Reported from the event loop, so Finished never fires inside Print.
        QTimer::singleShot(0, this, [this, error] { Done(error); });
        return;
    }
    FView = std::make_unique<QWebEngineView>();
    // The view is the page's parent and deletes it.
    FView->setPage(new QWebEnginePage(ReportProfile(), FView.get()));
    connect(FView.get(), &QWebEngineView::printFinished, this, [this](bool ok) {
        Done(ok ? QString() : QStringLiteral("the printer did not take the pages"));
    });
    connect(FView.get(), &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (FDone)
            return;
        if (!ok) {
            Done(QStringLiteral("the report page could not be laid out"));
            return;
        }
        // The page is laid out once; a later load report (none is expected) prints nothing.
        disconnect(FView.get(), &QWebEngineView::loadFinished, this, nullptr);
        FView->print(FPrinter);
    });
    FView->load(QUrl::fromLocalFile(path));
}

void TPaperJob::Done(const QString& error) {
    if (FDone)
        return;
    FDone = true;
    emit Finished(error);
}

} // namespace Report
