#pragma once

class TLabeledEdit;

namespace TolveraUnit {

class TWebBrowser;

// The address search behind "検索": hands the typed address to the page's codeAddress and puts
// the typed text back afterwards. Nothing happens for an empty address or while the browser
// holds no document; a document that is not HTML raises EIntfCastError; a script error raises
// an Exception with the engine's message (the address box then keeps what it holds).
void RunAddressSearch(TWebBrowser& browser, TLabeledEdit& addressBox);

} // namespace TolveraUnit
