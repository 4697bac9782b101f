/*
 * Passes a looked-up position to the map page by building a guarded call of its showPosition
 * function and running it through the browser.
 */
#include "browser/MapPosition.h"

#include "browser/HostPage.h"
#include "browser/TolveraWebBrowser.h"

#include <charconv>

namespace TolveraUnit {

namespace {

// A string literal of digits, sign, point and exponent only: nothing in it needs escaping.
QString NumberLiteral(float value) {
    char text[32];
    // to_chars ignores the locale, so the decimal sign stays a point. It writes no terminating
    // zero, so the length has to come from written.ptr: 35.5f gives the four characters 35.5,
    // returned in quotes.
    const auto written = std::to_chars(text, text + sizeof text, value);
    return QLatin1Char('"') + QString::fromLatin1(text, written.ptr - text) + QLatin1Char('"');
}

} // namespace

QString ShowPositionScript(float latitude, float longitude) {
    return QStringLiteral("if (typeof showPosition === \"function\") showPosition(") +
           NumberLiteral(latitude) + QStringLiteral(", ") + NumberLiteral(longitude) +
           QStringLiteral(")");
}

void ShowPositionOnPage(TWebBrowser& browser, float latitude, float longitude) {
    if (!browser.HasDocument() || browser.HostPage().AnsweringPage())
        return;
    browser.ExecJScript(ShowPositionScript(latitude, longitude));
}

} // namespace TolveraUnit
