/*
 * Makes a report from a window without blocking it. WritePdf or Print stores the target and calls
 * Start, which gathers the sites on a thread of its own behind a progress dialog. The thread
 * touches no widget: it posts progress and the result back to this object. Gathered then lays out
 * the pages and starts a PDF or paper job on the GUI thread. Success, failure and cancelling all
 * end in Done, which emits Finished once a run.
 */
#include "report/WindowReport.h"

#include "report/PaperPrinter.h"
#include "report/PdfPrinter.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>

namespace Report {

namespace {

// A local static is built on first use, so setting a chooser does not depend on the order in which
// globals are initialised.
TPrinterChooser& Chooser() {
    static TPrinterChooser chooser;
    return chooser;
}

const char* const FolderKey = "report/folder";

} // namespace

void SetPrinterChooser(TPrinterChooser chooser) {
    Chooser() = std::move(chooser);
}

// False means that the user, or the chooser set in place of the dialog, declined. The layout is
// set first, so either of them starts from A4 without margins.
bool ChoosePrinter(QPrinter& printer, QWidget* parent) {
    // The pages are A4 and carry their own margins.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    if (Chooser())
        return Chooser()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

// Proposes the folder last used, then Documents, then the home folder, passing over one that no
// longer exists. Cancelling returns an empty path and leaves the remembered folder as it was.
QString AskPdfPath(QWidget* parent, const QString& proposedName) {
    QSettings settings;
    QString folder = settings.value(QLatin1String(FolderKey)).toString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QFileDialog dialog(parent, QStringLiteral("PDF に書き出し"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setDirectory(folder);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    settings.setValue(QLatin1String(FolderKey), QFileInfo(path).absolutePath());
    return path;
}

TWindowReport::TWindowReport(QWidget* window) : QObject(window), FWindow(window) {}

// The flag goes up before the join, so that a gatherer watching it can end early; the join waits
// for it in any case.
TWindowReport::~TWindowReport() {
    FCancel = true;
    if (FThread.joinable())
        FThread.join();
    delete FProgress;
}

void TWindowReport::WritePdf(TGatherSites gather, const QString& pdfPath) {
    FPdfPath = pdfPath;
    Start(std::move(gather));
}

// The printer is kept in FPrinter because the paper job works through a plain pointer to it.
// Holding a printer is also what makes Gathered print instead of writing a PDF.
void TWindowReport::Print(TGatherSites gather, std::unique_ptr<QPrinter> printer) {
    FPrinter = std::move(printer);
    // The engine's print path draws each page as a picture at the printer's resolution: 300 dpi
    // keeps text and the plot crisp at a size a page can be drawn in quickly.
    FPrinter->setResolution(300);
    Start(std::move(gather));
}

// The previous run's thread must have been joined, as Gathered does: assigning to a joinable
// std::thread ends the program.
void TWindowReport::Start(TGatherSites gather) {
    FRunning = true;
    FProgress = new QProgressDialog(QStringLiteral("報告を作成しています…"), QStringLiteral("中止"),
                                    0, 0, FWindow);
    FProgress->setWindowTitle(FWindow ? FWindow->windowTitle() : QString());
    FProgress->setWindowModality(Qt::WindowModal);
    FProgress->setMinimumDuration(300);
    // By default the dialog resets and hides itself at its maximum, which is reached when the last
    // site is gathered, before the pages are made.
    FProgress->setAutoReset(false);
    FProgress->setAutoClose(false);
    // 中止, and Esc or the window's close, which end the dialog without its button.
    const auto stop = [this] {
        // During gathering this only raises the flag, and Gathered ends the run when the thread
        // returns. Once a job exists no thread is left to report back, so the run is ended here.
        FCancel = true;
        // The pages being printed are dropped; a PDF file half written is not left behind.
        if (FPdfJob || FPaperJob) {
            FPdfJob.reset();
            FPaperJob.reset();
            if (!FPdfPath.isEmpty())
                QFile::remove(FPdfPath);
            Done(QStringLiteral("中止しました"));
        }
    };
    connect(FProgress, &QProgressDialog::canceled, this, stop);
    connect(FProgress, &QDialog::rejected, this, stop);
    // Posted to this object from the report's thread: the destructor waits for the thread, so
    // nothing is posted to an object that is gone (Qt drops what is posted to it then).
    auto progress = [this](const Sites::RemoteProgress& step) {
        // Widgets belong to the GUI thread, so the numbers are copied and the dialog is updated
        // from this object's event loop.
        QMetaObject::invokeMethod(
            this, [this, done = step.Done, total = step.Total] { ShowProgress(done, total); },
            Qt::QueuedConnection);
    };
    FThread = std::thread([this, gather = std::move(gather), progress] {
        // FCancel is handed over so that the gatherer can see a cancel made in the window while it
        // works.
        TGatheredSites gathered = gather(FCancel, progress);
        QMetaObject::invokeMethod(
            this,
            [this, gathered = std::move(gathered)]() mutable { Gathered(std::move(gathered)); },
            Qt::QueuedConnection);
    });
}

void TWindowReport::ShowProgress(std::size_t done, std::size_t total) {
    // Progress may be delivered when the dialog is gone or the pages are already printing; it must
    // not overwrite that state.
    if (!FProgress || FPdfJob || FPaperJob)
        return;
    FProgress->setMaximum(static_cast<int>(total));
    FProgress->setValue(static_cast<int>(done));
    FProgress->setLabelText(
        QStringLiteral("値を取得しています… %1 / %2 地点").arg(done).arg(total));
}

void TWindowReport::Gathered(TGatheredSites gathered) {
    // Posting this call was the thread's last act, so the join hardly waits.
    if (FThread.joinable())
        FThread.join();
    FOutcome = gathered.Outcome;
    // Tested before the outcome, so a cancelled run is reported as cancelled and not by whatever
    // the interrupted batch returned.
    if (FCancel) {
        Done(QStringLiteral("中止しました"));
        return;
    }
    if (FOutcome.End != TRunEnd::Gathered) {
        Done(FOutcome.Message.isEmpty() ? QStringLiteral("値を集められませんでした")
                                        : FOutcome.Message);
        return;
    }
    // A maximum of 0 turns the bar into a busy indicator, as the printing has no steps to count.
    FProgress->setMaximum(0);
    FProgress->setLabelText(QStringLiteral("ページを組んでいます…"));
    const QString html = ReportHtml(gathered.Sites, gathered.Context);
    auto finished = [this](const QString& error) {
        if (error.isEmpty())
            FOutcome.End = TRunEnd::Written;
        else
            FOutcome.End = TRunEnd::NotWritten;
        Done(error);
    };
    if (FPrinter) {
        FPaperJob = std::make_unique<TPaperJob>();
        // Connected before Print starts, so that a job that ends at once is still heard.
        connect(FPaperJob.get(), &TPaperJob::Finished, this, finished);
        FPaperJob->Print(html, FPrinter.get());
    } else {
        FPdfJob = std::make_unique<TPdfJob>();
        connect(FPdfJob.get(), &TPdfJob::Finished, this, finished);
        FPdfJob->PrintToFile(html, FPdfPath);
    }
}

void TWindowReport::Done(const QString& error) {
    // Cancelling can arrive by two signals, and a job may end as well; only the first call of a
    // run gets through.
    if (!FRunning)
        return;
    FRunning = false;
    if (FProgress) {
        FProgress->hide();
        // Done can run inside one of the dialog's own signals, so deleting it directly would
        // destroy the sender while it is still emitting.
        FProgress->deleteLater();
        FProgress = nullptr;
    }
    emit Finished(FOutcome, error);
}

} // namespace Report
