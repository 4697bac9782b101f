#pragma once
// An HTML document printed to PDF by Qt WebEngine: the document's own CSS lays the pages out
// (A4, no margins added), so screen and paper share one renderer. Needs a QGuiApplication (the
// offscreen platform does) and its thread. Before it prints, the laid-out document fits each
// page's content to its sheet (ReportPage's FitPagesScript): a page that cannot be made to fit
// is an error, never a page printed with its end cut off.
//
// TPdfJob works without blocking: a window starts it and goes on with its events; it says
// `Finished` once the PDF is written (to a file, or as bytes for a printer). PrintToPdf is the
// same for a command line: it waits, running an event loop, until the file is written.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QTemporaryDir;
class QVariant;
class QWebEnginePage;
class QWebEngineProfile;

namespace Report {

class TPdfJob : public QObject {
    Q_OBJECT
public:
    explicit TPdfJob(QObject* parent = nullptr);
    ~TPdfJob() override;

    // Lays `html` out and prints it to `pdfPath`. Once only.
    void PrintToFile(const QString& html, const QString& pdfPath);
    // The same, the PDF kept in memory (`Pdf`) rather than written to a file.
    void PrintToBytes(const QString& html);

    const QByteArray& Pdf() const { return FPdf; }

signals:
    // `error` is empty when the PDF is written, else why it is not.
    void Finished(const QString& error);

private:
    void Load(const QString& html);
    void Loaded(bool ok);
    void Fitted(const QVariant& unfit);
    void Done(const QString& error);

    std::unique_ptr<QTemporaryDir> FFolder;
    std::unique_ptr<QWebEnginePage> FPage;
    QString FPdfPath; // empty: to bytes
    QByteArray FPdf;
    bool FDone = false;
};

// Writes `html` as report.html into a new temporary `folder`: the engine loads it from there
// (setHtml refuses documents over 2 MB, and a long list's report is bigger than that). The file's
// path, or empty with the reason in `error`.
QString WriteReportDocument(std::unique_ptr<QTemporaryDir>& folder, const QString& html,
                            QString& error);

// The profile the report's pages load in: off the record (the report leaves nothing in the
// user's browser caches), one for the program's run, so that each report does not start the
// engine's profile anew. It goes with the application.
QWebEngineProfile* ReportProfile();

// False with the reason in `error` when the page could not be loaded or the PDF not written.
bool PrintToPdf(const QString& html, const QString& pdfPath, QString& error);

} // namespace Report
