/*
 * Turns the address box's text into one codeAddress call, checking each precondition before any
 * script runs.
 */
#include "browser/AddressSearch.h"

#include "browser/AddressScript.h"
#include "browser/TolveraWebBrowser.h"
#include "rtl/SysUtils.h"
#include "toolkit/StdCtrls.h"

namespace TolveraUnit {

void RunAddressSearch(TWebBrowser& browser, TLabeledEdit& addressBox) {
    // Taken before the script runs, since the text put back at the end is this copy.
    const QString address = addressBox.Text();
    if (address.isEmpty())
        return;
    if (!browser.HasDocument())
        return;
    if (!browser.HasHtmlDocument())
        throw EIntfCastError();
    browser.ExecJScript(AddressSearchScript(address));
    addressBox.SetText(address);
}

} // namespace TolveraUnit
