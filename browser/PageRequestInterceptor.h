#pragma once
// Holds every request of the map page's view to the page rules: what they do not allow is
// blocked before it reaches the network or the disk (a page's XMLHttpRequest of a local file
// outside the page's folder then throws, its image or frame fails to load). The program's own
// scheme is reached by XMLHttpRequest only.

#include "browser/PageRules.h"

#include <QWebEngineUrlRequestInterceptor>

namespace TolveraUnit {

class TPageRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    TPageRequestInterceptor(const TMapPageRules& rules, QObject* parent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    const TMapPageRules& FRules;
};

} // namespace TolveraUnit
