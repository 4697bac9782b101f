#include "browser/PageRequestInterceptor.h"

namespace TolveraUnit {

TPageRequestInterceptor::TPageRequestInterceptor(const TMapPageRules& rules, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), FRules(rules) {}

void TPageRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    // Qt WebEngine 6 asks on the user-interface thread, where the rules are set. It asks again for
    // the new address of a redirect, with the first request's kind.
    if (!FRules.MayLoad(info.requestUrl()))
        info.block(true);
    // The program's scheme answers the page's script, never an image, a style sheet or a frame
    // (a tile that redirects there, say).
    else if (TMapPageRules::IsProgramAddress(info.requestUrl()) &&
             info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeXhr)
        info.block(true);
}

} // namespace TolveraUnit
