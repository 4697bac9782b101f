/*
 * Keeps one open table behind a mutex and turns arrays of half-mesh codes into amplification
 * factors. The constructor opens the file and refuses it unless the check finds it whole. Factors
 * then loads the codes into reusable site records, pass by pass, lets the reader fill them from
 * the table and converts each outcome to a double. Close drops the table under the same mutex,
 * after which Factors raises ETableClosed.
 */
#include "python/FactorTable.h"

#include "mesh/TableCheck.h"
#include "mesh/TableLocation.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

namespace PyTolvera {

namespace {

// The record entries of one pass hold a site's index in 32 bits (Mesh::RecordEntry); a call with
// more codes reads them in passes of this many.
constexpr std::size_t Pass = std::size_t(1) << 24;

} // namespace

ETableClosed::ETableClosed() : Exception(QStringLiteral("the table is closed")) {}

QStringList DefaultTablePlaces(const QString& programFolder) {
    return TolveraUnit::TablePlaces(programFolder);
}

QString DefaultTablePath(const QString& programFolder) {
    return TolveraUnit::TableToRead(programFolder);
}

// FPath is declared after FTable, so it can be initialised from the opened table. When the check
// throws, the already built FTable member is destroyed and lets the file go.
FactorTable::FactorTable(const QString& path, std::chrono::milliseconds lockWait)
    : FTable(std::make_unique<TolveraUnit::TMeshTable>(
          path, TolveraUnit::TMeshTable::TAccess::Mapped, lockWait)),
      FPath(FTable->FullPath()) {
    const Mesh::TableVerdict verdict = Mesh::CheckTable(FPath);
    if (!verdict.Full)
        throw ETableRefused(QStringLiteral("%1: %2; tolvera-mktable builds a whole one")
                                .arg(FPath, verdict.Reason));
}

void FactorTable::Factors(const std::uint32_t* codes, const bool* valid, std::size_t count,
                          double* factors) {
    // The mutex guards FReader and FSites too: they are scratch space shared by all calls.
    const std::lock_guard<std::mutex> hold(FMutex);
    if (!FTable)
        throw ETableClosed();
    // 20,000,000 codes take two passes, of 16,777,216 and 3,222,784; a count of 0 takes none.
    for (std::size_t first = 0; first < count; first += Pass) {
        const std::size_t n = std::min(Pass, count - first);
        // assign resets every record, so nothing from an earlier pass shows through, and reuses
        // the vector's memory.
        FSites.assign(n, Mesh::Site{});
        for (std::size_t i = 0; i < n; ++i) {
            if (valid[first + i]) {
                FSites[i].Code = codes[first + i];
                FSites[i].Status = Mesh::SiteStatus::Located;
            }
        }
        if (!FReader.Read(*FTable, FSites.data(), n))
            throw EFOpenError(FPath, QCoreApplication::translate(
                                         "TableFile", "the file is in use by another process"));
        for (std::size_t i = 0; i < n; ++i) {
            const Mesh::Site& site = FSites[i];
            if (site.Status == Mesh::SiteStatus::TableCut)
                throw ETableRefused(
                    QStringLiteral("%1: the table ends before the record of code %2: it was cut or "
                                   "rewritten after it was opened")
                        .arg(FPath)
                        .arg(site.Code));
            factors[first + i] = site.Status == Mesh::SiteStatus::Factor
                                     ? site.Record / 10000.0
                                     : std::numeric_limits<double>::quiet_NaN();
        }
    }
}

void FactorTable::Close() {
    const std::lock_guard<std::mutex> hold(FMutex);
    FTable.reset();
}

bool FactorTable::Closed() {
    const std::lock_guard<std::mutex> hold(FMutex);
    return !FTable;
}

} // namespace PyTolvera
