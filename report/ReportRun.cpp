/*
 * Takes a list or a single position through the batch and on to the PDF. GatherSites opens the
 * input as a descriptor, lets the local or the remote batch write its values to a file in memory,
 * and reads them back as site records. The curves and cells that the remote batch hands over
 * through callbacks are kept by data row and joined to the records afterwards, then the maps are
 * drawn. MakeReport prints the result, but only if the gathering ended well. A failure on the way
 * is recorded in the outcome's End and Message and ends the run there.
 */
#include "report/ReportRun.h"

#include "hazard/HazardCurve.h"
#include "report/PdfPrinter.h"
#include "sites/LocalBatch.h"
#include "sites/SheetBatch.h"
#include "sites/SheetReader.h"

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/mman.h>
#include <unistd.h>

namespace Report {

namespace {

// A workbook's rows as CSV text for the batch (UTF-8, commas), each number cell with every
// digit of its double so that the position read is the double itself, as tolvera-lookup reads a
// workbook. -1 with the reason in `error`; `unknownSheet` when --sheet names none of its sheets.
int SheetList(const std::string& path, Sites::ListKind kind, const TReportSource& source,
              QString& error, bool& unknownSheet) {
    Sites::Sheet sheet;
    if (!Sites::ReadSheet(path, kind, source.Sheet, sheet, error)) {
        // The start of the message is the only sign that the sheet's name was at fault, so
        // ReadSheet's wording has to keep it. That message is passed on as it is; others get the
        // list's path in front.
        unknownSheet = error.startsWith(QStringLiteral("--sheet"));
        if (!unknownSheet)
            error = QStringLiteral("%1: %2").arg(source.ListPath, error);
        return -1;
    }
    std::string text;
    for (const std::string& record : Sites::SheetRecords(sheet, true)) {
        text += record;
        text += '\n';
    }
    const int fd = Sites::TextDescriptor(text);
    if (fd < 0)
        error = QString::fromLocal8Bit(std::strerror(errno));
    return fd;
}

// The list to read: the file named (standard input for "-"; a workbook's sheet as CSV), or a
// list of one row for the position (the batch then reads the position as it reads any list's,
// and says what is wrong with it the same way). -1 with the reason in `error`.
int OpenList(const TReportSource& source, QString& error, bool& unknownSheet) {
    if (!source.ListPath.isEmpty()) {
        const std::string path = source.ListPath.toLocal8Bit().toStdString();
        // Standard input is taken as CSV without a look at its content. A file's kind is judged
        // from its first bytes together with its path.
        const Sites::ListKind kind = path == "-"
                                         ? Sites::ListKind::Csv
                                         : Sites::KindOfList(Sites::FileStartBytes(path), path);
        if (kind != Sites::ListKind::Csv)
            return SheetList(path, kind, source, error, unknownSheet);
        // A sheet named for a list that has none is an error, not ignored. It is reported in the
        // same way as an unknown sheet.
        if (source.Sheet) {
            unknownSheet = true;
            error = QCoreApplication::translate("tolvera-report",
                                                "--sheet is for workbooks (.xlsx, .ods)");
            return -1;
        }
        // Standard input is duplicated, so that GatherSites can close whatever descriptor it gets
        // without closing the program's own input.
        const int fd = path == "-" ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                   : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            error = QCoreApplication::translate("tolvera-report", "cannot read %1: %2")
                        .arg(source.ListPath, QString::fromLocal8Bit(std::strerror(errno)));
        return fd;
    }
    const int fd = ::memfd_create("tolvera-report-site", MFD_CLOEXEC);
    // For the position 35.68 and 139.76 the list is the heading line and "35.68,139.76". The texts
    // go in as they were given, unchecked.
    const std::string list = "緯度,経度\n" + source.Latitude + "," + source.Longitude + "\n";
    // Writing leaves the offset at the end of the file. Without the return to the start, the batch
    // would find an empty list.
    if (fd < 0 || ::write(fd, list.data(), list.size()) != static_cast<ssize_t>(list.size()) ||
        ::lseek(fd, 0, SEEK_SET) != 0) {
        // Read before `close`, which may change errno.
        error = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

// A workbook's number cell as the sheet shows it, in its shortest form, where the batch was
// given every digit of its double; any other text as it is.
QString AsTheSheetShowsIt(const QString& text) {
    // Texts this short are left alone without further tests. "35.68" ends here, while the full
    // expansion of the double 0.1, which has 55 decimals, goes on and comes back as "0.1".
    if (text.size() <= 17)
        return text;
    const std::string digits = text.toStdString();
    double value = 0;
    const auto read = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number has to take up the whole text: a cell with anything after its digits stays as it
    // is.
    if (read.ec != std::errc() || read.ptr != digits.data() + digits.size())
        return text;
    char exact[128];
    const auto end =
        std::to_chars(exact, exact + sizeof exact, value, std::chars_format::fixed, 60).ptr;
    std::string expansion(exact, end);
    // The fixed form always has 60 decimals, so the zeros at its end are taken off, and then a
    // point left bare: 3 goes from "3.000…" to "3." to "3".
    expansion.erase(expansion.find_last_not_of('0') + 1);
    if (!expansion.empty() && expansion.back() == '.')
        expansion.pop_back();
    // Only a text that is exactly its double's expansion is shortened. An identifier such as
    // "123456789012345678" reads as the double 123456789012345680, differs from it, and so keeps
    // its digits.
    if (expansion != digits)
        return text;
    char shortest[32];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
    return QString::fromLatin1(shortest, static_cast<int>(written - shortest));
}

// Makes the same choice as OpenList, which does not hand it back. GatherSites needs it for the
// format the batch reads and for the entered cells later. False for a single position, whose path
// is empty.
bool IsWorkbook(const TReportSource& source) {
    const std::string path = source.ListPath.toLocal8Bit().toStdString();
    return !path.empty() && path != "-" &&
           Sites::KindOfList(Sites::FileStartBytes(path), path) != Sites::ListKind::Csv;
}

bool ReadWhole(int fd, std::string& text) {
    // The batch wrote through this same descriptor and left its offset behind the data.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // What was read so far stays in `text`, so the caller has to go by the result and not by
        // the text.
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

// A curve as the batch gives it (the mesh code, then each point's level, the peak velocity on
// the engineering bedrock in cm/s, and its probability as the service wrote them, plain
// decimals), or the reason there is none.
TPlotCurve PlotCurve(const Hazard::CurveRequest& curve, const std::vector<std::string>& texts,
                     const QString& error) {
    TPlotCurve plot;
    plot.Label = CurveLabel(curve);
    // A usable curve has an odd number of texts: the mesh code and then pairs, so 5 texts make 2
    // points. Fewer than 3 hold no point, and an even number leaves a pair incomplete. The batch's
    // own reason is preferred to the general one.
    if (texts.size() < 3 || texts.size() % 2 == 0) {
        plot.Error = error.isEmpty() ? QStringLiteral("点がありません") : error;
        return plot;
    }
    for (std::size_t i = 1; i + 1 < texts.size(); i += 2)
        plot.Points.push_back({QString::fromStdString(texts[i]).toDouble(),
                               QString::fromStdString(texts[i + 1]).toDouble()});
    return plot;
}

// Each site's curves from those gathered by data row; a site whose row was not asked (no
// position to ask for, or offline) gets each default curve with the reason.
std::size_t AttachCurves(std::vector<TSiteRecord>& sites,
                         std::map<std::size_t, std::vector<TPlotCurve>>& curves, bool offline) {
    // Counts the curves that were asked for and came with an error. Sites that were not asked are
    // not counted, so an offline run gives 0.
    std::size_t missing = 0;
    for (TSiteRecord& site : sites) {
        const auto found = curves.find(site.Row);
        if (found == curves.end()) {
            site.Curves = CurvesNotAsked(
                offline ? QStringLiteral("未取得（オフライン）")
                        : QStringLiteral("問い合わせていません（位置がありません）"));
            continue;
        }
        // Moved out of the map, so `curves` is used up by this call and cannot be attached a
        // second time.
        site.Curves = std::move(found->second);
        for (const TPlotCurve& curve : site.Curves)
            missing += !curve.Error.isEmpty();
    }
    return missing;
}

// The ends after which the output can be read as a whole report. GatherSites gives up on any other
// end, even if some rows were written.
bool BatchWroteAll(Sites::BatchEnd end) {
    return end == Sites::BatchEnd::Done || end == Sites::BatchEnd::TableCut ||
           end == Sites::BatchEnd::NothingFound;
}

} // namespace

// "T30" becomes "今後30年（T30）". A period that does not begin with T is shown as it is.
QString CurveLabel(const Hazard::CurveRequest& curve) {
    const QString period = QString::fromStdString(curve.Period);
    return period.startsWith(QLatin1Char('T'))
               ? QStringLiteral("今後%1年（%2）").arg(period.mid(1), period)
               : period;
}

// One entry for each default request, the same requests that GatherSites sends, so a site that was
// not asked shows the same set of curves as the others.
std::vector<TPlotCurve> CurvesNotAsked(const QString& reason) {
    std::vector<TPlotCurve> curves;
    for (const Hazard::CurveRequest& curve : Hazard::DefaultCurveRequests()) {
        TPlotCurve plot;
        plot.Label = CurveLabel(curve);
        plot.Error = reason;
        curves.push_back(std::move(plot));
    }
    return curves;
}

// Sites without a cell are left as they are. The ring's points are appended, so a second call
// would double them.
void AttachCells(std::vector<TSiteRecord>& sites,
                 const std::map<std::size_t, Sites::ServiceCell>& cells) {
    for (TSiteRecord& site : sites) {
        const auto found = cells.find(site.Row);
        if (found == cells.end())
            continue;
        site.CellCode = QString::fromStdString(found->second.Code);
        for (const Hazard::TGeoPoint& point : found->second.Ring)
            site.CellRing.push_back({point.Lat, point.Lon});
    }
}

void DrawMaps(const TReportRun& run, TGatheredSites& gathered) {
    // A source given with the run takes the place of the settings as soon as it has a tile URL.
    const TMapSource source = run.Tiles.TileUrl.isEmpty() ? MapSourceFromSettings() : run.Tiles;
    if (run.Notice)
        for (const QString& problem : source.Problems)
            run.Notice(problem);
    TTileSettings settings;
    settings.CacheFolder = run.TileCache.isEmpty() ? DefaultTileCacheFolder() : run.TileCache;
    settings.Offline = run.Offline;
    settings.UserAgent = "Tolvera/" + run.Context.ProgramVersion.toStdString() + " (site report)";
    TTileStore tiles(settings);
    TReportMaps maps = MakeReportMaps(gathered.Sites, source, tiles, run.Offline,
                                      gathered.Context.Summary, gathered.Context.SitePages);
    gathered.Context.SummaryMap = std::move(maps.Summary);
    gathered.Outcome.IncompleteMaps = maps.Incomplete;
    // Asked after the maps are made, because the store has no tiles to fetch before that.
    if (run.Notice && !tiles.StopReason().isEmpty())
        run.Notice(tiles.StopReason());
}

TGatheredSites GatherSites(const TReportRun& run) {
    TGatheredSites gathered;
    gathered.Context = run.Context;
    gathered.Context.Offline = run.Offline;
    gathered.Context.ServiceUrl = run.Offline ? QString() : QString::fromStdString(run.ServiceUrl);
    TReportOutcome& outcome = gathered.Outcome;
    outcome.Offline = run.Offline;

    bool unknownSheet = false;
    const bool workbook = IsWorkbook(run.Source);
    const int input = OpenList(run.Source, outcome.Message, unknownSheet);
    if (input < 0) {
        // The two ends let the caller tell a wrong sheet name from a list that cannot be read.
        outcome.End = unknownSheet ? TRunEnd::SheetUnknown : TRunEnd::Unreadable;
        return gathered;
    }
    const int output = ::memfd_create("tolvera-report-values", MFD_CLOEXEC);
    if (output < 0) {
        ::close(input);
        outcome.End = TRunEnd::Unreadable;
        outcome.Message = QString::fromLocal8Bit(std::strerror(errno));
        return gathered;
    }
    // The batch writes into the file in memory made above. GatherSites keeps the descriptor, to
    // read the values back and close it afterwards.
    const Sites::OutputOpener opener = [output](std::string&) { return output; };
    Sites::BatchOptions batch = run.Source.List;
    // The caller's output options are dropped, so that they cannot change the form of values that
    // are read back here and not by a user.
    batch.Output = {};
    batch.Output.TextEncoding = Sites::Encoding::Utf8;
    if (workbook)
        batch.Format = {Sites::Encoding::Utf8, ','}; // the sheet's rows as SheetList writes them
    if (run.Offline) {
        // Addresses from the search's cache only: the ones it does not hold are not asked.
        static const std::atomic<bool> askNothing{true};
        // The flag is set from the start and never cleared. It is static because the batch holds
        // only its address.
        batch.Places.Geocoding.Stop = &askNothing;
    }

    // Filled from the batch's writing thread, read once the batch is over.
    std::map<std::size_t, std::vector<TPlotCurve>> curves;
    // Both maps are captured by reference in the callbacks below, so they must exist before the
    // batch starts and until it is over. A local batch leaves them empty.
    std::map<std::size_t, Sites::ServiceCell> cells;
    if (run.Offline) {
        outcome.Batch = Sites::RunLocalBatch(input, opener, run.Table, batch);
    } else {
        Sites::RemoteSettings settings;
        settings.Asked = {run.Versions,
                          {Sites::ModelField::Arv, Sites::ModelField::Avs, Sites::ModelField::Jcode,
                           Sites::ModelField::Jname},
                          Sites::HazardModel::Y2024,
                          {},
                          {}};
        settings.Asked.Curves = Hazard::DefaultCurveRequests();
        settings.BaseUrl = run.ServiceUrl;
        settings.Gap = run.Gap;
        settings.Jobs = run.Jobs;
        settings.Tries = run.Tries;
        settings.Backoff = run.Backoff;
        settings.Notice = run.Notice;
        settings.Progress = run.Progress;
        settings.Stop = run.Cancel;
        settings.Curve = [&curves](std::size_t row, const Hazard::CurveRequest& curve,
                                   const std::vector<std::string>& texts, const QString& error) {
            // A row gets one call for each curve, and its curves stay in the order in which they
            // arrive. A failed one is added too, with its reason.
            curves[row].push_back(PlotCurve(curve, texts, error));
        };
        settings.Cell = [&cells](std::size_t row, const Sites::ServiceCell& cell) {
            cells[row] = cell;
        };
        const Sites::RemoteOutcome remote =
            Sites::RunRemoteBatch(input, -1, opener, run.Table, batch, settings);
        outcome.Batch = remote;
    }
    ::close(input);
    std::string values;
    const bool read = ReadWhole(output, values);
    // Kept now, since closing the output may change errno before the message is made.
    const int readError = errno;
    ::close(output);
    // Checked before the result of the read: when the batch itself failed, its own message says
    // more than a read error would.
    if (!BatchWroteAll(outcome.Batch.End)) {
        outcome.End = TRunEnd::BatchFailed;
        outcome.Message = outcome.Batch.Message;
        return gathered;
    }
    if (!read) {
        outcome.End = TRunEnd::Unreadable;
        outcome.Message = QString::fromLocal8Bit(std::strerror(readError));
        return gathered;
    }
    // A cut table does not stop the report. The message is kept beside the finished result, so the
    // caller can still pass it on.
    if (outcome.Batch.End == Sites::BatchEnd::TableCut)
        outcome.Message = outcome.Batch.Message;
    // Split by the delimiter the batch says it wrote with, not by one assumed here.
    gathered.Sites = ReadBatchOutput(values, outcome.Batch.Written.Delimiter);
    // Done only now, for display: the batch has already worked with every digit.
    if (workbook) {
        for (TSiteRecord& site : gathered.Sites)
            for (auto& [name, value] : site.Entered)
                value = AsTheSheetShowsIt(value);
    }
    outcome.MissingCurves = AttachCurves(gathered.Sites, curves, run.Offline);
    // Before the maps are drawn, since they are made from these records.
    AttachCells(gathered.Sites, cells);
    DrawMaps(run, gathered);
    return gathered;
}

TReportOutcome MakeReport(const TReportRun& run, const QString& pdfPath) {
    const TGatheredSites gathered = GatherSites(run);
    TReportOutcome outcome = gathered.Outcome;
    // GatherSites does not touch End when it succeeds, so any other value here is a failure that
    // already has its message.
    if (outcome.End != TRunEnd::Gathered)
        return outcome;
    // Told before the printing starts, because PrintToPdf does not return until the file is
    // written or has failed.
    if (run.Printing)
        run.Printing(gathered.Sites.size());
    QString error;
    if (!PrintToPdf(ReportHtml(gathered.Sites, gathered.Context), pdfPath, error)) {
        outcome.End = TRunEnd::NotWritten;
        outcome.Message = error;
        return outcome;
    }
    outcome.End = TRunEnd::Written;
    return outcome;
}

} // namespace Report
