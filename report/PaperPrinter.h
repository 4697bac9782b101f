#pragma once
// An HTML document printed on paper: laid out by Qt WebEngine as for a PDF (report/PdfPrinter.h),
// then drawn on a QPrinter, page by page, by the engine's own print path. Does not block: it
// says `Finished` once the printer has every page. The GUI thread.

#include <QObject>
#include <QString>
#include <memory>

class QPrinter;
class QTemporaryDir;
class QWebEngineView;

namespace Report {

class TPaperJob : public QObject {
    Q_OBJECT
public:
    explicit TPaperJob(QObject* parent = nullptr);
    ~TPaperJob() override;

    // Lays `html` out and prints it on `printer`, which must outlive the job. Once only.
    void Print(const QString& html, QPrinter* printer);

signals:
    // `error` is empty when every page went to the printer, else why not.
    void Finished(const QString& error);

private:
    void Done(const QString& error);

    std::unique_ptr<QTemporaryDir> FFolder;
    // Never shown: the engine's print path belongs to a view.
    std::unique_ptr<QWebEngineView> FView;
    QPrinter* FPrinter = nullptr;
    bool FDone = false;
};

} // namespace Report
