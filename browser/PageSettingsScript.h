#pragma once
// Hands the map page its addresses (PageSettings.h) at the creation of its document.

#include <QUrl>

class QWebEngineScriptCollection;

namespace TolveraUnit {

// Reads the settings now and puts the script for the map page at `mapPage` into the collection,
// in place of an earlier one. `siteKey` is the key of the page's requests to the program's scheme.
void InstallPageSettingsScript(QWebEngineScriptCollection& scripts, const QUrl& mapPage,
                               const QString& siteKey);
void RemovePageSettingsScript(QWebEngineScriptCollection& scripts);

} // namespace TolveraUnit
