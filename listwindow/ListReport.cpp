#include "listwindow/ListReport.h"

#include "listwindow/ListDocument.h"
#include "report/ReportRun.h"
#include "report/TableIdentity.h"

#include <QDateTime>
#include <algorithm>
#include <map>

namespace ListWindow {

Report::TGatherSites ListSites(const ListDocument& document, const std::vector<std::size_t>& rows,
                               const QString& tablePath, const QString& serviceUrl) {
    // Read now, on the window's thread, while no fetch can change the document under it.
    std::string text = document.Utf8Text();
    const char delimiter = document.Format().Delimiter;
    Report::TReportContext context;
    context.ProgramVersion = QStringLiteral(TOLVERA_VERSION);
    context.Retrieved = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    context.Table = Report::IdentifyTable(tablePath);
    context.ServiceUrl = serviceUrl;
    std::vector<std::size_t> chosen = rows;
    std::sort(chosen.begin(), chosen.end());
    // The service's 250 m cell of each row it outlined, by the row's place in the list (as the
    // batch output's rows count): the maps draw it as they do a fetched report's.
    std::map<std::size_t, Sites::ServiceCell> cells;
    for (std::size_t k = 0; k < document.RowCount(); ++k)
        if (!document.Result(k).Cell.Ring.empty())
            cells[k] = document.Result(k).Cell;
    return [text = std::move(text), delimiter, context, chosen, cells = std::move(cells)](
               const std::atomic<bool>&, const std::function<void(const Sites::RemoteProgress&)>&) {
        Report::TGatheredSites gathered;
        gathered.Context = context;
        std::vector<Report::TSiteRecord> sites = Report::ReadBatchOutput(text, delimiter);
        for (Report::TSiteRecord& site : sites) {
            if (!chosen.empty() && !std::binary_search(chosen.begin(), chosen.end(), site.Row))
                continue;
            site.Curves = Report::CurvesNotAsked(
                QStringLiteral("一覧では取得していません（tolvera-report で取得できます）"));
            gathered.Outcome.Batch.Unanswered +=
                site.Value("status") == QLatin1String("unanswered");
            gathered.Outcome.MissingCurves += site.Curves.size();
            gathered.Sites.push_back(std::move(site));
        }
        Report::AttachCells(gathered.Sites, cells);
        gathered.Outcome.Batch.Rows = gathered.Sites.size();
        // The maps' tiles come through the disk cache, as the map page's do.
        Report::TReportRun run;
        run.Context = context;
        Report::DrawMaps(run, gathered);
        return gathered;
    };
}

} // namespace ListWindow
