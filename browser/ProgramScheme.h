#pragma once
// The program's own URL scheme, through which the map page asks the program for a site's values
// and half square (SiteQuery.h): the page, a local file, cannot read the hazard service's replies
// itself (they carry no CORS headers), so the program fetches them with its own client.
//
// The engine lets the map page read the scheme's answers with XMLHttpRequest (not fetch).
// Requests from any document but a map page are refused, and the page's requests never make the
// program fetch more than one reply of each kind at a time (LatestFetch.h).

#include "site_panel/LatestFetch.h"

#include <QList>
#include <QPointer>
#include <QWebEngineUrlSchemeHandler>
#include <chrono>

namespace TolveraUnit {

class THostPage;

// Registers the scheme with the engine: before the application object is created.
void RegisterProgramScheme();
bool ProgramSchemeRegistered();

class TProgramSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    explicit TProgramSchemeHandler(QObject* parent = nullptr);

    // A page whose map page may ask (pages that are gone are forgotten).
    void AddPage(THostPage* page);
    // Limits of each request to the hazard service (a few seconds by default).
    void SetServiceLimits(std::chrono::milliseconds connect, std::chrono::milliseconds total);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    bool FromMapPage(const QUrl& initiator) const;

    QList<QPointer<THostPage>> FPages;
    TLatestFetch FGround;
    TLatestFetch FHazard;
};

} // namespace TolveraUnit
