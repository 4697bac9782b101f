#pragma once
// Numbers as the hazard service reads them in a request.
//
// A value is written with 15 significant digits the way the run time's general format does it:
// the exact value is first rounded to 18 significant digits (ties to even), and that 18-digit
// decimal is then rounded to 15, away from zero when the 16th digit is 5 or more. The text is a
// wire format: "." is always the separator, whatever the user's locale, and there is never an
// exponent or digit grouping. Trailing zeros of the fraction are dropped, and so is the
// separator when no fraction is left.
//
// The functions are total. Very small and very large magnitudes are written out in full
// ("0.000…0001", "340282346638529000…0"). Zero of either sign is "0"; a NaN is "NAN" and the
// infinities are "INF" and "-INF", the run time's words. The service never sees those: the
// service-area test rejects them before any request is built.

#include <string>

namespace Hazard {

// The value written as described above.
std::string ExtendedToWireText(long double value);

// A 32-bit value widened exactly to extended precision, then written as above.
// 35.6f gives "35.5999984741211", 139.7f "139.699996948242", 36 "36".
std::string FloatToWireText(float value);

} // namespace Hazard
