#include "browser/PageRules.h"

#include "browser/ProgramSchemeAnswers.h"

#include <QDir>
#include <QFileInfo>

namespace TolveraUnit {

namespace {

bool SchemeIn(const QUrl& url, std::initializer_list<const char*> schemes) {
    const QString scheme = url.scheme().toLower();
    for (const char* s : schemes)
        if (scheme == QLatin1String(s))
            return true;
    return false;
}

} // namespace

void TMapPageRules::SetHome(const QUrl& url) {
    if (HasHome() || url.isEmpty())
        return;
    FHome = url.adjusted(QUrl::RemoveFragment);
    if (!FHome.isLocalFile())
        return;
    FMapPage = FHome;
    // Compared as written, the way the engine asks for a file: a link inside the folder is the
    // folder's own business, a "../" never leads out of it.
    FFolder = QDir::cleanPath(QFileInfo(FHome.toLocalFile()).absolutePath());
    if (!FFolder.endsWith(QLatin1Char('/')))
        FFolder += QLatin1Char('/');
}

bool TMapPageRules::IsHome(const QUrl& url) const {
    return HasHome() && url.adjusted(QUrl::RemoveFragment) == FHome;
}

bool TMapPageRules::MayLoad(const QUrl& url) const {
    if (url.isLocalFile()) {
        if (FFolder.isEmpty() || !url.host().isEmpty())
            return false;
        return QDir::cleanPath(url.toLocalFile()).startsWith(FFolder);
    }
    // about: stands for the empty and srcdoc documents of the page's own frames. The program's
    // own scheme is let through here; its handler refuses every document but the map page.
    return SchemeIn(url,
                    {"http", "https", "ws", "wss", "data", "blob", "about", ProgramSchemeName});
}

bool TMapPageRules::IsWebAddress(const QUrl& url) {
    return SchemeIn(url, {"http", "https"});
}

bool TMapPageRules::IsProgramAddress(const QUrl& url) {
    return SchemeIn(url, {ProgramSchemeName});
}

} // namespace TolveraUnit
