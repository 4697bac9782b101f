#pragma once
// 「すべて取得」 in the background: the remote batch of the command-line tool (paced, a few
// connections, bounded retries, the service's waits obeyed) run on a thread of its own over the
// list's file, never on the window's thread. An address list's addresses that the search has
// not answered before are asked first, one at a time at the tools' pace, through the same cache
// the tools keep; then the hazard service for every row found. What it writes goes to a results
// file kept beside the list, so that a stop, a crash or a closed window loses nothing: the next run
// takes the finished rows over, as --resume does, and the window shows them again when the list is
// opened.
//
// The window polls: Take() hands over the rows finished since the last call and the progress,
// in a few microseconds, so that the event loop never waits on the run.

#include "listwindow/ListDocument.h"
#include "sites/RemoteBatch.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ListWindow {

// Where the results of a list are kept until it is saved: beside the list when its folder can be
// written, else in the user's cache folder. `sheet`: a workbook's sheet by its number from 1; the
// sheets after the first keep theirs apart (0 and 1: a CSV list, a workbook's first sheet).
QString ResultsPath(const QString& listPath, int sheet = 0);
// The file a run writes the results to until it ends; a run cut off (a crash) leaves it with
// the rows it finished.
QString PartPath(const QString& resultsPath);
// Removes the results kept for a list, a cut-off run's part and their cells.
void RemoveKeptResults(const QString& listPath, int sheet = 0);

struct FetchSettings {
    std::string BaseUrl;
    std::chrono::milliseconds Gap{100};
    int Jobs = 1;
    int Tries = 4;
    std::chrono::milliseconds Backoff{500};
    // The address search and its cache (empty: addresses are not looked up), and the least time
    // between two of its requests.
    AddressLookup Addresses;
    std::chrono::milliseconds AddressGap{1000};
};

class FetchRun {
public:
    struct Finished {
        std::size_t Row;
        RowResult Result;
        Sites::SiteRow Located; // the row as the run located it (no text)
    };
    // The addresses asked of the search so far, of those to ask.
    struct AddressProgress {
        std::size_t Asked = 0;
        std::size_t ToAsk = 0;
    };
    struct Update {
        std::vector<Finished> Rows;
        Sites::RemoteProgress Progress;
        AddressProgress Addresses;
        std::vector<QString> Notices;
        bool Over = false; // the run has ended (Outcome is set)
        Sites::RemoteOutcome Outcome;
        QString Failure; // the results file could not be written or the list not read
    };

    // Starts at once. The list is read again from its file, the factors from the table at
    // tablePath (none when it is empty); the results file of an earlier run (ResultsPath) is
    // taken over.
    // `choice`: the list's columns and places as it was opened with. `sheetText`: a spreadsheet
    // list's records as the window read them (ListDocument::SheetText), read instead of the file;
    // empty for a CSV list. `sheet`: the sheet's number, for its results file (ResultsPath).
    FetchRun(const QString& listPath, const QString& tablePath, const ListChoice& choice,
             const FetchSettings& settings, std::string sheetText = {}, int sheet = 0);
    ~FetchRun(); // stops and waits for the run

    // No further request starts; the run writes the rows not asked as unanswered and ends.
    void Stop() { FStop.store(true); }
    bool Stopping() const { return FStop.load(); }

    Update Take();

private:
    void Run(QString listPath, QString tablePath, ListChoice choice, FetchSettings settings,
             const std::string& sheetText);

    const int FSheet; // set before the thread starts
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    Update FPending; // guarded by FMutex
    std::thread FThread;
};

} // namespace ListWindow
