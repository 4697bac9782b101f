#include "browser/PageRequestInterceptor.h"

namespace TolveraUnit {

TPageRequestInterceptor::TPageRequestInterceptor(const TMapPageRules& rules, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), FRules(rules) {}

void TPageRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    // Qt WebEngine 6 asks on the user-interface thread, where the rules are set.
    if (!FRules.MayLoad(info.requestUrl()))
        info.block(true);
}

} // namespace TolveraUnit
