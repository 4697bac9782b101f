#pragma once
// The browser profile of the map page: one for the process, made at its first use.
//
// Its HTTP cache is on disk (about 200 MB at most, in the user's cache folder), so that map tiles
// seen before show without a network. Only one running program can use that folder: another one
// started beside it keeps its cache in memory. Cookies are never written to disk. The program's
// URL scheme (ProgramScheme.h) is handled on it when the scheme was registered.

#include <QString>

class QWebEngineProfile;

namespace TolveraUnit {

class TProgramSchemeHandler;

inline constexpr qint64 MapCacheBytes = 200ll * 1024 * 1024;

QWebEngineProfile* MapProfile();
// The scheme's handler on that profile; nullptr when the scheme was not registered.
TProgramSchemeHandler* ProgramSchemeHandler();
// The folder of the disk cache ("<user's cache folder>/map").
QString MapCacheFolder();

} // namespace TolveraUnit
