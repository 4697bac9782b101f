#pragma once
// An HTML document printed to a PDF file by Qt WebEngine: the document's own CSS lays the pages
// out (A4, no margins added), so screen and paper share one renderer. Needs a QGuiApplication
// (the offscreen platform does); blocks, running an event loop, until the file is written.

#include <QString>

namespace Report {

// False with the reason in `error` when the page could not be loaded or the PDF not written.
bool PrintToPdf(const QString& html, const QString& pdfPath, QString& error);

} // namespace Report
