#pragma once
// Making a report: the sites' values gathered by the remote batch (the same values that
// tolvera-lookup --remote --versions 1,2,4 --fields arv,avs,jcode,jname --hazard Y2024 --curve
// writes for the same list), read back as one record a site with its hazard curves, laid out
// and printed to PDF. The command line and the windows make their reports through here.
//
// Gathering blocks while the batch asks the service, on whatever thread calls it; laying out
// and printing need the GUI thread (Qt WebEngine): a window prints with TPdfJob
// (report/PdfPrinter.h), which does not block.

#include "report/BatchRecords.h"
#include "report/ReportPage.h"
#include "report/SiteMaps.h"
#include "sites/Batch.h"
#include "sites/RemoteBatch.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TolveraUnit {
class TMeshTable;
}

namespace Report {

// The sites: a site list (read as tolvera-lookup reads it: CSV, "-" for standard input, or an
// .xlsx or .ods workbook), or one position as typed.
struct TReportSource {
    QString ListPath; // empty: the position below
    std::string Latitude, Longitude;
    // How the list is read and its places made positions, as tolvera-lookup's list options say:
    // its encoding, delimiter, columns, header row, address search, datum, plane coordinates.
    // The output's settings are the run's own.
    Sites::BatchOptions List;
    std::optional<std::string> Sheet; // a workbook's sheet, by name or number from 1
};

struct TReportRun {
    TReportSource Source;
    TolveraUnit::TMeshTable* Table = nullptr; // none: the pages carry no table factor
    bool Offline = false;                     // ask nothing; the pages say what is missing
    std::string ServiceUrl;                   // the hazard service, when not offline
    // The model versions whose factors are asked (4: the 2020 model, with its AVS30 and
    // landform). A window that shows V1 and V2 already asks only what it does not show.
    std::vector<int> Versions{1, 2, 4};
    // The service's pace, as tolvera-lookup --remote takes it.
    std::chrono::milliseconds Gap{100};
    int Jobs = 1;
    int Tries = 4;
    std::chrono::milliseconds Backoff{500};
    // The pages' frame: the table's identity, the program's version, the run's date, which
    // pages. Its ServiceUrl and Offline are the run's own.
    TReportContext Context;
    // What the service made the run do, one sentence each (any thread).
    std::function<void(const QString&)> Notice;
    // The batch's progress (from its writing thread).
    std::function<void(const Sites::RemoteProgress&)> Progress;
    // Once set, no further request starts: the rows not asked yet are missing on their pages.
    const std::atomic<bool>* Cancel = nullptr;
    // The maps' tiles: the map page's tile setting when empty (MapSourceFromSettings), kept in
    // the user's cache folder when TileCache is empty (DefaultTileCacheFolder). Offline, only
    // cached tiles are drawn.
    TMapSource Tiles;
    QString TileCache;
    // Once the values are gathered, before the pages of so many sites are laid out and printed
    // (MakeReport).
    std::function<void(std::size_t sites)> Printing;
};

enum class TRunEnd : std::uint8_t {
    Gathered,     // every site has its record (some values may be missing)
    Unreadable,   // the list could not be opened
    SheetUnknown, // --sheet names no sheet of the workbook, or the list is no workbook
    BatchFailed,  // the batch ended without a whole output (Batch.End says how)
    NotWritten,   // the values were gathered, but the PDF could not be written
    Written       // the PDF is written (some values may be missing: ValuesMissing)
};

struct TReportOutcome {
    TRunEnd End = TRunEnd::Gathered;
    QString Message; // why the run failed, or the batch's word on a cut table
    // Rows, failed rows, rows the service did not answer, how the batch ended.
    Sites::BatchOutcome Batch;
    std::size_t MissingCurves = 0;  // hazard curves that could not be had
    std::size_t IncompleteMaps = 0; // maps that lack tiles (or have none)
    bool Offline = false;

    // Values of the service or map tiles are missing: not answered, not asked, or the service
    // knew none.
    bool ValuesMissing() const {
        return Offline || Batch.Unanswered > 0 || MissingCurves > 0 || IncompleteMaps > 0 ||
               Batch.End == Sites::BatchEnd::NothingFound;
    }
};

struct TGatheredSites {
    std::vector<TSiteRecord> Sites;
    TReportContext Context; // the run's, with its service and offline state
    TReportOutcome Outcome;
};

// The legend's name of a curve: "今後30年（T30）" for the period "T30".
QString CurveLabel(const Hazard::CurveRequest& curve);

// Each default curve of a site with `reason` for why it was not asked.
std::vector<TPlotCurve> CurvesNotAsked(const QString& reason);

// Each site's 250 m cell as the service outlined it, from `cells` by data row (the sites'
// Row); a site without one keeps none.
void AttachCells(std::vector<TSiteRecord>& sites,
                 const std::map<std::size_t, Sites::ServiceCell>& cells);

// The maps of the gathered sites' pages (and the summary's), their tiles fetched as `run` says
// (or, offline, taken from the cache) first; blocks. Any thread. GatherSites draws them.
void DrawMaps(const TReportRun& run, TGatheredSites& gathered);

// Runs the batch over the sites and reads its output back; blocks. Any thread.
TGatheredSites GatherSites(const TReportRun& run);

// Gathers the sites and prints their report to `pdfPath`; blocks, running an event loop while
// the pages are printed. The GUI thread. `Written` or why not.
TReportOutcome MakeReport(const TReportRun& run, const QString& pdfPath);

} // namespace Report
