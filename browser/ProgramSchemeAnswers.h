#pragma once
// The program's own URL scheme without the engine: its name, and what answers the map page's
// requests on it. The browser registers the scheme and refuses every request that is not a map
// page's (ProgramScheme.h); what the program answers is decided above it (the site panel's
// answers, site_panel/SiteAnswers.h).

#include <QByteArray>
#include <QUrl>
#include <functional>

namespace TolveraUnit {

inline constexpr char ProgramSchemeName[] = "tolvera";

class TProgramSchemeAnswers {
public:
    // Called once with the answer, a JSON text, on the user-interface thread; a call made after
    // the page gave up on its request (a newer click) is dropped.
    using TReply = std::function<void(const QByteArray& json)>;

    virtual ~TProgramSchemeAnswers() = default;

    // A map page's GET of the address: calls reply once, at once or later.
    virtual void Answer(const QUrl& url, TReply reply) = 0;
};

} // namespace TolveraUnit
