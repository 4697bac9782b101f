#include "tests/support/PdfReading.h"

#include <QProcess>
#include <QStringList>

namespace TestSupport {

namespace {

QString PdfInfoLine(const QString& pdf, const QString& key) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(60000);
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    for (const QString& line : info.split(QLatin1Char('\n')))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed();
    return {};
}

} // namespace

std::string PdfText(const QString& pdf, int page) {
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    arguments << pdf << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput().toStdString();
}

std::string Squeezed(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f')
            out += c;
    return out;
}

int PdfPages(const QString& pdf) {
    bool number = false;
    const int pages = PdfInfoLine(pdf, QStringLiteral("Pages:")).toInt(&number);
    return number ? pages : -1;
}

QString PdfPageSize(const QString& pdf) {
    return PdfInfoLine(pdf, QStringLiteral("Page size:"));
}

QStringList PdfPageImages(const QString& pdf, int page) {
    QProcess images;
    const QString number = QString::number(page);
    images.start(QStringLiteral("pdfimages"), {"-list", "-f", number, "-l", number, pdf});
    images.waitForFinished(60000);
    const QStringList lines = QString::fromUtf8(images.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2); // after the header's two lines
}

} // namespace TestSupport
