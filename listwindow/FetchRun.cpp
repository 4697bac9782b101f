/*
 * Runs the service requests for a whole list on a thread of its own and keeps the results in a
 * file, so a later run can take over finished rows. Run opens the list, the earlier output and the
 * new one, hands them with a set of callbacks to RunRemoteBatch, and puts the new files in place
 * at the end. The callbacks gather rows, notices and counts in FPending under FMutex, and the
 * owner collects them by calling Take. FStop is the signal shared by the service requests and the
 * address search.
 */
#include "listwindow/FetchRun.h"

#include "listwindow/KeptCells.h"
#include "listwindow/ListText.h"
#include "mesh/MeshTable.h"
#include "rtl/SysUtils.h"
#include "sites/SheetBatch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <unistd.h>

namespace ListWindow {

// "a.csv" gives ".a.csv.tolvera-results" in its own directory; sheet 2 of "b.xlsx" gives
// ".b.xlsx#2.tolvera-results". Sheet numbers up to 1 add nothing to the name.
QString ResultsPath(const QString& listPath, int sheet) {
    const QFileInfo list(listPath);
    const QString name =
        sheet > 1 ? list.fileName() + QStringLiteral("#%1").arg(sheet) : list.fileName();
    const QString beside =
        list.absoluteDir().filePath(QStringLiteral(".%1.tolvera-results").arg(name));
    if (QFileInfo(list.absolutePath()).isWritable())
        return beside;
    // All lists from directories that cannot be written share this one, so the name is a digest of
    // the absolute path: two lists both called "a.csv" do not meet.
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/lists");
    QDir().mkpath(cache);
    const QString listed = sheet > 1 ? list.absoluteFilePath() + QStringLiteral("#%1").arg(sheet)
                                     : list.absoluteFilePath();
    const QByteArray key =
        QCryptographicHash::hash(listed.toUtf8(), QCryptographicHash::Sha1).toHex();
    return cache + QLatin1Char('/') + QString::fromLatin1(key) + QStringLiteral(".csv");
}

// The part lies in the same directory as the results, so the final rename stays within one file
// system.
QString PartPath(const QString& resultsPath) {
    return resultsPath + QStringLiteral(".part");
}

void RemoveKeptResults(const QString& listPath, int sheet) {
    const QString results = ResultsPath(listPath, sheet);
    // The part has to go as well: Run prefers an existing part to the results and would take its
    // rows over again.
    for (const QString& kept : {results, PartPath(results)}) {
        QFile::remove(CellsPath(kept));
        QFile::remove(kept);
    }
}

// The thread starts in the initialiser list, so FSheet, FMutex, FPending and FStop have to be
// declared before FThread in the class. The arguments are captured by value because the caller's
// may be gone while the thread still runs.
FetchRun::FetchRun(const QString& listPath, const QString& tablePath, const ListChoice& choice,
                   const FetchSettings& settings, std::string sheetText, int sheet)
    : FSheet(sheet),
      FThread([this, listPath, tablePath, choice, settings, text = std::move(sheetText)] {
          Run(listPath, tablePath, choice, settings, text);
      }) {}

// Run uses this object's members to its last line, so the thread must have ended before they are
// destroyed. Stop comes first, or the join would wait for the whole list.
FetchRun::~FetchRun() {
    Stop();
    FThread.join();
}

// Rows, notices and the end of the run are handed out once, so the caller has to act on every
// update. The two counts are carried over because they describe a state: a call with no news since
// the last one still returns the current progress.
FetchRun::Update FetchRun::Take() {
    std::lock_guard lock(FMutex);
    Update update = std::move(FPending);
    FPending = Update{};
    FPending.Progress = update.Progress;
    FPending.Addresses = update.Addresses;
    return update;
}

void FetchRun::Run(QString listPath, QString tablePath, ListChoice choice, FetchSettings fetch,
                   const std::string& sheetText) {
    const QString results = ResultsPath(listPath, FSheet);
    const QString part = PartPath(results);
    // Takes the lock itself, so it must not be called with FMutex held.
    const auto fail = [&](const QString& what) {
        std::lock_guard lock(FMutex);
        FPending.Over = true;
        FPending.Failure = what;
    };
    const int input = sheetText.empty()
                          ? ::open(QFile::encodeName(listPath).constData(), O_RDONLY | O_CLOEXEC)
                          : Sites::TextDescriptor(sheetText);
    // Nothing has been opened for writing yet, so earlier results stay as they are.
    if (input < 0) {
        fail(Text("%1 を読めません: %2", "cannot read %1: %2")
                 .arg(listPath, QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    // A part left by a run that never ended (a crash) holds its finished rows: it is the
    // earlier output then.
    const QString earlier = QFileInfo::exists(part) ? part : results;
    // May be -1, as on a first run with no earlier output; the batch is given that value as it is.
    const int previous = ::open(QFile::encodeName(earlier).constData(), O_RDONLY | O_CLOEXEC);
    // The output is opened with truncation, so it must never be the file the earlier rows are read
    // from. When that is the part, the new rows go to a name ending in ".part.next".
    const QString written = earlier == part ? part + QStringLiteral(".next") : part;
    int output = -1;
    // The batch opens the output through this when it needs it. If it never does, output stays -1
    // and the steps at the end leave the old results in place.
    const Sites::OutputOpener opener = [&](std::string& error) {
        output = ::open(QFile::encodeName(written).constData(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (output < 0)
            error = std::strerror(errno);
        return output;
    };

    // The cells go beside the results, row by row as the rows are written: the earlier run's for
    // the rows it answered and this run takes over, the service's own for the rows asked now.
    std::map<std::size_t, Sites::ServiceCell> earlierCells = ReadCells(CellsPath(earlier));
    const QByteArray cellsName = QFile::encodeName(CellsPath(written));
    const int cellsOutput =
        ::open(cellsName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Turns false at the first failed write and stays so; the incomplete cells file is then
    // removed after the batch.
    bool cellsWritten = cellsOutput >= 0;
    // Carries a cell from the Cell callback to the Row callback for the same row.
    std::optional<std::pair<std::size_t, Sites::ServiceCell>> fresh;

    // Stays null without a path or when the table cannot be read; the batch then runs without one.
    std::unique_ptr<TolveraUnit::TMeshTable> table;
    if (!tablePath.isEmpty()) {
        try {
            table = std::make_unique<TolveraUnit::TMeshTable>(tablePath);
        } catch (const Exception&) {
            // The factors the window read when the list was opened stand; the run adds none.
        }
    }
    Sites::RemoteSettings settings;
    settings.Asked = WindowServiceChoice();
    settings.BaseUrl = fetch.BaseUrl;
    settings.Gap = fetch.Gap;
    settings.Jobs = fetch.Jobs;
    settings.Tries = fetch.Tries;
    settings.Backoff = fetch.Backoff;
    settings.Stop = &FStop;
    settings.Progress = [this](const Sites::RemoteProgress& progress) {
        std::lock_guard lock(FMutex);
        FPending.Progress = progress;
    };
    settings.Notice = [this](const QString& notice) {
        std::lock_guard lock(FMutex);
        FPending.Notices.push_back(notice);
    };
    settings.Cell = [&fresh](std::size_t row, const Sites::ServiceCell& cell) {
        fresh.emplace(row, cell);
    };
    settings.Row = [&](std::size_t row, const Sites::SiteRow& located, Sites::RowStatus status,
                       const std::vector<std::string>& values, const QString& error) {
        RowResult result{true, status, values, error};
        // The row number is compared so that a cell is attached only to the row it was reported
        // for.
        if (fresh && fresh->first == row) {
            result.Cell = std::move(fresh->second);
        } else if (status == Sites::RowStatus::Ok || status == Sites::RowStatus::NoData) {
            // Taken over from the earlier run with its answers.
            const auto kept = earlierCells.find(row);
            if (kept != earlierCells.end())
                result.Cell = std::move(kept->second);
        }
        // Emptied after every row, so a cell cannot linger and be taken for a later one.
        fresh.reset();
        // The file is written before the lock is taken, so a slow disk does not hold up Take. A
        // row without a ring has no cell to keep.
        if (cellsWritten && !result.Cell.Ring.empty()) {
            const std::string line = CellLine(row, result.Cell);
            cellsWritten =
                ::write(cellsOutput, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        }
        Sites::SiteRow kept = located;
        kept.Text = {}; // the run's copy of the list goes with the run
        std::lock_guard lock(FMutex);
        FPending.Rows.push_back({row, std::move(result), kept});
    };
    Sites::BatchOptions options;
    options.Columns = choice.Columns;
    Sites::PlaceChoice& places = options.Places;
    places.ListDatum = choice.ListDatum;
    places.Geocoding.SearchUrl = fetch.Addresses.SearchUrl;
    // The address search waits at least as long between requests as the service does: gaps of 1 s
    // and 3 s give 3 s.
    places.Geocoding.Gap = std::max(fetch.AddressGap, fetch.Gap);
    places.Geocoding.Retry.Tries = fetch.Tries;
    places.Geocoding.Retry.Backoff = fetch.Backoff;
    places.Geocoding.Retry.Notice = settings.Notice;
    places.Geocoding.Stop = &FStop;
    places.CachePath = fetch.Addresses.CachePath;
    places.Progress = [this](std::size_t asked, std::size_t toAsk) {
        std::lock_guard lock(FMutex);
        FPending.Addresses = {asked, toAsk};
    };
    // Blocks until the batch is over. The callbacks refer to local variables of this function, so
    // they are valid only during this call.
    Sites::RemoteOutcome outcome =
        Sites::RunRemoteBatch(input, previous, opener, table.get(), options, settings);
    ::close(input);
    if (previous >= 0)
        ::close(previous);
    // Cells that could not be kept are only a picture less on reopening; the results stand.
    if (cellsOutput >= 0 && (::close(cellsOutput) != 0 || !cellsWritten))
        ::unlink(cellsName.constData());
    QString failure;
    // The data is forced to disk before the rename, so that a power failure cannot leave the final
    // name on a file without its contents. An error here is recorded before the outcome is judged
    // below, which keeps such a file from replacing the old results.
    if (output >= 0 && (::fsync(output) != 0 || ::close(output) != 0))
        outcome.Fail(Sites::BatchEnd::WriteFailed, std::string(std::strerror(errno)));
    // A cut table and a service that knew no position still give a whole result.
    const bool whole = outcome.End == Sites::BatchEnd::Done ||
                       outcome.End == Sites::BatchEnd::TableCut ||
                       outcome.End == Sites::BatchEnd::NothingFound;
    // If the new cells were dropped above, renaming them fails and the file under this name is
    // deleted, so cells of the previous run do not stay beside the new rows.
    const QByteArray keptCells = QFile::encodeName(CellsPath(results));
    // Only the files of this run are removed. The earlier output never has the same name, so its
    // rows remain for the next run.
    if (!whole) {
        ::unlink(cellsName.constData());
        ::unlink(QFile::encodeName(written).constData());
        failure = Text("結果を %1 に書けません: %2", "cannot write the results to %1: %2")
                      .arg(written, outcome.Message);
    } else if (output >= 0) {
        // The new results replace the old only once whole; their cells first, so that older
        // results never meet newer cells of other rows.
        if (::rename(cellsName.constData(), keptCells.constData()) != 0)
            ::unlink(keptCells.constData());
        // The old part is deleted only after this rename has succeeded; until then it is the one
        // copy of its finished rows. Left behind afterwards, it would be preferred to the new
        // results by the next run.
        if (::rename(QFile::encodeName(written).constData(),
                     QFile::encodeName(results).constData()) != 0)
            failure = Text("結果を %1 に書けません: %2", "cannot write the results to %1: %2")
                          .arg(results, QString::fromLocal8Bit(std::strerror(errno)));
        else if (earlier == part) {
            ::unlink(QFile::encodeName(CellsPath(part)).constData());
            ::unlink(QFile::encodeName(part).constData());
        }
    }
    // The end is announced last and under one lock: whoever sees Over also sees the outcome and
    // the failure text, and finds the files already in place.
    std::lock_guard lock(FMutex);
    FPending.Over = true;
    FPending.Outcome = std::move(outcome);
    FPending.Failure = failure;
}

} // namespace ListWindow
