/*
 * Each reader starts one poppler tool as a child process, waits up to 60 seconds and parses what
 * it wrote to standard output. Nothing is kept between calls, so every call reads the PDF again. A
 * tool that prints nothing gives an empty text or list, or -1 for the page count.
 */
#include "tests/support/PdfReading.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace TestSupport {

namespace {

// `key` carries its colon, so what follows it on the first matching line is the value: "Pages:
// 12" gives "12" once the padding is trimmed.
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

// pdftotext -bbox writes a word's text as XHTML.
QString Unescaped(QString text) {
    // The ampersand comes last: a word printed as "&amp;lt;" must end as "&lt;", and replacing it
    // first would turn it into "<".
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

} // namespace

std::string PdfText(const QString& pdf, int page) {
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    // The "-" as output name sends the text to standard output; without it pdftotext writes a .txt
    // file beside the PDF.
    arguments << pdf << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput().toStdString();
}

std::string Squeezed(const std::string& text) {
    std::string out;
    // The form feed is dropped because pdftotext ends each page with one. Only these ASCII bytes
    // go, so multi-byte UTF-8 characters stay whole.
    for (const char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f')
            out += c;
    return out;
}

std::vector<TPdfWord> PdfWords(const QString& pdf, int page) {
    QProcess process;
    const QString number = QString::number(page);
    process.start(QStringLiteral("pdftotext"), {"-bbox", "-f", number, "-l", number, pdf, "-"});
    process.waitForFinished(60000);
    // Groups 1 to 4 are the box and group 5 the text, which can stop at the next "<" because the
    // tool escapes that character inside a word.
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" )re"
                       R"re(yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<TPdfWord> words;
    const QString xhtml = QString::fromUtf8(process.readAllStandardOutput());
    for (auto match = word.globalMatch(xhtml); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({Unescaped(m.captured(5)), QRectF(topLeft, bottomRight)});
    }
    return words;
}

int PdfPages(const QString& pdf) {
    bool number = false;
    // An empty line fails the conversion, which keeps "could not read" (-1) apart from a number.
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
    // Empty parts were skipped, so the list's size is the number of images; with the header alone,
    // mid(2) gives an empty list.
    return lines.mid(2); // after the header's two lines
}

} // namespace TestSupport
