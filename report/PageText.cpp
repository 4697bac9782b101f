/*
 * Cleans and shortens texts for the page; escaping comes last, so a cut never falls inside an
 * entity such as "&amp;".
 */
#include "report/PageText.h"

#include "hazard/ReplyText.h"

namespace Report {

QString PageText(const QString& text) {
    return Hazard::WithoutBidiControls(text).toHtmlEscaped();
}

QString ShortText(const QString& text, qsizetype bound) {
    if (text.size() <= bound)
        return text;
    // The "…" is added beyond the bound: 80 can give 81.
    qsizetype cut = bound;
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

QString ShortPageText(const QString& text, qsizetype bound) {
    return ShortText(Hazard::WithoutBidiControls(text), bound).toHtmlEscaped();
}

} // namespace Report
