#pragma once
// A report made from a window: its sites gathered on a thread of their own (the window's event
// loop never waits on the service), then printed to a PDF file or on a printer without
// blocking, under a progress dialog with 中止. The main window and the list window make theirs
// through here; what goes on the pages is theirs to gather (report/ReportRun.h).

#include "report/ReportRun.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QPrinter;
class QProgressDialog;
class QWidget;

namespace Report {

class TPdfJob;
class TPaperJob;

// Gathers the sites (on the report's own thread): `cancel` is set when the user stops; progress
// goes to `progress` (from any thread).
using TGatherSites = std::function<TGatheredSites(
    const std::atomic<bool>& cancel,
    const std::function<void(const Sites::RemoteProgress&)>& progress)>;

// A printer for the report's A4 pages, as the user chooses it: the print dialog, or what a test
// puts in its place (a printer set to a PDF file; no dialog). False when the user cancels.
using TPrinterChooser = std::function<bool(QPrinter& printer, QWidget* parent)>;
void SetPrinterChooser(TPrinterChooser chooser);
bool ChoosePrinter(QPrinter& printer, QWidget* parent);

// A save dialog for a PDF, filled with `proposedName` in the folder of the last report saved
// (else the user's documents). The path chosen, or empty.
QString AskPdfPath(QWidget* parent, const QString& proposedName);

class TWindowReport : public QObject {
    Q_OBJECT
public:
    // The progress dialog is modal over `window`.
    explicit TWindowReport(QWidget* window);
    // Stops a running report and waits for its thread.
    ~TWindowReport() override;

    // Starts at once; `Finished` follows. Once only.
    void WritePdf(TGatherSites gather, const QString& pdfPath);
    void Print(TGatherSites gather, std::unique_ptr<QPrinter> printer);

    bool Running() const { return FRunning; }
    // The user stopped it (中止): `Finished` came with "中止しました", and nothing is written.
    bool Cancelled() const { return FCancel; }

signals:
    // `error` is empty when the report is written (the outcome says what is missing on its
    // pages); "中止しました" when the user stopped it; else why not.
    void Finished(const Report::TReportOutcome& outcome, const QString& error);

private:
    void Start(TGatherSites gather);
    void Gathered(TGatheredSites gathered);
    void ShowProgress(std::size_t done, std::size_t total);
    void Done(const QString& error);

    QPointer<QWidget> FWindow;
    QProgressDialog* FProgress = nullptr;
    QString FPdfPath;
    std::unique_ptr<QPrinter> FPrinter;
    std::unique_ptr<TPdfJob> FPdfJob;
    std::unique_ptr<TPaperJob> FPaperJob;
    std::atomic<bool> FCancel{false};
    std::thread FThread;
    TReportOutcome FOutcome;
    bool FRunning = false;
};

} // namespace Report
