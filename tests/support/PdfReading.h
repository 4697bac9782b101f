#pragma once
// A PDF read back as a person checks it, through poppler's tools: pdftotext for what the pages
// say, pdfinfo for how many pages and of what size, pdfimages for the pictures on a page.

#include <QRectF>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace TestSupport {

// pdftotext -layout of the whole file (or of page `page`, counted from 1).
std::string PdfText(const QString& pdf, int page = 0);
// The text without any blank: a value the layout wraps over two lines is still found.
std::string Squeezed(const std::string& text);
// A word as pdftotext -bbox places it: its box in points from the page's top left.
struct TPdfWord {
    QString Text;
    QRectF Box;
};
std::vector<TPdfWord> PdfWords(const QString& pdf, int page);

// pdfinfo's page count; -1 when it cannot read the file.
int PdfPages(const QString& pdf);
// pdfinfo's "Page size" line ("595.276 x 841.89 pts (A4)"); empty when it cannot read the file.
QString PdfPageSize(const QString& pdf);
// The images on page `page` (from 1), as pdfimages -list lists them: one line an image.
QStringList PdfPageImages(const QString& pdf, int page);

} // namespace TestSupport
