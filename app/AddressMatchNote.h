#pragma once
// What the address box's tooltip says after 検索: how much of the typed address the address that
// the page reports covers, by the site-list library's rule (sites/AddressText.h), so that a match
// of the municipality or the prefecture alone is seen for what it is.

#include <QString>

namespace TolveraUnit {

// The note for the typed address and the address the page reported; empty when nothing was
// typed or reported.
QString AddressMatchNote(const QString& typed, const QString& reported);

} // namespace TolveraUnit
