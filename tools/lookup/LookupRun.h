#pragma once
// What tolvera-lookup's runs share: the files, the end of a run, the stop on a signal and the
// settings of the services, as the options say. Each run is a function main calls.

#include "sites/Batch.h"
#include "sites/OutputSink.h"
#include "sites/RemoteBatch.h"
#include "tools/lookup/LookupOptions.h"

#include <QString>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace TolveraUnit {
class TMeshTable;
}

// The runs: one position, a site list (CSV or workbook), a list asked of the hazard service.
// Each returns the exit status, after saying what went wrong.
int LookUpOne(const Options& options, TolveraUnit::TMeshTable* table);
int LookUpList(const Options& options, TolveraUnit::TMeshTable* table);
int LookUpRemote(const Options& options, TolveraUnit::TMeshTable* table);

// --- Files (LookupFiles.cpp)

// A file to read, or standard input for "-"; -1 after saying why not.
int OpenInput(const std::string& path);
bool SameFile(const std::string& a, const std::string& b);
// The files that the run writes (the output, the earlier output that --resume replaces) are
// never the files it reads: the list (standard input too) and the table. Checked before
// anything is opened for writing; the exit status when one is.
std::optional<int> RefuseOverwrites(const Options& options, const TolveraUnit::TMeshTable* table);
// Opens the output file once the batch asks for it (standard output without one).
Sites::OutputOpener Opener(const std::optional<std::string>& path, int& output);
// Closes an output file; false with the system's description when the close fails.
bool CloseOutput(int output, bool sync, std::string& error);
// A fresh file beside `target` for the result that is to replace it: made anew under a name of
// its own (never a file or link that is already there), with the permissions a new file gets.
// The descriptor, or -1 with the system's description in `error`.
int CreateBeside(const std::string& target, std::string& name, std::string& error);
// The first bytes of a list file, enough to tell its kind; empty for standard input.
std::string ListStartBytes(const std::string& path);
// Whether -o asks for a workbook.
bool WorkbookOut(const Options& options);
QString TablePath(const TolveraUnit::TMeshTable* table);
QString OutputName(const std::optional<std::string>& path);

// --- The end of a run (LookupOutcome.cpp)

// The exit status of a batch that ended before its end, after saying why; nothing for one that
// ran to its end. `input` and `output` name the list and the output in messages.
std::optional<int> Failure(const Sites::BatchOutcome& outcome, const QString& input,
                           const QString& output);
// What every batch that ran to its end says, and the exit status its outcome gives.
int Finish(const Sites::BatchOutcome& outcome, std::size_t unanswered, const QString& tablePath,
           const QString& writtenAs = QString());

// --- Services (RemoteRun.cpp)

// (Ctrl-C starts no further request, tools/common/StopSignal.h: the rows not asked are written
// "not asked", and the output is whole and resumable.)
// The batch's options with the places' settings: the address search of the settings, its pace,
// retries and cache, and a progress line on a terminal.
Sites::BatchOptions WithPlaces(const Options& options);
// What the remote batch asks, of which service and how politely, as the options say.
Sites::RemoteSettings RemoteSettingsFor(const Options& options);
