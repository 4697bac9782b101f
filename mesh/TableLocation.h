#pragma once
// Where 500Mesh.dat is looked for, in this order: beside the program (the window's own place for
// it), then in the user's data folder, which is where an installed program finds a table the user
// built (the program's folder is then not the user's to write). The window, the tools and the
// Python module all look in these places.

#include <QString>
#include <QStringList>

namespace TolveraUnit {

// folder/500Mesh.dat.
QString TableBeside(const QString& folder);

// The user's data folder's table: $XDG_DATA_HOME/Tolvera/500Mesh.dat, by default
// ~/.local/share/Tolvera/500Mesh.dat. Empty when the platform names no data folder.
QString UserTablePath();

// The places in the order they are tried: beside programFolder, then the user's table.
QStringList TablePlaces(const QString& programFolder);

// The first of TablePlaces that exists (as any kind of file, so that a table that is there but
// cannot be opened is reported rather than passed over); empty when none does.
QString FindTable(const QString& programFolder);

// FindTable's table, for a front that cannot go on without one (the window's 取得, the Python
// module). When there is none, raises EFOpenError as for a missing file beside the program, its
// reason the system's own text for a missing file, in the user's language, followed by every
// place that was looked in: "... (探した場所: BESIDE, USER'S)".
QString TableToRead(const QString& programFolder);

} // namespace TolveraUnit
