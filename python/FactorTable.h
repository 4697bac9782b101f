#pragma once
// The table as the Python module holds it: opened once (where the window looks for it, or at a
// given path), refused unless it is a whole table, kept open until closed, and locked only while
// a call reads it, so that the window's lookups run between the calls.

#include "mesh/MeshTable.h"
#include "mesh/SiteLookup.h"
#include "rtl/SysUtils.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace PyTolvera {

// A file that opens but is no whole 500Mesh.dat (cut short, too long, text).
class ETableRefused : public Exception {
    using Exception::Exception;
};

// Reading a table that was closed.
class ETableClosed : public Exception {
public:
    ETableClosed();
};

// The places the default table is looked for, in order: beside the window's program in
// programFolder, then the user's data folder.
QStringList DefaultTablePlaces(const QString& programFolder);

// The first of DefaultTablePlaces that exists; when none does, raises the window's open error
// (EFOpenError), which names every place looked in.
QString DefaultTablePath(const QString& programFolder);

class FactorTable {
public:
    // Opens the table and checks that it is whole. Raises EFOpenError with the window's message
    // (missing, unreadable, locked by a lookup for longer than lockWait) or ETableRefused.
    FactorTable(const QString& path, std::chrono::milliseconds lockWait);

    // factors[i] = the factor of codes[i] (record / 10000), or NaN where the table holds no data:
    // no code (valid[i] false, or a code outside the table's range) or a record of 0. Waits up to
    // the lock wait while a lookup holds the lock, then raises the window's message for a table
    // in use. Safe to call from several threads: calls take turns. Touches no Python object.
    void Factors(const std::uint32_t* codes, const bool* valid, std::size_t count, double* factors);

    // Lets the file go; later reads raise ETableClosed. Waits for a read in progress.
    void Close();
    bool Closed();
    const QString& Path() const noexcept { return FPath; }

private:
    std::mutex FMutex;
    std::unique_ptr<TolveraUnit::TMeshTable> FTable;
    Mesh::FactorReader FReader;
    std::vector<Mesh::Site> FSites;
    QString FPath;
};

} // namespace PyTolvera
