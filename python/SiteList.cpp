/*
 * Runs a whole site list through the batch lookup and hands the result back as one string. The
 * batch writes into a temporary file, which is read back at the end. CSV input goes to the batch
 * as an open descriptor, while other kinds are first read into a sheet in memory. Each failure
 * returns early with Error set and Csv still empty.
 */
#include "python/SiteList.h"

#include "mesh/MeshTable.h"
#include "rtl/SysUtils.h"
#include "sites/LocalBatch.h"
#include "sites/SheetBatch.h"
#include "sites/SheetReader.h"

#include <QFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace PyTolvera {

namespace {

// Gives at most the first 4096 bytes. A file that cannot be opened yields an empty string and no
// error: the later open or sheet read has to report it.
std::string StartOf(const std::string& path) {
    std::string bytes(4096, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t n = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    // Cut to what was read, so that no zero padding reaches KindOfList; a failed read (-1) leaves
    // nothing.
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

// TableCut counts as success, so its output is still returned; its message is not passed on.
bool Failed(const Sites::BatchOutcome& outcome, SiteListResult& result) {
    if (outcome.End == Sites::BatchEnd::Done || outcome.End == Sites::BatchEnd::TableCut)
        return false;
    result.Error = outcome.Message;
    result.ColumnsUnfit = outcome.End == Sites::BatchEnd::ColumnsUnfit;
    return true;
}

} // namespace

SiteListResult LookUpSiteList(const std::string& path, const QString& tablePath,
                              const Sites::BatchOptions& options,
                              const std::optional<std::string>& sheet) {
    SiteListResult result;
    std::unique_ptr<TolveraUnit::TMeshTable> table;
    if (!tablePath.isEmpty()) {
        try {
            table = std::make_unique<TolveraUnit::TMeshTable>(tablePath);
        } catch (const Exception& fault) {
            result.Error = fault.Message();
            return result;
        }
    }
    // Removed from disk when it goes out of scope, so its bytes must be copied into Csv before
    // returning.
    QTemporaryFile out;
    if (!out.open()) {
        result.Error = QString::fromLocal8Bit(std::strerror(errno));
        return result;
    }
    Sites::BatchOptions utf8 = options;
    utf8.Output.TextEncoding = Sites::Encoding::Utf8;
    const Sites::ListKind kind = Sites::KindOfList(StartOf(path), path);
    if (kind == Sites::ListKind::Csv) {
        const int input = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) {
            result.Error = QString::fromLocal8Bit(std::strerror(errno));
            return result;
        }
        const int fd = out.handle();
        const Sites::BatchOutcome outcome = Sites::RunLocalBatch(
            input, [fd](std::string&) { return fd; }, table.get(), utf8);
        ::close(input);
        if (Failed(outcome, result))
            return result;
    } else {
        Sites::Sheet cells;
        if (!Sites::ReadSheet(path, kind, sheet, cells, result.Error)) {
            // The error text's prefix is what tells a bad sheet choice from other read failures;
            // rewording that message would change ColumnsUnfit.
            result.ColumnsUnfit = result.Error.startsWith(QStringLiteral("--sheet"));
            return result;
        }
        Sites::SheetOutput output;
        output.Kind = Sites::SheetOutputKind::Csv;
        output.Path = out.fileName().toStdString();
        if (Failed(Sites::RunSheetBatch(cells, table.get(), utf8, output), result))
            return result;
    }
    // A separate handle starts at byte 0, wherever writing left the offset of out's descriptor.
    QFile written(out.fileName());
    if (!written.open(QIODevice::ReadOnly)) {
        result.Error = written.errorString();
        return result;
    }
    const QByteArray bytes = written.readAll();
    result.Csv.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return result;
}

} // namespace PyTolvera
