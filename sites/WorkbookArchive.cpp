/*
 * Unpacks a workbook's zip into memory under a size limit and packs the same parts into a fresh
 * zip for the spreadsheet reader. ReadWorkbookArchive drives the steps: ReadParts fills a vector
 * of parts, MakeTargetsRelative edits the relationship parts in place, and only then are the parts
 * copied into the map and written out through a temporary file, so both results hold the edited
 * text. A failing step ends the call with false and a translated reason in `error`.
 */
#include "sites/WorkbookArchive.h"

#include <QCoreApplication>
#include <QTemporaryFile>
#include <cstdio>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <vector>

namespace Sites {

namespace {

struct Part {
    std::string Name;
    std::string Bytes;
};

// The text arrives as a variable, so callers wrap their literals in QT_TRANSLATE_NOOP with this
// same context; Qt's lupdate would not collect them otherwise.
QString Tr(const char* text) {
    return QCoreApplication::translate("tolvera-lookup", text);
}

// The path from folder `base` ("xl/", or "" for the root) to the part `target` (from the root).
std::string Relative(const std::string& base, const std::string& target) {
    // Moves only past a '/', so folder names that merely start alike do not count as shared. From
    // "xl/worksheets/" to "xl/drawings/drawing1.xml" it ends at 3; the one '/' left in the base
    // gives "../", hence "../drawings/drawing1.xml".
    std::size_t common = 0;
    for (std::size_t i = 0; i < base.size() && i < target.size() && base[i] == target[i]; ++i)
        if (base[i] == '/')
            common = i + 1;
    std::string path;
    for (std::size_t i = common; i < base.size(); ++i)
        if (base[i] == '/')
            path += "../";
    return path + target.substr(common);
}

// A relationships part's absolute targets made relative to the folder of the part it describes
// ("xl/_rels/workbook.xml.rels" describes "xl/workbook.xml", in "xl/"). True when one changed.
bool MakeTargetsRelative(Part& rels) {
    const std::size_t folder = rels.Name.rfind("_rels/");
    if (folder == std::string::npos)
        return false;
    const std::string base = rels.Name.substr(0, folder);
    const std::string marker = "Target=\"/";
    bool changed = false;
    for (std::size_t at = rels.Bytes.find(marker); at != std::string::npos;
         at = rels.Bytes.find(marker, at + 1)) {
        // Index of the target's leading '/', which is replaced along with the path up to the
        // closing quote. In "xl/", "/xl/worksheets/sheet1.xml" becomes "worksheets/sheet1.xml";
        // for "_rels/.rels" the base is empty and only the slash goes.
        const std::size_t start = at + marker.size() - 1;
        const std::size_t end = rels.Bytes.find('"', start);
        if (end == std::string::npos)
            break;
        const std::string target = rels.Bytes.substr(start + 1, end - start - 1);
        rels.Bytes.replace(start, end - start, Relative(base, target));
        changed = true;
    }
    return changed;
}

bool ReadParts(unzFile archive, std::size_t limit, std::vector<Part>& parts, QString& error) {
    std::size_t total = 0;
    for (int more = unzGoToFirstFile(archive); more == UNZ_OK; more = unzGoToNextFile(archive)) {
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            error = Tr(QT_TRANSLATE_NOOP("tolvera-lookup",
                                         "not a workbook: its archive's directory is damaged"));
            return false;
        }
        // Counted before the part is opened. Capping each claimed size at limit + 1 still trips
        // the check below but keeps a huge 64-bit claim from wrapping the sum.
        total += static_cast<std::size_t>(std::min<ZPOS64_T>(info.uncompressed_size, limit + 1));
        if (total > limit) {
            error =
                Tr(QT_TRANSLATE_NOOP(
                       "tolvera-lookup",
                       "the workbook would unpack to more than %1 MB, more than a site list may "
                       "take (a damaged file or a zip bomb): nothing read"))
                    .arg(limit >> 20);
            return false;
        }
        Part& part = parts.emplace_back();
        part.Name = name;
        if (unzOpenCurrentFile(archive) != UNZ_OK) {
            error = Tr(QT_TRANSLATE_NOOP("tolvera-lookup",
                                         "not a workbook: a part of its archive cannot be read"));
            return false;
        }
        // Unpacked a piece at a time: the memory taken is what the part holds, never what its
        // directory entry claims. A part must hold what the directory says, no more.
        const auto declared = static_cast<std::size_t>(info.uncompressed_size);
        char piece[1 << 16];
        int read = 0;
        // Reading goes on while the size equals the declared one: that extra read either returns
        // 0, the proper end, or brings bytes that make the part too long.
        while (part.Bytes.size() <= declared &&
               (read = unzReadCurrentFile(archive, piece, sizeof piece)) > 0)
            part.Bytes.append(piece, static_cast<std::size_t>(read));
        const bool whole = read >= 0 && part.Bytes.size() == declared;
        // Closing stands first in the condition so that a part of the wrong length is closed too;
        // for a part read to its end, minizip reports a checksum mismatch here.
        if (unzCloseCurrentFile(archive) != UNZ_OK || !whole) {
            error = Tr(QT_TRANSLATE_NOOP("tolvera-lookup",
                                         "not a workbook: a part of its archive is damaged"));
            return false;
        }
    }
    return true;
}

bool WriteParts(const std::vector<Part>& parts, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    zipFile archive = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
    if (!archive)
        return false;
    bool ok = true;
    for (const Part& part : parts) {
        zip_fileinfo info{};
        ok = ok &&
             zipOpenNewFileInZip64(archive, part.Name.c_str(), &info, nullptr, 0, nullptr, 0,
                                   nullptr, 0, 0, 1) == ZIP_OK && // stored: orcus unpacks it once
             zipWriteInFileInZip(archive, part.Bytes.data(),
                                 static_cast<unsigned>(part.Bytes.size())) == ZIP_OK &&
             zipCloseFileInZip(archive) == ZIP_OK;
    }
    // After a failure the loop skips the remaining parts, but zipClose still runs, since it stands
    // before `ok`, and releases the handle.
    return zipClose(archive, nullptr) == ZIP_OK && ok;
}

bool ReadFile(const QString& path, std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    bytes.assign(all.constData(), static_cast<std::size_t>(all.size()));
    return true;
}

} // namespace

bool ReadWorkbookArchive(const std::string& path, std::size_t limit, WorkbookArchive& workbook,
                         QString& error) {
    unzFile archive = unzOpen64(path.c_str());
    if (!archive) {
        error =
            Tr(QT_TRANSLATE_NOOP("tolvera-lookup", "not a workbook: its archive cannot be opened"));
        return false;
    }
    std::vector<Part> parts;
    const bool read = ReadParts(archive, limit, parts, error);
    unzClose(archive);
    if (!read)
        return false;
    for (Part& part : parts)
        if (part.Name.ends_with(".rels"))
            MakeTargetsRelative(part);
    for (const Part& part : parts)
        workbook.Parts[part.Name] = part.Bytes;
    // Orcus is given the parts as they were read here, in an archive written anew: what it
    // unpacks is then only what was checked, whatever the file's own headers claim.
    QTemporaryFile copy;
    // The order matters: open() creates the file and gives it its name, WriteParts fills it under
    // that name, ReadFile takes the bytes back. The file is removed when `copy` goes out of scope.
    if (!copy.open() || !WriteParts(parts, copy.fileName()) ||
        !ReadFile(copy.fileName(), workbook.Bytes)) {
        error = Tr(QT_TRANSLATE_NOOP("tolvera-lookup",
                                     "the workbook cannot be read: no room for its copy"));
        return false;
    }
    return true;
}

} // namespace Sites
