#pragma once
// After 取得, the map page shows the position that was looked up: the program calls the page's
// showPosition, as narrowly as 検索 calls codeAddress.

#include <QString>

namespace TolveraUnit {

class TWebBrowser;

// The script: showPosition("35.6895", "139.6917") when the page defines a function of that name,
// else nothing. The latitude and the longitude are page numbers ("." always), the shortest texts
// that read back as the float32 values 取得 looked up, so that the site panel, asking about these
// texts, shows the same half square and code.
QString ShowPositionScript(float latitude, float longitude);

// Runs the script in the page. Nothing happens while the browser holds no HTML document, nor
// while the page itself waits for the program (page script pressed 取得). A script error raises
// an Exception with the engine's message.
void ShowPositionOnPage(TWebBrowser& browser, float latitude, float longitude);

} // namespace TolveraUnit
