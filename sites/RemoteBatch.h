#pragma once
// The remote batch: the local batch's columns plus the hazard service's values for each row
// (OutputColumns.h): "jshis_v<N>" per chosen model version, that version's AVS30 and landform when
// asked, the 2024 hazard's probabilities when asked; one request per version and one for the
// hazard, asked politely (a least gap between request starts, a few
// connections at most, bounded retries), written in input order as rows finish, and able to take
// over the finished rows of an earlier, interrupted run.
//
// The service decides how polite is polite enough: on 429 or 503 with Retry-After every
// connection waits as long as it asks (up to MaxWait); on 403 ("requests exceeded the upper
// limits") the run asks nothing more. Rows not asked are written "not asked" with the status
// "unanswered", so that a later --resume asks them.

#include "sites/ListStart.h"
#include "sites/LocalBatch.h"
#include "sites/OutputColumns.h"
#include "sites/RemoteQuery.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace TolveraUnit {
class TMeshTable;
}

namespace Sites {

struct RemoteProgress {
    std::size_t Done = 0;        // rows finished, those taken over from the earlier run included
    std::size_t Total = 0;       // rows in all
    std::size_t DoneThisRun = 0; // rows whose values this run asked for
    double Seconds = 0;          // since the run began
    bool Last = false;           // the run is over
};

struct RemoteSettings {
    ServiceChoice Asked{{1, 2}, {ModelField::Arv}, HazardModel::None, {}, {}};
    std::string BaseUrl;
    // Between the starts of any two requests, retries and all connections included.
    std::chrono::milliseconds Gap{100};
    int Jobs = 1;  // connections, each with its own client, kept alive
    int Tries = 4; // per request, for time-outs, failed connections, 503 and 429 (a GeoJSON reply
                   // that is no good feature is not asked again in the same run)
    // Before the second try of a request (when the service names no wait); doubled before each
    // further one.
    std::chrono::milliseconds Backoff{500};
    // The longest wait the batch takes from Retry-After; a service asking for more is treated as
    // a refusal: the run stops asking.
    std::chrono::seconds MaxWait{600};
    // Once set (from a signal handler), no further request starts; the rows not asked yet are
    // written "not asked" so that a later --resume asks them.
    const std::atomic<bool>* Stop = nullptr;
    // Called from the writing thread every 200 ms or so while the run waits, and at its end.
    std::function<void(const RemoteProgress&)> Progress;
    // What the service made the run do (a wait it asked for, a refusal), one sentence each.
    std::function<void(const QString&)> Notice;
    // Called from the writing thread for every row as it is written, in input order: its index
    // among the data rows, the row as the run located it (its place made a position, its code
    // and factor), its status, the service's values (UTF-8, one per service column of
    // AppendedColumns, empty where not given) and its error text. A row taken over from the
    // earlier run reports the values that run wrote. A window follows the run with it.
    std::function<void(std::size_t row, const SiteRow& located, RowStatus status,
                       const std::vector<std::string>& values, const QString& error)>
        Row;
    // Called from the writing thread for every hazard curve asked (ServiceChoice::Curves) of a
    // row as the row is written: the curve's texts (the mesh code, then each point's level
    // and probability), or empty with why there are none. A curve's failure leaves the row's
    // columns and status as they are. A row taken over from an earlier run is not asked and
    // has no curve.
    std::function<void(std::size_t row, const Hazard::CurveRequest& curve,
                       const std::vector<std::string>& texts, const QString& error)>
        Curve;
    // Called from the writing thread for every row this run asked the service for, as the row
    // is written and before Row: the cell that the newest ground model's GeoJSON reply
    // outlines, else the hazard model's (an older model's grid may be another; the window's
    // GML request outlines none), or an empty one. A row
    // taken over from an earlier run is not asked and has no cell; nothing of the written
    // output depends on this.
    std::function<void(std::size_t row, const ServiceCell& cell)> Cell;
};

struct RemoteOutcome : BatchOutcome {
    std::size_t Reused = 0;       // rows taken over from the earlier run
    std::size_t Requests = 0;     // requests started, retries included
    bool PreviousIgnored = false; // the earlier output has other columns: every row was asked
    QString StopReason;           // why the run stopped asking, when the service made it stop
};

// `previous`: a descriptor of the output of an earlier run, or -1. Its rows that match the input
// row at the same place and are complete are copied, not asked again. The result goes to the
// output that openOutput opens once the input has been read and found good.
// The same over a list whose start has been read (`reader` goes on to the end of the input): for
// the local batch, too, when its rows' places need the whole list (PlaceRows.h).
void RunWholeList(RowReader& reader, const ListStart& start, int previous,
                  const OutputOpener& openOutput, TolveraUnit::TMeshTable* table,
                  const BatchOptions& options, const RemoteSettings& settings,
                  RemoteOutcome& outcome);

RemoteOutcome RunRemoteBatch(int input, int previous, const OutputOpener& openOutput,
                             TolveraUnit::TMeshTable* table, const BatchOptions& options,
                             const RemoteSettings& settings);

} // namespace Sites
