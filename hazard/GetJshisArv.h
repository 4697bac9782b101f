#pragma once
// The mesh-information query: the ground amplification factor at one position under one model
// version of the hazard service, as the text the service wrote, or the empty text.
//
// Positions outside the service area (latitude 20..46, longitude 122..154, on the 32-bit values)
// and versions other than 1 and 2 make no request. Otherwise one blocking GET of
// baseUrl + "/map/api/sstrct/V<version>/meshinfo.gml?position=<lon>,<lat>&epsg=4326"; the
// result is the text of the first "<jshis:ARV>" element of the reply, read as strict UTF-8 with
// its lines joined by CR LF.
//
// Never raises and shows nothing: every failure (no connection, a status outside 2xx, a
// redirect, a time-out, a malformed or tagless reply, even running out of memory) is the empty
// text. Runs on the caller's thread and blocks it until the request has ended.

#include <QString>

class TIdHTTP;

namespace Hazard {

class HttpClient;

// Through the main window's component, with its stored settings and its connection.
QString GetJshisArv(TIdHTTP& http, const QString& baseUrl, int version, float latitude,
                    float longitude) noexcept;

// Through a bare client, for programs without a window.
QString GetJshisArv(HttpClient& client, const QString& baseUrl, int version, float latitude,
                    float longitude) noexcept;

} // namespace Hazard
