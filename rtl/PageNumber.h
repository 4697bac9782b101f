#pragma once
// Numbers as the map page writes them: the program's number grammar with "." for the decimal
// separator whatever the user's locale, as script writes numbers. The page's position reports
// and its questions to the program carry them.

#include <QString>

namespace SysUtils {

// Reads a page number, correctly rounded to extended precision; false for any other text.
bool ReadPageNumber(const QString& text, long double& value);

// A page number as the position boxes hold a typed one: the decimal point written as the user's
// decimal separator, so that 取得 reads it under every locale, to the same value. Any other text,
// and every text where the separator is ".", stays as it is.
QString PageNumberForBox(const QString& text);

} // namespace SysUtils
