#pragma once
// The program's answers to the map page's site panel on the program's scheme: the page's question
// read (SiteQuery.h), the half square answered at once, the ground model and the probabilities
// fetched from the hazard service off the user-interface thread, never more than one reply of
// each kind at a time (LatestFetch.h), and the reply judged (SiteReply.h). The hazard curves, one
// a period, are one kind: asked one after the other (CurveReply.h).

#include "browser/ProgramSchemeAnswers.h"
#include "site_panel/LatestFetch.h"

#include <chrono>

namespace TolveraUnit {

class TSiteAnswers : public TProgramSchemeAnswers {
public:
    void Answer(const QUrl& url, TReply reply) override;

    // Limits of each request to the hazard service (a few seconds by default).
    void SetServiceLimits(std::chrono::milliseconds connect, std::chrono::milliseconds total);

private:
    TLatestFetch FGround;
    TLatestFetch FHazard;
    TLatestFetch FCurves;
};

} // namespace TolveraUnit
