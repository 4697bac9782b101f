#pragma once
// The script the program puts into the map page before any of the page's own script runs. It
// defines window.external as a proxy whose reads, writes and calls travel synchronously to the
// program as prompt() requests that start with ChannelMarker().

#include <QString>
#include <QUrl>

namespace TolveraUnit {

// Starts every channel request; no ordinary prompt text of a page starts with it.
QString ChannelMarker();

// The injected script for one page. `token` is a secret of this browser that the channel checks
// on every request; `pageUrl` is the map page: documents at any other address, and frames below
// the top one, get no external object.
QString ExternalObjectScript(const QString& token, const QUrl& pageUrl);

} // namespace TolveraUnit
