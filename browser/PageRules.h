#pragma once
// What the map page may load: the one place that decides it.
//
// The program's first navigation names the view's home document for the rest of its life; a
// local file is the map page, the only document with an external object. The main frame shows
// the home document and nothing else. Frames and resources of the page may come from the web
// (http, https, ws, wss), from data: and blob: addresses, from the program's own scheme (whose
// handler answers the map page only), and from the map page's own folder (its scripts, styles and
// images, subfolders included); no other local file is read, and no other scheme is loaded.

#include <QString>
#include <QUrl>

namespace TolveraUnit {

class TMapPageRules {
public:
    // The first navigation of the program; later calls change nothing.
    void SetHome(const QUrl& url);
    bool HasHome() const { return !FHome.isEmpty(); }
    QUrl Home() const { return FHome; }
    // The home document when it is a local file; empty otherwise.
    QUrl MapPage() const { return FMapPage; }

    // Whether `url` is the home document (a fragment does not matter).
    bool IsHome(const QUrl& url) const;
    // Whether the main frame may show `url`.
    bool MayShowInMainFrame(const QUrl& url) const { return IsHome(url); }
    // Whether a frame or a resource of the page may load `url`.
    bool MayLoad(const QUrl& url) const;

    // An address the user's own browser can open (http, https).
    static bool IsWebAddress(const QUrl& url);
    // An address of the program's own scheme (ProgramScheme.h).
    static bool IsProgramAddress(const QUrl& url);

private:
    QUrl FHome;
    QUrl FMapPage;
    // The map page's folder as a clean absolute path ending in "/"; empty without a map page.
    QString FFolder;
};

} // namespace TolveraUnit
