#pragma once
// Whether a file is a whole 500Mesh.dat, for the command-line tools and the Python module, which
// refuse anything else at open. (The window does not ask: it reads whatever record a code selects
// and leaves the factor empty beyond the end of a short file.)
//
// A table has exactly FullTableSize bytes (786,400,002). Any other size is refused, with what the
// file seems to be instead: empty, cut short, too long, or text (a page, a CSV file) rather than
// records.

#include <QString>
#include <cstdint>
#include <string_view>

namespace Mesh {

struct TableVerdict {
    bool Full = false;
    QString Reason; // why not, as a sentence part: "not a table: the file holds text ..."
};

// The file at path (read-only, no lock taken; a file that cannot be read is no table).
TableVerdict CheckTable(const QString& path);

// The verdict on a file of this size that begins with these bytes (a few kilobytes are enough).
TableVerdict JudgeTable(std::int64_t size, std::string_view head);

} // namespace Mesh
