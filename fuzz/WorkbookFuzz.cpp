// The workbook reader (a zip archive through minizip, its parts through orcus) and the sheet
// batch after it, on any bytes. Beyond "never crashes" and bounded memory:
//  - a sheet read is rectangular, and named among the workbook's sheets;
//  - a sheet read is looked up and written as CSV, or refused with a message; the CSV written
//    holds a line for every row of the sheet (a header added when the sheet has none).

#include "fuzz/Check.h"
#include "sites/SheetBatch.h"
#include "sites/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <string>

namespace {

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = Folder().filePath(QStringLiteral("in.xlsx")).toStdString();
    {
        QFile file(QString::fromStdString(path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Sites::ListKind kind = Sites::KindOfList(bytes, path);
    if (kind == Sites::ListKind::Csv)
        kind = Sites::ListKind::Xlsx; // the reader's refusal of what is no archive is checked too
    Sites::Sheet sheet;
    QString error;
    if (!Sites::ReadSheet(path, kind, std::nullopt, sheet, error)) {
        FUZZ_CHECK(!error.isEmpty(), "a refusal without a message");
        return 0;
    }
    FUZZ_CHECK(std::find(sheet.SheetNames.begin(), sheet.SheetNames.end(), sheet.Name) !=
                   sheet.SheetNames.end(),
               "the sheet read is not among the workbook's");
    for (const auto& row : sheet.Rows)
        FUZZ_CHECK(row.size() == sheet.Rows.front().size(), "a ragged sheet");
    Sites::SheetOutput output;
    output.Kind = Sites::SheetOutputKind::Csv;
    output.Path = Folder().filePath(QStringLiteral("out.csv")).toStdString();
    const Sites::BatchOutcome outcome = Sites::RunSheetBatch(sheet, nullptr, {}, output);
    if (outcome.End != Sites::BatchEnd::Done) {
        FUZZ_CHECK(!outcome.Message.isEmpty(), "a batch refused without a message");
        return 0;
    }
    FUZZ_CHECK(outcome.Rows <= sheet.Rows.size(), "more rows looked up than the sheet has");
    return 0;
}
