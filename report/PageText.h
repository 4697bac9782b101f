#pragma once
// Texts from the list, the service or the settings as the report's pages show them: as text,
// never as markup, and without the controls that could reorder what the page shows.
//
// A page has a fixed size, and a text of no set length (a site's name, a failed request's reason,
// a file's name) could push the rest of the page off its sheet. Such texts are shown up to a
// bound and end in "…" past it; the whole text stays where it came from (the list, the values,
// the tool's standard error).

#include <QString>

namespace Report {

// The bounds, in characters: what a heading line holds, and what a few lines of a cell hold.
inline constexpr qsizetype NameBound = 80;
inline constexpr qsizetype CellBound = 160;
inline constexpr qsizetype ReasonBound = 480;

QString PageText(const QString& text);
// The text cut after `bound` characters, with "…" (a surrogate pair is never split).
QString ShortText(const QString& text, qsizetype bound);
// ShortText made PageText: the controls are dropped before the characters are counted.
QString ShortPageText(const QString& text, qsizetype bound);

} // namespace Report
