#include "app/SiteReport.h"

#include "app/TolveraUnit.h"
#include "hazard/ServiceSettings.h"
#include "mesh/MeshTable.h"
#include "mesh/TableLocation.h"
#include "report/EngineWarmup.h"
#include "report/TableIdentity.h"
#include "report/WindowReport.h"
#include "rtl/Dialogs.h"
#include "rtl/SysUtils.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPrinter>
#include <QTimer>

namespace TolveraUnit {

namespace {

// The site as the window shows it; empty Code when 取得 has not given one.
struct TShownSite {
    std::string Latitude, Longitude; // as the batch reads them ("." for the decimal point)
    QString V1, V2, Code, Factor;
};

// A box's number as a list's cell: the user's decimal separator read as 取得 reads it, written
// with "." and the fewest digits that give the same number back.
bool CellNumber(const QString& box, std::string& cell) {
    long double value = 0;
    if (!SysUtils::TryStrToFloat(box, value))
        return false;
    cell = QString::number(static_cast<double>(value), 'g', QLocale::FloatingPointShortest)
               .toStdString();
    return true;
}

bool ShownSite(TForm1* form, TShownSite& site) {
    site.V1 = form->LabeledEdit4->Text();
    site.V2 = form->LabeledEdit3->Text();
    site.Code = form->LabeledEdit5->Text();
    site.Factor = form->LabeledEdit6->Text();
    // The result boxes are emptied whenever the position changes, so a code in its box belongs
    // to the position in the boxes.
    return !site.Code.isEmpty() && CellNumber(form->LabeledEdit1->Text(), site.Latitude) &&
           CellNumber(form->LabeledEdit2->Text(), site.Longitude);
}

// The site's values: those the window shows, the rest asked for its position.
Report::TGatherSites GatherShownSite(const TShownSite& shown) {
    const QString tablePath = FindTable(QFileInfo(Application->ExeName()).absolutePath());
    std::shared_ptr<TMeshTable> table;
    if (!tablePath.isEmpty()) {
        try {
            table = std::make_shared<TMeshTable>(tablePath);
        } catch (const Exception&) {
            // The factor on the page is the window's; the page names no table then.
        }
    }
    Report::TReportRun run;
    run.Source.Latitude = shown.Latitude;
    run.Source.Longitude = shown.Longitude;
    run.Versions = {4};
    run.ServiceUrl = Hazard::ServiceBaseUrl().toStdString();
    run.Context.ProgramVersion = QStringLiteral(TOLVERA_VERSION);
    run.Context.Retrieved =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    run.Context.Summary = false;
    run.Context.SitePages = true;
    run.Context.Table = Report::IdentifyTable(table ? table->FullPath() : QString());
    return [run, table, shown](const std::atomic<bool>& cancel,
                               const std::function<void(const Sites::RemoteProgress&)>& progress) {
        Report::TReportRun asked = run;
        asked.Table = table.get();
        asked.Cancel = &cancel;
        asked.Progress = progress;
        Report::TGatheredSites gathered = Report::GatherSites(asked);
        for (Report::TSiteRecord& site : gathered.Sites) {
            site.SetValue("jshis_v1", shown.V1);
            site.SetValue("jshis_v2", shown.V2);
            site.SetValue("mesh_code", shown.Code);
            site.SetValue("factor", shown.Factor);
        }
        return gathered;
    };
}

void Report(TForm1* form, const Report::TGatherSites& gather, const QString& pdfPath,
            std::unique_ptr<QPrinter> printer) {
    QWidget* window = form->Widget();
    auto* report = new Report::TWindowReport(window);
    QObject::connect(report, &Report::TWindowReport::Finished, window,
                     [report, window](const Report::TReportOutcome&, const QString& error) {
                         report->deleteLater();
                         // Stopped by the user: nothing to say.
                         if (!error.isEmpty() && !report->Cancelled())
                             QMessageBox::warning(
                                 window, window->windowTitle(),
                                 QStringLiteral("報告を作れませんでした: %1").arg(error));
                     });
    if (printer)
        report->Print(gather, std::move(printer));
    else
        report->WritePdf(gather, pdfPath);
}

// The site, or a word to the user that there is none yet.
bool SiteToReport(TForm1* form, TShownSite& site) {
    if (ShownSite(form, site))
        return true;
    Dialogs::ShowMessage(QStringLiteral("報告する地点がありません。緯度・経度を入れて「取得」を"
                                        "押してから、もう一度お試しください。"));
    return false;
}

// Ctrl+P and Ctrl+Shift+P anywhere in the main window, the map's own widgets included (they
// would hand the keys to the page). Caught before any widget of the window sees them.
class ReportKeys : public QObject {
public:
    explicit ReportKeys(TForm1* form) : QObject(form->Widget()), FForm(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != FForm->Widget())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination combination = key->keyCombination();
        const bool print = key->matches(QKeySequence::Print);
        const bool save =
            combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_P);
        if (!print && !save)
            return false;
        if (type == QEvent::ShortcutOverride) {
            key->accept(); // the key comes as a key press, not to a shortcut of the page
            return true;
        }
        if (print)
            PrintSiteReport(FForm);
        else
            SaveSiteReport(FForm);
        return true;
    }

private:
    TForm1* FForm;
};

} // namespace

void AttachSiteReport(TForm1* form) {
    qApp->installEventFilter(new ReportKeys(form));
    // The first report of a run would wait about 2.5 s more than the next for the engine to
    // ready its report profile and fonts: that is done at idle, once the window has shown and
    // its map page has loaded, so that neither waits on it.
    QTimer::singleShot(WarmReportDelayMs, form->Widget(), [] { Report::WarmReportEngine(); });
}

void SaveSiteReport(TForm1* form) {
    TShownSite site;
    if (!SiteToReport(form, site))
        return;
    const QString path =
        Report::AskPdfPath(form->Widget(), QStringLiteral("地点報告_%1.pdf").arg(site.Code));
    if (!path.isEmpty())
        Report(form, GatherShownSite(site), path, nullptr);
}

void PrintSiteReport(TForm1* form) {
    TShownSite site;
    if (!SiteToReport(form, site))
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(QStringLiteral("地点報告_%1").arg(site.Code));
    if (Report::ChoosePrinter(*printer, form->Widget()))
        Report(form, GatherShownSite(site), QString(), std::move(printer));
}

} // namespace TolveraUnit
