#pragma once
// A workbook's zip archive as the spreadsheet reader hands it to orcus: its parts' unpacked sizes
// checked first (a zip bomb is refused before anything is unpacked), and part names that some
// writers give as absolute paths ("/xl/worksheets/sheet1.xml", as openpyxl writes them) made
// relative, which is how orcus finds parts; orcus reads a copy written anew from the parts as
// they were checked, never the file's own headers. Archives are read and written with minizip.

#include <QString>
#include <cstddef>
#include <map>
#include <string>

namespace Sites {

struct WorkbookArchive {
    std::string Bytes;                        // for orcus: the checked parts, archived anew
    std::map<std::string, std::string> Parts; // every part unpacked, by its name
};

// The archive at `path`. False with the reason in `error` (not an archive, parts beyond `limit`
// bytes unpacked).
bool ReadWorkbookArchive(const std::string& path, std::size_t limit, WorkbookArchive& archive,
                         QString& error);

} // namespace Sites
