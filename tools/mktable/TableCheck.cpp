#include "tools/mktable/TableCheck.h"

#include "mesh/MeshTable.h"

#include <QCoreApplication>
#include <algorithm>

namespace MkTable {

namespace {

// Text has no NUL byte; a table, even a cut one, is mostly zero bytes (every cell without data).
bool StartsLikeText(const TolveraUnit::TTableFile& file) {
    unsigned char head[4096];
    const int got = file.ReadAt(0, head, sizeof head);
    return got > 0 && std::find(head, head + got, 0) == head + got;
}

} // namespace

std::optional<QString> NotATable(const TolveraUnit::TTableFile& file) {
    if (file.Size() == TolveraUnit::FullTableSize)
        return std::nullopt;
    if (StartsLikeText(file))
        return QCoreApplication::translate(
                   "tolvera-mktable",
                   "%1 is not a table: it holds text (an open-data file? Build a table from it "
                   "with: tolvera-mktable -o TABLE FILE)")
            .arg(file.FullPath());
    return QCoreApplication::translate("tolvera-mktable",
                                       "%1 is not a table: it has %2 bytes, a table has %3")
        .arg(file.FullPath())
        .arg(file.Size())
        .arg(TolveraUnit::FullTableSize);
}

} // namespace MkTable
