#include "report/PdfPrinter.h"

#include <QEventLoop>
#include <QPageLayout>
#include <QPageSize>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace Report {

bool PrintToPdf(const QString& html, const QString& pdfPath, QString& error) {
    // Through a file, not setHtml: setHtml refuses documents over 2 MB, and a long list's report
    // is bigger than that.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        error = folder.errorString();
        return false;
    }
    QFile file(folder.filePath(QStringLiteral("report.html")));
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.flush()) {
        error = file.errorString();
        return false;
    }
    file.close();

    // An off-the-record profile: the report leaves nothing in the user's browser caches.
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    QEventLoop loop;
    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    page.load(QUrl::fromLocalFile(file.fileName()));
    loop.exec();
    if (!loaded) {
        error = QStringLiteral("the report page could not be laid out");
        return false;
    }
    bool printed = false;
    QObject::connect(&page, &QWebEnginePage::pdfPrintingFinished, &loop,
                     [&](const QString&, bool ok) {
                         printed = ok;
                         loop.quit();
                     });
    page.printToPdf(pdfPath, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    loop.exec();
    if (!printed)
        error = QStringLiteral("the PDF could not be written to %1").arg(pdfPath);
    return printed;
}

} // namespace Report
