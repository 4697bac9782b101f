#pragma once
// The service's 250 m cells of a list's rows, kept beside the list's results file (the same path
// with ".cells" appended) so that a reopened list outlines them again: one line a row, written
// as the row is, a JSON object {"row": k, "code": "5339452411", "ring": [[lat, lon], ...]}.
// The results file decides which rows stand (the same input, an answer): a cell is only taken
// for a row whose results were. A line that is not such an object, a ring of more points or
// other numbers than a cell has, or a code that is no code, is passed over: never drawn.

#include "sites/RemoteQuery.h"

#include <QString>
#include <cstddef>
#include <map>
#include <string>

namespace ListWindow {

QString CellsPath(const QString& resultsPath);

// The line (with its line end) that keeps a row's cell.
std::string CellLine(std::size_t row, const Sites::ServiceCell& cell);

// The cells kept in the file at `path`, by row; none when there is no such file.
std::map<std::size_t, Sites::ServiceCell> ReadCells(const QString& path);

} // namespace ListWindow
