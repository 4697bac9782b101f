/*
 * Keeps a single settings script in a page's script collection, found again by its fixed name, so
 * that a later install or removal acts on the earlier entry.
 */
#include "browser/PageSettingsScript.h"

#include "browser/PageSettings.h"

#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace TolveraUnit {

namespace {

const QString& ScriptName() {
    static const QString name = QStringLiteral("tolvera-settings");
    return name;
}

} // namespace

void RemovePageSettingsScript(QWebEngineScriptCollection& scripts) {
    for (const QWebEngineScript& old : scripts.find(ScriptName()))
        scripts.remove(old);
}

void InstallPageSettingsScript(QWebEngineScriptCollection& scripts, const QUrl& mapPage,
                               const QString& siteKey) {
    // The collection can hold several scripts of one name, so inserting alone would leave the old
    // one running too.
    RemovePageSettingsScript(scripts);
    QWebEngineScript script;
    script.setName(ScriptName());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(PageSettingsScript(ReadPageSettings(), mapPage, siteKey));
    scripts.insert(script);
}

} // namespace TolveraUnit
