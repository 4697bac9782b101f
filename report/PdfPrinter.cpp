#include "report/PdfPrinter.h"

#include "report/ReportPage.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace Report {

namespace {

QPageLayout A4Page() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

} // namespace

QWebEngineProfile* ReportProfile() {
    static QPointer<QWebEngineProfile> profile;
    if (!profile)
        profile = new QWebEngineProfile(QCoreApplication::instance());
    return profile;
}

QString WriteReportDocument(std::unique_ptr<QTemporaryDir>& folder, const QString& html,
                            QString& error) {
    folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()) {
        error = folder->errorString();
        return {};
    }
    QFile file(folder->filePath(QStringLiteral("report.html")));
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.flush()) {
        error = file.errorString();
        return {};
    }
    return file.fileName();
}

TPdfJob::TPdfJob(QObject* parent) : QObject(parent) {
    // A page must go before its profile. Both may be the application's children (a job left
    // running when the program quits, such as the engine's warm-up), and the profile may be the
    // older child, which the application deletes first: let the page go as the run ends.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            [this] { FPage.reset(); });
}

TPdfJob::~TPdfJob() {
    // A page that goes may still answer a script or a print it was asked for: it must find the
    // job done.
    FDone = true;
    FPage.reset();
}

void TPdfJob::PrintToFile(const QString& html, const QString& pdfPath) {
    FPdfPath = pdfPath;
    Load(html);
}

void TPdfJob::PrintToBytes(const QString& html) {
    FPdfPath.clear();
    Load(html);
}

void TPdfJob::Load(const QString& html) {
    QString error;
    const QString path = WriteReportDocument(FFolder, html, error);
    if (path.isEmpty()) {
        QTimer::singleShot(0, this, [this, error] { Done(error); });
        return;
    }
    FPage = std::make_unique<QWebEnginePage>(ReportProfile());
    connect(FPage.get(), &QWebEnginePage::loadFinished, this, &TPdfJob::Loaded);
    connect(FPage.get(), &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString&, bool ok) {
                Done(ok ? QString()
                        : QStringLiteral("the PDF could not be written to %1").arg(FPdfPath));
            });
    FPage->load(QUrl::fromLocalFile(path));
}

void TPdfJob::Loaded(bool ok) {
    // The document is laid out once; a later load report (none is expected) starts nothing.
    disconnect(FPage.get(), &QWebEnginePage::loadFinished, this, &TPdfJob::Loaded);
    if (FDone)
        return;
    if (!ok) {
        Done(QStringLiteral("the report page could not be laid out"));
        return;
    }
    FPage->runJavaScript(FitPagesScript(), [this](const QVariant& unfit) { Fitted(unfit); });
}

void TPdfJob::Fitted(const QVariant& unfit) {
    if (FDone || !FPage)
        return;
    if (!unfit.canConvert<QVariantList>()) {
        Done(QStringLiteral("the report page could not be laid out"));
        return;
    }
    if (const QVariantList pages = unfit.toList(); !pages.isEmpty()) {
        QStringList numbers;
        for (const QVariant& page : pages)
            numbers << page.toString();
        Done(
            QStringLiteral("page %1 of the report does not fit its sheet").arg(numbers.join(", ")));
        return;
    }
    if (!FPdfPath.isEmpty()) {
        FPage->printToPdf(FPdfPath, A4Page());
        return;
    }
    FPage->printToPdf(
        [this](const QByteArray& pdf) {
            FPdf = pdf;
            Done(pdf.isEmpty() ? QStringLiteral("the PDF could not be made") : QString());
        },
        A4Page());
}

void TPdfJob::Done(const QString& error) {
    if (FDone)
        return;
    FDone = true;
    emit Finished(error);
}

bool PrintToPdf(const QString& html, const QString& pdfPath, QString& error) {
    TPdfJob job;
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &TPdfJob::Finished, &loop, [&](const QString& problem) {
        error = problem;
        finished = true;
        loop.quit();
    });
    job.PrintToFile(html, pdfPath);
    if (!finished)
        loop.exec();
    return error.isEmpty();
}

} // namespace Report
