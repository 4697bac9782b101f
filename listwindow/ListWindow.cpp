/*
 * Shows one site list in a main window and looks its rows up at the hazard service. Load reads a
 * file into a new document, asking for the sheet or the columns where needed, and Show puts it in
 * place of the old one together with the results kept beside the list. StartFetch makes FRun, and
 * a timer then calls Poll, which moves the finished rows into the document and drops the run when
 * it is over. While FRun is set, opening, re-reading and a second lookup are refused in this
 * window. The document and the model count rows in the list's order and the table in the filter's,
 * so an index from the table goes through FFilter first.
 */
#include "listwindow/ListWindow.h"

#include "hazard/ServiceSettings.h"
#include "listwindow/ColumnDialog.h"
#include "listwindow/Export.h"
#include "listwindow/ListReport.h"
#include "listwindow/ListText.h"
#include "listwindow/SheetDialog.h"
#include "mesh/MeshTable.h"
#include "mesh/TableLocation.h"
#include "rtl/SysUtils.h"
#include "sites/GeocodeCache.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ListWindow {

namespace {

// "1:43", "1:02:03"
QString Duration(double seconds) {
    // Adding a half before the cut rounds to the nearest second: 102.6 becomes 103, shown as 1:43.
    const auto total = static_cast<long long>(seconds + 0.5);
    // 3723 seconds give h = 1, m = 62 % 60 = 2 and s = 3. Minutes are padded to two digits only
    // behind an hour.
    const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
    return h > 0 ? QStringLiteral("%1:%2:%3")
                       .arg(h)
                       .arg(m, 2, 10, QLatin1Char('0'))
                       .arg(s, 2, 10, QLatin1Char('0'))
                 : QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QLatin1Char('0'));
}

// The time left is the rows still to do at the pace of this run. With 60 of 100 rows left and 20
// done in this run in 30 s, it is 60 * 30 / 20 = 90 s, shown as 1:30. Before the first row of the
// run there is no pace to divide by, so dashes stand there. The std::min keeps the rows left from
// going below zero.
QString ProgressLine(const Sites::RemoteProgress& p) {
    const QString left = p.DoneThisRun > 0 && p.Seconds > 0
                             ? Duration(static_cast<double>(p.Total - std::min(p.Done, p.Total)) *
                                        p.Seconds / static_cast<double>(p.DoneThisRun))
                             : QStringLiteral("--:--");
    return Text("%1 / %2 件  残り %3", "%1 of %2 rows  %3 left").arg(p.Done).arg(p.Total).arg(left);
}

// Searched anew at each reading. Show keeps the path that was used, so that the lookup and the
// reports name the table the list was read with. An empty path means that no table was found.
QString TablePath() {
    return TolveraUnit::FindTable(QCoreApplication::applicationDirPath());
}

// Null stands for no table, whether none was found or it could not be opened, and callers pass it
// on as it is. Load and Reload own the table only until they return.
std::unique_ptr<TolveraUnit::TMeshTable> OpenTable(const QString& path) {
    if (path.isEmpty())
        return nullptr;
    // A bad table must not keep the list from opening, so the exception ends here.
    try {
        return std::make_unique<TolveraUnit::TMeshTable>(path);
    } catch (const Exception&) {
        // Without a table the codes still show; the factor column stays empty.
        return nullptr;
    }
}

} // namespace

// The map is made only when withMap is set, so the other methods test FMap before they use it.
// Model, filter and table are joined once, here; later only the document behind the model changes.
Window::Window(QWidget* parent, bool withMap)
    : QMainWindow(parent), FModel(new ListModel(this)), FFilter(new ListFilter(this)),
      FTable(new QTableView(this)), FProgress(new QProgressBar(this)),
      FProgressText(new QLabel(this)), FCounts(new QLabel(this)),
      FStopButton(new QPushButton(Text("中止", "Stop"), this)) {
    // Qt deletes the window once a close is accepted, so a Window has to be made with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setAcceptDrops(true);
    // Load and Reload pass on the address part of these settings, StartFetch the whole of them.
    FFetch.BaseUrl = Hazard::ServiceBaseUrl().toStdString();
    FFetch.Addresses = {Hazard::AddressSearchUrl(), Sites::DefaultGeocodeCachePath()};
    FFilter->setSourceModel(FModel);
    FTable->setModel(FFilter);
    FTable->setSortingEnabled(true);
    // Turning sorting on sorts at once by the header's present column, so this has to come after
    // it.
    FTable->sortByColumn(-1, Qt::AscendingOrder); // the file's order until a header is clicked
    FTable->setSelectionBehavior(QAbstractItemView::SelectItems);
    FTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setWordWrap(false);
    FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 6);
    // With fixed headers the columns on screen keep the model's order, which SelectionText follows
    // from left to right.
    FTable->horizontalHeader()->setSectionsMovable(false);
    if (withMap) {
        auto* splitter = new QSplitter(Qt::Horizontal, this);
        splitter->addWidget(FTable);
        // Made before BuildMenus runs, which adds the picture export only where there is a map.
        FMap = new MapView(splitter);
        splitter->addWidget(FMap);
        splitter->setStretchFactor(0, 3);
        splitter->setStretchFactor(1, 2);
        setCentralWidget(splitter);
        // A pick on the map makes its row the table's current one. If that is a change of row,
        // currentRowChanged below leads back to the map and fills its panel.
        connect(FMap, &MapView::SitePicked, this,
                [this](std::size_t row) { SelectPickedRow(row); });
        // The table has this selection model only since setModel above, and another setModel would
        // replace it and leave this connection behind.
        connect(FTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { ShowSelectedOnMap(true); });
        // New results of the selected row reach its panel; the map stays where the user left it.
        connect(FModel, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& first, const QModelIndex& last) {
                    const QModelIndex current = FTable->selectionModel()->currentIndex();
                    if (!current.isValid())
                        return;
                    // dataChanged counts the model's rows and the table's index the filter's, so
                    // the current row is mapped before the two are compared.
                    const int row = FFilter->mapToSource(current).row();
                    if (row >= first.row() && row <= last.row())
                        ShowSelectedOnMap(false);
                });
    } else {
        setCentralWidget(FTable);
    }

    statusBar()->addWidget(FCounts, 1);
    statusBar()->addPermanentWidget(FProgressText);
    statusBar()->addPermanentWidget(FProgress);
    statusBar()->addPermanentWidget(FStopButton);
    FProgress->setFixedWidth(180);
    // Hidden until StartFetch shows them. At the end of a run Poll hides the bar and the button
    // again but leaves the text, which then tells the outcome.
    FProgress->hide();
    FProgressText->hide();
    FStopButton->hide();
    connect(FStopButton, &QPushButton::clicked, this, [this] { StopFetch(); });

    // UpdateActions below uses the actions made here, so the menus come first.
    BuildMenus();
    // In milliseconds. The timer runs only during a lookup: StartFetch starts it and Poll stops
    // it.
    FPoll.setInterval(50);
    connect(&FPoll, &QTimer::timeout, this, [this] { Poll(); });
    resize(1000, 640);
    UpdateTitle();
    UpdateActions();
}

// A window deleted without being closed, as OpenListWindow does after a failed load, gets here
// without closeEvent, so the order below cannot rely on it.
Window::~Window() {
    // The run ends before the document it reports to: the results it wrote stay beside the list.
    FRun.reset();
    // The view outlives the document (Qt's children go last): it must not read it meanwhile.
    FModel->SetDocument(nullptr);
}

void Window::BuildMenus() {
    QMenu* file = menuBar()->addMenu(Text("ファイル(&F)", "&File"));
    FOpen = file->addAction(Text("開く(&O)...", "&Open..."), this, [this] { ChooseAndOpen(); });
    FOpen->setShortcut(QKeySequence::Open);
    FColumns = file->addAction(Text("列と位置の種類(&K)...", "Columns and &Kind of Positions..."),
                               this, [this] { ChooseColumns(); });
    FSave = file->addAction(Text("保存(&S)", "&Save"), this, [this] { Save(); });
    FSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    FSaveAs =
        file->addAction(Text("名前を付けて保存(&A)...", "Save &As..."), this, [this] { SaveAs(); });
    FSaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QMenu* exportMenu = file->addMenu(Text("書き出し(&E)", "&Export"));
    FExportMenu = exportMenu;
    exportMenu->addAction(Text("GeoJSON (QGIS など)...", "GeoJSON (QGIS and others)..."), this,
                          [this] { ChooseAndExport(ExportKind::GeoJson); });
    exportMenu->addAction(Text("KML (Google Earth)...", "KML (Google Earth)..."), this,
                          [this] { ChooseAndExport(ExportKind::Kml); });
    // The menu is built only once, so FMap must be settled by now.
    if (FMap)
        exportMenu->addAction(Text("地図の画像 (PNG)...", "Map Picture (PNG)..."), this,
                              [this] { ChooseAndExport(ExportKind::Png); });
    FExportReport = exportMenu->addAction(Text("地点報告 (PDF)...", "Site Report (PDF)..."), this,
                                          [this] { MakeReport(false); });
    // The same report as the PDF export above; the flag only picks where it goes.
    FPrint = file->addAction(Text("印刷(&P)...", "&Print..."), this, [this] { MakeReport(true); });
    FPrint->setShortcut(QKeySequence::Print);
    file->addSeparator();
    QAction* close = file->addAction(Text("閉じる(&C)", "&Close"), this, [this] { this->close(); });
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));

    QMenu* fetch = menuBar()->addMenu(Text("取得(&G)", "&Lookup"));
    FFetchAll = fetch->addAction(Text("すべて取得", "Look Up All"), this, [this] { StartFetch(); });
    FFetchAll->setShortcut(QKeySequence(Qt::Key_F5));
    FStop = fetch->addAction(Text("中止", "Stop"), this, [this] { StopFetch(); });
    // Resume starts the very same run as Look Up All. The two differ only in when UpdateActions
    // enables them.
    FResume = fetch->addAction(Text("再開", "Resume"), this, [this] { StartFetch(); });

    QMenu* view = menuBar()->addMenu(Text("表示(&V)", "&View"));
    FChooseSheet = view->addAction(Text("シートを選ぶ(&H)...", "Choose S&heet..."), this,
                                   [this] { ChooseSheet(); });
    view->addSeparator();
    // An action group is exclusive unless told otherwise: ticking one choice clears the tick of
    // the others.
    auto* shown = new QActionGroup(this);
    const std::pair<ListFilter::Show, QString> choices[] = {
        {ListFilter::Show::All, Text("すべての行", "All Rows")},
        {ListFilter::Show::Errors, Text("エラーの行だけ", "Errors Only")},
        {ListFilter::Show::NoData, Text("データなしの行だけ", "No Data Only")}};
    for (const auto& [show, label] : choices) {
        // A structured binding cannot be captured by its plain name before C++20, hence the copy
        // under the same name.
        QAction* action =
            view->addAction(label, this, [this, show = show] { FFilter->SetShow(show); });
        action->setCheckable(true);
        action->setChecked(show == ListFilter::Show::All);
        shown->addAction(action);
    }

    // The shortcut works only while the table or a widget inside it has the focus, so that the
    // copy key keeps its usual meaning in other widgets.
    auto* copy = new QAction(Text("コピー", "Copy"), FTable);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, [this] { CopySelection(); });
    FTable->addAction(copy);
}

// Everything is read into a document of its own, which replaces the one shown only at the very
// end. A failure or a cancelled dialog therefore leaves the open list as it was, and the caller
// shows the error. The sheet remembered for the file may have changed by then, though.
bool Window::Load(const QString& path, QString& error) {
    // A run reports its rows by their place in the present document, so that document must not be
    // exchanged under it.
    if (FRun) {
        error = Text("取得の実行中は別のリストを開けません", "a lookup is running");
        return false;
    }
    auto document = std::make_unique<ListDocument>();
    const QString tablePath = TablePath();
    const std::unique_ptr<TolveraUnit::TMeshTable> table = OpenTable(tablePath);
    // The sheet chosen for this workbook before; else asked when it has several. A remembered
    // sheet the workbook no longer has is asked again.
    std::optional<std::string> sheet = RememberedSheet(path);
    // Columns are remembered for a file and its sheet together. The lambda sees the present value
    // of sheet, so it has to be called again after each change of it.
    const auto choiceFor = [&] {
        return RememberedColumns(path, QString::fromStdString(sheet.value_or(std::string())))
            .value_or(ListChoice{});
    };
    // The columns chosen for this file before; else asked when the header does not tell.
    ListChoice choice = choiceFor();
    // The outcome is not tested yet. The sheet names come first, since a remembered sheet that is
    // gone, or one not yet chosen, calls for another reading anyway.
    bool loaded = document->Load(path, table.get(), error, choice, FFetch.Addresses, sheet);
    const std::vector<std::string> sheets = document->SheetNames();
    if (sheet && std::find(sheets.begin(), sheets.end(), *sheet) == sheets.end()) {
        // Forgotten at once, so that the next opening does not begin with the missing sheet even
        // if the dialog below is cancelled.
        ForgetSheet(path);
        sheet.reset();
        choice = choiceFor();
        loaded = document->Load(path, table.get(), error, choice, FFetch.Addresses, sheet);
    }
    // With several sheets and none chosen the user is asked even if the reading above went well.
    // When FAskColumns is off no dialog comes up and that reading stands.
    if (!sheet && sheets.size() > 1 && FAskColumns) {
        SheetDialog dialog(path, sheets, {}, this);
        if (dialog.exec() != QDialog::Accepted) {
            error = Text("シートが選ばれていません", "no sheet was chosen");
            return false;
        }
        sheet = dialog.Choice();
        // Stored before the reading, and so kept even if that fails. Reload takes its key for the
        // columns from this entry.
        RememberSheet(path, *sheet);
        choice = choiceFor();
        loaded = document->Load(path, table.get(), error, choice, FFetch.Addresses, sheet);
    }
    if (!loaded) {
        // Only a refusal of the columns can be mended by asking for them; any other failure goes
        // straight back with its error.
        if (!document->ColumnsRefused() || !FAskColumns)
            return false;
        // The dialog shows the error of the reading just tried. If it is cancelled, the caller
        // gets that same error.
        ColumnDialog dialog(path, error, this, {}, document->ShownText());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        choice = dialog.Choice();
        if (!document->Load(path, table.get(), error, choice, FFetch.Addresses, sheet))
            return false;
        // Remembered only after the list was read with it, so a choice that fails is not used at
        // the next opening.
        RememberColumns(path, QString::fromStdString(sheet.value_or(std::string())), choice);
    }
    Show(std::move(document), tablePath);
    return true;
}

// Lets the user correct how the open list is read, then reads the file again through Reload.
// Cancelling the dialog or answering No changes nothing.
void Window::ChooseColumns() {
    if (!FDocument || FRun)
        return;
    const QString path = FDocument->Path();
    // The dialog starts from what the list is read as now.
    ListChoice current = FDocument->Choice();
    const Sites::Layout& layout = FDocument->ListLayout();
    if (layout.Place == Sites::PlaceKind::Address) {
        // The layout tells what the reading settled on, also where the user chose nothing, so the
        // dialog opens with the address search turned on for such a list.
        current.Columns.Geocode = Sites::GeocodeChoice::On;
    } else if (!current.Columns.Latitude) {
        // The layout counts columns from 0 and the choice names them from 1, as text: column 2 of
        // the layout becomes "3".
        current.Columns.Latitude = std::to_string(layout.Latitude + 1);
        current.Columns.Longitude = std::to_string(layout.Longitude + 1);
    }
    ColumnDialog dialog(path, QString(), this, current, FDocument->ShownText());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Results of another reading stand for other positions: they are not taken over.
    if (FUnsaved && QMessageBox::question(
                        this, windowTitle(),
                        Text("読み方を変えると、保存していない結果は使えなくなります。"
                             "続けますか?",
                             "The unsaved results were looked up as the list was read so "
                             "far and are not kept. Go on?"),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QString error;
    if (!Reload(dialog.Choice(), error))
        QMessageBox::warning(
            this, windowTitle(),
            Text("%1 をこの指定では読めません: %2", "%1 cannot be read so: %2").arg(path, error));
}

// Reads the open file again with other columns. Until that succeeds, the document shown stays and
// nothing is remembered.
bool Window::Reload(const ListChoice& choice, QString& error) {
    if (!FDocument || FRun)
        return false;
    const QString path = FDocument->Path();
    auto document = std::make_unique<ListDocument>();
    const QString tablePath = TablePath();
    const std::unique_ptr<TolveraUnit::TMeshTable> table = OpenTable(tablePath);
    // The sheet shown stays; a sheet chosen among several keeps its columns apart.
    const std::optional<std::string> sheet =
        FDocument->IsSheet() ? std::optional(FDocument->SheetName()) : std::nullopt;
    if (!document->Load(path, table.get(), error, choice, FFetch.Addresses, sheet))
        return false;
    // The key is the sheet remembered for the file and not the one shown, because Load looks the
    // columns up by the remembered one. A workbook for which no sheet was ever chosen thus finds
    // its columns again.
    RememberColumns(path, QString::fromStdString(RememberedSheet(path).value_or(std::string())),
                    choice);
    Show(std::move(document), tablePath);
    return true;
}

// Takes over a document that was read without error and makes it the window's own. The kept
// results are added before the model knows the document, so no change has to be signalled for
// them.
void Window::Show(std::unique_ptr<ListDocument> document, const QString& tablePath) {
    const QString path = document->Path();
    FTablePath = tablePath;
    const QString results = ResultsPath(path, document->SheetNumber());
    // The sum serves only to tell whether anything came back, so a row found in both files does no
    // harm.
    std::size_t restored = document->LoadResults(results);
    // A run cut off by a crash left the rows it finished in its part: they are the newer.
    restored += document->LoadResults(PartPath(results));
    // The assignment below destroys the old document, so the model has to let go of it first.
    FModel->SetDocument(nullptr);
    FDocument = std::move(document);
    FModel->SetDocument(FDocument.get());
    // Measures the new document's cells, so it must follow the model's change.
    FTable->resizeColumnsToContents();
    // A very long cell (a note, a pasted paragraph) would make its column wider than the window:
    // its column stops at a width that leaves the others in view (dragging it wider shows the
    // rest).
    const int widest =
        std::max(FTable->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40, 160);
    // The limit is forty digits wide but at least 160 pixels. With digits of 8 pixels it is 320: a
    // column of 90 stays as it is and one of 900 stops at 320.
    for (int column = 0; column < FModel->columnCount(); ++column)
        FTable->setColumnWidth(column, std::min(FTable->columnWidth(column), widest));
    if (FMap)
        FMap->ShowSites(*FDocument);
    // Restored results are in no file the user saved yet, so closing the window has to ask about
    // them.
    FUnsaved = restored > 0;
    // Without this, Save would write the new list's results into the file of the list before it.
    FSavedPath.clear();
    UpdateTitle();
    UpdateActions();
    ShowCounts();
}

// Poll calls this once, when a run is over; rows that arrive during the run leave the map's
// colours alone.
void Window::RefreshMapColours() {
    if (FMap && FDocument)
        FMap->ShowFactors(*FDocument);
}

// Follows the table's current row, of which there is just one however many cells are selected.
// bringIntoView is true when the user moved to another row and false when only that row's values
// changed.
void Window::ShowSelectedOnMap(bool bringIntoView) {
    const QModelIndex current = FTable->selectionModel()->currentIndex();
    if (!FMap || !current.isValid())
        return;
    const int row = FFilter->mapToSource(current).row();
    FMap->SelectSite(static_cast<std::size_t>(row), DetailOf(row), bringIntoView);
}

// Needs an open document and a row of the model, not of the filter; neither is tested here.
SiteDetail Window::DetailOf(int row) const {
    // Code, factors, the service's values and the status with its reason, and the 250 m cell.
    SiteDetail detail;
    detail.Code = FModel->index(row, FModel->FirstAddedColumn()).data().toString();
    // Headers and values are taken from the model, so the panel beside the map reads as the table
    // does.
    for (int column = FModel->FirstPlaceColumn(); column < FModel->columnCount(); ++column)
        detail.Values.emplace_back(FModel->headerData(column, Qt::Horizontal).toString(),
                                   FModel->index(row, column).data().toString());
    detail.Cell = FDocument->Result(static_cast<std::size_t>(row)).Cell;
    return detail;
}

// row is a place in the document, as the map was given it.
void Window::SelectPickedRow(std::size_t row) {
    if (!FDocument || row >= FDocument->RowCount())
        return;
    // The index is invalid when the filter hides the row.
    QModelIndex index = FFilter->mapFromSource(FModel->index(static_cast<int>(row), 0));
    if (!index.isValid()) {
        // Hidden by the filter: the whole list shows again so that the row can be selected.
        FFilter->SetShow(ListFilter::Show::All);
        // Asked again, because an index obtained while the row was hidden stays invalid.
        index = FFilter->mapFromSource(FModel->index(static_cast<int>(row), 0));
    }
    // Selects the whole row, although a click in the table selects a single cell.
    FTable->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    FTable->scrollTo(index);
}

// Has to be called after each change of FDocument or FUnsaved: Show, SaveTo and Poll do so. The
// star marks unsaved results.
void Window::UpdateTitle() {
    const QString name =
        FDocument ? QFileInfo(FDocument->Path()).fileName() : Text("(なし)", "(none)");
    setWindowTitle(
        QStringLiteral("地点一覧 — %1%2").arg(name, FUnsaved ? QStringLiteral(" *") : QString()));
}

// Must follow each change of the document or of the run's state. Saving, exporting and printing
// stay enabled during a run, as they use the values the document holds at that moment.
void Window::UpdateActions() {
    const bool open = FDocument != nullptr;
    const bool running = FRun != nullptr;
    FSave->setEnabled(open);
    FExportMenu->setEnabled(open);
    FPrint->setEnabled(open);
    FSaveAs->setEnabled(open);
    FFetchAll->setEnabled(open && !running);
    FColumns->setEnabled(open && !running);
    // Goes off as soon as a stop is asked for, though the run itself is there until Poll drops it.
    FStop->setEnabled(running && !FRun->Stopping());
    // Resume needs a list that is answered in part: 40 of 100 rows enable it, 0 or 100 do not.
    FResume->setEnabled(open && !running && FDocument->Answered() > 0 &&
                        FDocument->Answered() < FDocument->Askable());
    FChooseSheet->setEnabled(open && !running && FDocument->SheetNames().size() > 1);
}

// Changes the sheet by opening the same file again, so Load does the reading, the column questions
// and the restoring of results.
void Window::ChooseSheet() {
    if (!FDocument || FRun || FDocument->SheetNames().size() < 2)
        return;
    const QString path = FDocument->Path();
    SheetDialog dialog(path, FDocument->SheetNames(), FDocument->SheetName(), this);
    // Choosing the sheet already shown ends here and keeps the document as it is.
    if (dialog.exec() != QDialog::Accepted || dialog.Choice() == FDocument->SheetName())
        return;
    // The results of the sheet shown stay kept beside the list (each sheet has its own file),
    // and come back when it is chosen again.
    const std::optional<std::string> before = RememberedSheet(path);
    // Load takes the sheet from what is remembered, so the choice must be stored before the call.
    RememberSheet(path, dialog.Choice());
    QString error;
    if (Load(path, error))
        return;
    // The sheet shown has not changed after a failure, so the earlier entry comes back. If there
    // was none, the new one is removed and the next opening does not start with the sheet that
    // failed.
    if (before)
        RememberSheet(path, *before);
    else
        ForgetSheet(path);
    QMessageBox::warning(this, windowTitle(),
                         Text("%1 を開けません: %2", "cannot open %1: %2").arg(path, error));
}

// Counts the document's rows and not the filter's, so the figures do not depend on which rows are
// shown.
void Window::ShowCounts() {
    if (!FDocument)
        return;
    std::size_t errors = 0, noData = 0;
    for (std::size_t k = 0; k < FDocument->RowCount(); ++k) {
        if (FDocument->Blank(k))
            continue; // a separator: no site, so no error either
        const Sites::RowStatus status = FDocument->Status(k);
        // A comparison adds 1 when true and 0 otherwise.
        errors += status == Sites::RowStatus::Error;
        noData += status == Sites::RowStatus::NoData;
    }
    // The first figure includes the blank rows, which errors and no data leave out.
    FCounts->setText(Text("%1 行  取得済み %2  エラー %3  データなし %4",
                          "%1 rows  %2 answered  %3 errors  %4 no data")
                         .arg(FDocument->RowCount())
                         .arg(FDocument->Answered())
                         .arg(errors)
                         .arg(noData));
}

// An empty window takes the chosen list itself; one that has a list keeps it and opens another
// window.
void Window::ChooseAndOpen() {
    const QString path = QFileDialog::getOpenFileName(
        this, Text("地点一覧を開く", "Open a Site List"), QString(), ListFileFilter());
    if (path.isEmpty())
        return;
    if (!FDocument) {
        QString error;
        if (!Load(path, error))
            QMessageBox::warning(
                this, windowTitle(),
                Text("%1 を開けません: %2", "cannot open %1: %2").arg(path, error));
        return;
    }
    // Tells the user of a failure by itself, so the result needs no test.
    OpenListWindow(path, this);
}

// Proposes a name beside the list: sites.csv gives sites_結果.csv, sites.ods gives sites_結果.xlsx and
// a name without an extension gets csv. Only the last extension is dropped, so a.b.csv gives
// a.b_結果.csv.
QString Window::ProposedSavePath() const {
    if (!FDocument)
        return {};
    const QFileInfo list(FDocument->Path());
    // A workbook's results are saved as .xlsx, whatever kind of workbook the list was.
    const QString suffix = FDocument->IsSheet()      ? QStringLiteral("xlsx")
                           : list.suffix().isEmpty() ? QStringLiteral("csv")
                                                     : list.suffix();
    return list.absoluteDir().filePath(list.completeBaseName() + QStringLiteral("_結果.") + suffix);
}

bool Window::WriteFile(const QString& path, const QByteArray& bytes, QString& error) {
    // Written whole beside the target, then put in its place: a failure leaves the old file.
    QSaveFile file(path);
    // The steps run in this order and stop at the first that fails, a short write included.
    // Without a commit, QSaveFile throws away what it wrote.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// Label and value pairs that tell where a saved workbook's figures come from; SaveTo hands them to
// WriteWorkbook. A document must be open. Address search, plane coordinates and the older datum
// get a line only where the list uses them.
std::vector<std::pair<QString, QString>> Window::WorkbookSources() const {
    std::vector<std::pair<QString, QString>> lines = {
        {QStringLiteral("入力"),
         FDocument->IsSheet()
             ? QStringLiteral("%1 (シート %2)")
                   .arg(FDocument->Path(), QString::fromStdString(FDocument->SheetName()))
             : FDocument->Path()},
        {QStringLiteral("プログラム"), QStringLiteral("Tolvera")},
        {QStringLiteral("保存日時"), QDateTime::currentDateTime().toString(Qt::ISODate)},
        {QStringLiteral("ハザードサービス"), QString::fromStdString(FFetch.BaseUrl)},
        {QStringLiteral("モデルのバージョン"),
         QStringLiteral("1, 2 (v1, v2 列)、4 (2020 年モデル: ARV, AVS30, 微地形)、"
                        "2024 年ハザードの 30 年超過確率")},
        {QStringLiteral("照会済みの行"),
         QStringLiteral("%1 / %2").arg(FDocument->Answered()).arg(FDocument->Askable())},
    };
    if (FDocument->HasAddresses())
        lines.push_back({QStringLiteral("住所検索"), FFetch.Addresses.SearchUrl});
    if (FDocument->ListLayout().Place == Sites::PlaceKind::Plane)
        lines.push_back({QStringLiteral("平面直角座標の換算"),
                         QStringLiteral("PROJ (EPSG:6669–6687 → EPSG:6668)")});
    if (FDocument->Choice().ListDatum == Sites::Datum::Tokyo)
        lines.push_back({QStringLiteral("リストの測地系"), QStringLiteral("日本測地系")});
    if (FTablePath.isEmpty()) {
        lines.push_back(
            {QStringLiteral("増幅率のテーブル"), QStringLiteral("なし (factor 列は空です)")});
    } else {
        // The date is read from the table's file now, at saving, and not when the list was opened.
        const QFileInfo file(FTablePath);
        lines.push_back({QStringLiteral("増幅率のテーブル"), file.absoluteFilePath()});
        lines.push_back(
            {QStringLiteral("テーブルの日付"), file.lastModified().toString(Qt::ISODate)});
    }
    return lines;
}

// The format follows the list and the file's extension. A workbook is written as a workbook unless
// the name ends in csv or txt; any other list is written as text whatever its name. A document
// must be open.
bool Window::SaveTo(const QString& path, QString& error) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The extension was put in lower case above, so SITES.CSV counts as csv too.
    const bool csv = suffix == QStringLiteral("csv") || suffix == QStringLiteral("txt");
    if (FDocument->IsSheet() && !csv) {
        // Written beside the target, then put in its place: a failure leaves the old file.
        const QString part = path + QStringLiteral(".part");
        if (!FDocument->WriteWorkbook(part, WorkbookSources(), error)) {
            QFile::remove(part);
            return false;
        }
        // POSIX rename replaces an existing target in one step, while QFile::rename refuses one.
        // It works only within a file system, which is why the part lies in the target's own
        // folder.
        if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) !=
            0) {
            // Read before the part is removed, since that call may set errno anew.
            error = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(part);
            return false;
        }
    } else if (!WriteFile(path, QByteArray::fromStdString(FDocument->CsvText()), error)) {
        return false;
    }
    // Reached only with the file in its place: after a failure the old path and the star in the
    // title stay. From now on Save writes here without asking.
    FSavedPath = path;
    FUnsaved = false;
    // Once a saved file holds every answer, nothing is left to resume.
    if (FDocument->Answered() == FDocument->Askable())
        RemoveKeptResults(FDocument->Path(), FDocument->SheetNumber());
    UpdateTitle();
    return true;
}

// True only when a file was written. closeEvent relies on this: a cancelled name dialog counts as
// not saved and keeps the window open.
bool Window::Save() {
    if (!FDocument)
        return false;
    if (FSavedPath.isEmpty())
        return SaveAs();
    QString error;
    if (SaveTo(FSavedPath, error))
        return true;
    QMessageBox::warning(
        this, windowTitle(),
        Text("%1 に保存できません: %2", "cannot save %1: %2").arg(FSavedPath, error));
    return false;
}

// Asks for a name at each call, starting from the last saved file or, before any save, from the
// proposed one.
bool Window::SaveAs() {
    if (!FDocument)
        return false;
    const bool sheet = FDocument->IsSheet();
    const QString path = AskSavePath(Text("結果を保存", "Save the Results"),
                                     sheet ? QStringLiteral("Excel (*.xlsx);;CSV (*.csv *.txt)")
                                           : QStringLiteral("CSV (*.csv *.txt *.tsv)"),
                                     sheet ? QStringLiteral("xlsx") : QStringLiteral("csv"),
                                     FSavedPath.isEmpty() ? ProposedSavePath() : FSavedPath);
    if (path.isEmpty())
        return false;
    // The client's own file is replaced only when the user says so in as many words.
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(FDocument->Path()).canonicalFilePath() &&
        QMessageBox::question(this, windowTitle(),
                              Text("%1 は開いているリストそのものです。結果で置き換えますか?",
                                   "%1 is the list itself. Replace it with the results?")
                                  .arg(path),
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return false;
    QString error;
    if (SaveTo(path, error))
        return true;
    QMessageBox::warning(this, windowTitle(),
                         Text("%1 に保存できません: %2", "cannot save %1: %2").arg(path, error));
    return false;
}

// Returns an empty path when the user cancels. SaveAs, the exports and the PDF report all ask
// through here.
QString Window::AskSavePath(const QString& title, const QString& filter, const QString& suffix,
                            const QString& proposed) {
    QFileDialog dialog(this, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Filters arrive as one text joined by ;; while the dialog wants a list.
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(suffix);
    // A name typed without an extension takes the one of the kind chosen.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, suffix](const QString& kind) {
        // SaveTo goes by the extension, so this also decides the format. For a workbook, sites
        // typed under the CSV filter becomes sites.csv, and under the Excel filter sites.xlsx.
        dialog.setDefaultSuffix(kind.startsWith(QStringLiteral("CSV")) ? QStringLiteral("csv")
                                                                       : suffix);
    });
    // The proposal is split: its folder is opened and its file name filled in.
    const QFileInfo file(proposed);
    dialog.setDirectory(file.absolutePath());
    dialog.selectFile(file.fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Exports what the document holds, complete or not. FUnsaved stays as it is, since an export does
// not stand in for a save.
bool Window::ExportTo(const QString& path, ExportKind kind, QString& error) {
    if (!FDocument)
        return false;
    // Links and .. are resolved first, so another spelling of the list's own path is caught too.
    // Unlike SaveAs, which asks, an export refuses to replace the list.
    if (QFileInfo(path).canonicalFilePath() == QFileInfo(FDocument->Path()).canonicalFilePath()) {
        error = Text("開いているリストそのものです", "it is the list itself");
        return false;
    }
    if (kind == ExportKind::Png) {
        // Takes the map widget as it looks now, with its present view and size.
        if (!FMap || !FMap->grab().save(path, "PNG")) {
            error = Text("地図の画像を書けません", "cannot write the map's picture");
            return false;
        }
        return true;
    }
    // Only KmlText counts rows left out. For GeoJSON the count stays 0 and the shorter message is
    // shown.
    std::size_t skipped = 0;
    const QByteArray bytes =
        kind == ExportKind::GeoJson ? GeoJsonText(*FDocument) : KmlText(*FDocument, skipped);
    if (!WriteFile(path, bytes, error))
        return false;
    statusBar()->showMessage(skipped > 0
                                 ? Text("%1 に書き出しました (位置のない %2 行を除く)",
                                        "exported to %1 (%2 rows without a position left out)")
                                       .arg(path)
                                       .arg(skipped)
                                 : Text("%1 に書き出しました", "exported to %1").arg(path),
                             10000);
    return true;
}

// Proposes the list's own name with the kind's extension: sites.csv becomes sites.geojson,
// sites.kml or sites.png.
void Window::ChooseAndExport(ExportKind kind) {
    if (!FDocument)
        return;
    const QFileInfo list(FDocument->Path());
    const QString suffix = kind == ExportKind::GeoJson ? QStringLiteral("geojson")
                           : kind == ExportKind::Kml   ? QStringLiteral("kml")
                                                       : QStringLiteral("png");
    const QString filter = kind == ExportKind::GeoJson
                               ? QStringLiteral("GeoJSON (*.geojson *.json)")
                           : kind == ExportKind::Kml ? QStringLiteral("KML (*.kml)")
                                                     : QStringLiteral("PNG (*.png)");
    const QString path = AskSavePath(
        Text("書き出し", "Export"), filter, suffix,
        list.absoluteDir().filePath(list.completeBaseName() + QLatin1Char('.') + suffix));
    if (path.isEmpty())
        return;
    QString error;
    if (!ExportTo(path, kind, error))
        QMessageBox::warning(
            this, windowTitle(),
            Text("%1 に書き出せません: %2", "cannot export to %1: %2").arg(path, error));
}

// Gives the document's rows the report should cover, or false when the user cancels. An empty
// result with true means the whole list, which is how ListSites reads it.
bool Window::ReportRows(std::vector<std::size_t>& rows) {
    rows.clear();
    // The selection goes by cells, so a row comes once for each of its selected cells. Cells in
    // rows 5, 5 and 2 end up as 2, 5 after the sorting, which std::unique needs, since it removes
    // only neighbours.
    for (const QModelIndex& index : FTable->selectionModel()->selectedIndexes()) {
        const auto row = static_cast<std::size_t>(FFilter->mapToSource(index).row());
        if (!FDocument->Blank(row))
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // With nothing selected, or only blank rows, there is no choice to offer and the whole list is
    // meant.
    if (rows.empty())
        return true;
    QMessageBox question(QMessageBox::Question, windowTitle(),
                         Text("どの地点の報告にしますか?", "Which sites should the report cover?"),
                         QMessageBox::Cancel, this);
    QPushButton* selected =
        question.addButton(Text("選択した %1 地点", "The %1 Selected Sites").arg(rows.size()),
                           QMessageBox::AcceptRole);
    QPushButton* whole =
        question.addButton(Text("一覧のすべて", "The Whole List"), QMessageBox::AcceptRole);
    question.setDefaultButton(selected);
    question.exec();
    if (question.clickedButton() == whole)
        rows.clear();
    // Cancel and closing the box both give false.
    return question.clickedButton() == selected || question.clickedButton() == whole;
}

// Settles the rows and the target first, so that cancelling any dialog leaves nothing begun. The
// report then tells its end through Finished.
void Window::MakeReport(bool toPrinter) {
    std::vector<std::size_t> rows;
    if (!FDocument || !ReportRows(rows))
        return;
    // Just one of the two gets filled. A printer means printing, and an empty path later picks the
    // message for it.
    std::unique_ptr<QPrinter> printer;
    QString path;
    if (toPrinter) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setDocName(QFileInfo(FDocument->Path()).completeBaseName());
        if (!Report::ChoosePrinter(*printer, this))
            return;
    } else {
        const QFileInfo list(FDocument->Path());
        path = AskSavePath(Text("地点報告を PDF に書き出し", "Export the Site Report as PDF"),
                           QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"),
                           list.absoluteDir().filePath(list.completeBaseName() +
                                                       Text("_報告.pdf", "_report.pdf")));
        if (path.isEmpty())
            return;
    }
    // The values as the window holds them: the service is not asked again.
    const Report::TGatherSites gather =
        ListSites(*FDocument, rows, FTablePath, QString::fromStdString(FFetch.BaseUrl));
    // The window is its parent, so the report goes with the window if Finished never comes.
    auto* report = new Report::TWindowReport(this);
    // Connected before the start below, so that no early end is missed. The path is copied because
    // the lambda can run after this method has returned.
    connect(
        report, &Report::TWindowReport::Finished, this,
        [this, report, path](const Report::TReportOutcome&, const QString& error) {
            // The report is still sending its signal, so it must not be deleted on the spot. It
            // stays usable for the lines below until the event loop takes over.
            report->deleteLater();
            if (report->Cancelled()) // stopped by the user: nothing written, nothing to say
                return;
            if (!error.isEmpty())
                QMessageBox::warning(
                    this, windowTitle(),
                    Text("報告を作れませんでした: %1", "cannot make the report: %1").arg(error));
            else
                statusBar()->showMessage(
                    path.isEmpty() ? Text("報告を印刷しました", "the report is printed")
                                   : Text("%1 に書き出しました", "exported to %1").arg(path),
                    10000);
        });
    if (printer)
        report->Print(gather, std::move(printer));
    else
        report->WritePdf(gather, path);
}

// Copies the smallest block around the selected cells as tab-separated lines. Cells in it that are
// not selected come out empty, so that the others keep their places. Two cells at row 0, column 1
// and row 2, column 3 give three lines of three cells.
QString Window::SelectionText() const {
    const QModelIndexList selected = FTable->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return {};
    int top = selected.first().row(), bottom = top, left = selected.first().column(), right = left;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QString text;
    for (int row = top; row <= bottom; ++row) {
        QStringList cells;
        for (int column = left; column <= right; ++column) {
            // Taken from the filter, so rows are copied in the order and choice seen on screen.
            const QModelIndex index = FFilter->index(row, column);
            QString cell =
                FTable->selectionModel()->isSelected(index) ? index.data().toString() : QString();
            // A tab or a line break inside a cell would split it in the spreadsheet.
            cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
            cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
            cell.remove(QLatin1Char('\r'));
            cells.push_back(cell);
        }
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return text;
}

// With nothing selected the clipboard keeps what it has.
void Window::CopySelection() {
    const QString text = SelectionText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// The run is given the path, the choice and the sheet's text and not the document itself; its
// results enter the document only in Poll.
void Window::StartFetch() {
    if (!FDocument || FRun)
        return;
    FRun = std::make_unique<FetchRun>(FDocument->Path(), FTablePath, FDocument->Choice(), FFetch,
                                      FDocument->SheetText(), FDocument->SheetNumber());
    // Qt shows a range of 0 to 0 as a busy bar without an end, so the maximum is at least 1. Poll
    // sets the true range once it knows it.
    FProgress->setRange(0, static_cast<int>(std::max<std::size_t>(FDocument->RowCount(), 1)));
    FProgress->setValue(0);
    FProgressText->setText(Text("取得を始めています...", "Starting..."));
    FProgress->show();
    FProgressText->show();
    FStopButton->show();
    FStopButton->setEnabled(true);
    FPoll.start();
    UpdateActions();
}

// Only asks the run to end. FRun stays set until Poll finds it over, so rows finished in the
// meantime still arrive.
void Window::StopFetch() {
    if (!FRun)
        return;
    FRun->Stop();
    FStopButton->setEnabled(false);
    // Poll leaves this text alone for as long as the run is stopping.
    FProgressText->setText(Text("中止しています...", "Stopping..."));
    UpdateActions();
}

// Called by the timer on the window's thread: takes what the run has ready, shows it and, when the
// run is over, puts the window back to rest.
void Window::Poll() {
    if (!FRun)
        return;
    FetchRun::Update update = FRun->Take();
    if (!update.Rows.empty()) {
        // Finds the span of the rows that came in, so that one signal covers them all: rows 7, 3
        // and 5 give 3 to 7.
        std::size_t first = update.Rows.front().Row, last = first;
        for (FetchRun::Finished& finished : update.Rows) {
            first = std::min(first, finished.Row);
            last = std::max(last, finished.Row);
            FDocument->SetResult(finished.Row, std::move(finished.Result), &finished.Located);
        }
        last = std::min(last, FDocument->RowCount() - 1);
        FModel->RowsChanged(first, last);
        FUnsaved = true;
        UpdateTitle();
        ShowCounts();
    }
    const Sites::RemoteProgress& progress = update.Progress;
    const FetchRun::AddressProgress& addresses = update.Addresses;
    if (progress.Total == 0 && addresses.ToAsk > 0) {
        // The addresses come first, at the search's pace: the time left is that pace's.
        FProgress->setRange(0, static_cast<int>(addresses.ToAsk));
        FProgress->setValue(static_cast<int>(std::min(addresses.Asked, addresses.ToAsk)));
        // Counts with the longer of the two gaps, divided by 1000 for seconds: 30 addresses left
        // at a gap of 1000 give 30 s, shown as 0:30.
        const double left =
            static_cast<double>(addresses.ToAsk - std::min(addresses.Asked, addresses.ToAsk)) *
            static_cast<double>(std::max(FFetch.AddressGap, FFetch.Gap).count()) / 1000;
        if (!FRun->Stopping())
            FProgressText->setText(
                Text("住所を検索中 %1 / %2 件  残り %3", "addresses %1 of %2  %3 left")
                    .arg(addresses.Asked)
                    .arg(addresses.ToAsk)
                    .arg(Duration(left)));
    }
    if (progress.Total > 0) {
        // Sets the range again, as it may still be that of the address search.
        FProgress->setRange(0, static_cast<int>(progress.Total));
        FProgress->setValue(static_cast<int>(std::min(progress.Done, progress.Total)));
        if (!FRun->Stopping())
            FProgressText->setText(ProgressLine(progress));
    }
    // Each message replaces the one before it, so of several notices the last remains.
    for (const QString& notice : update.Notices)
        statusBar()->showMessage(notice, 10000);
    // Tested only after the rows and notices above were handled, so what comes together with the
    // end is not lost.
    if (!update.Over)
        return;
    FPoll.stop();
    // update is a value of its own, so its failure and outcome can still be read below.
    FRun.reset();
    RefreshMapColours(); // coloured by the answers now

    FStopButton->hide();
    FProgress->hide();
    const std::size_t unanswered = FDocument->Askable() - FDocument->Answered();
    // The first that applies is shown: a failure, the reason for an early stop, the rows still
    // open, or that all is done. 97 answers for 100 askable rows leave 3 open.
    QString line = !update.Failure.isEmpty()              ? update.Failure
                   : !update.Outcome.StopReason.isEmpty() ? update.Outcome.StopReason
                   : unanswered > 0 ? Text("%1 行が未回答です。「再開」で続きを取得します",
                                           "%1 rows unanswered: Resume asks them")
                                          .arg(unanswered)
                                    : Text("すべての行を取得しました", "every row looked up");
    FProgressText->setText(line);
    // FRun is empty by now, so looking up, resuming and choosing columns become available again.
    UpdateActions();
    ShowCounts();
}

// Asks only when there are unsaved results. If the window stays open, a running lookup goes on.
void Window::closeEvent(QCloseEvent* event) {
    if (FUnsaved && FDocument) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            this, windowTitle(),
            Text("%1 の結果はまだ保存されていません。保存しますか?",
                 "The results of %1 are not saved. Save them?")
                .arg(QFileInfo(FDocument->Path()).fileName()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        // Save is called only if the user chose it, and without a written file the window does not
        // close.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !Save())) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::Discard) {
            // The run writes its results beside the list, so it has to end before the kept ones
            // are removed.
            FRun.reset();
            RemoveKeptResults(FDocument->Path(), FDocument->SheetNumber());
        }
    }
    // Does nothing if the run is already gone. Results kept beside the list stay there unless they
    // were discarded above or removed by a complete save.
    FRun.reset();
    event->accept();
}

// Takes any drag with URLs; whether they are local files is looked at only on the drop.
void Window::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void Window::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile())
            continue;
        // Tested anew for each file: the first that loads fills an empty window and those after it
        // get windows of their own. If one fails to load, the next is tried here.
        if (!FDocument) {
            QString error;
            if (!Load(url.toLocalFile(), error))
                QMessageBox::warning(this, windowTitle(),
                                     Text("%1 を開けません: %2", "cannot open %1: %2")
                                         .arg(url.toLocalFile(), error));
        } else {
            OpenListWindow(url.toLocalFile(), this);
        }
    }
    event->acceptProposedAction();
}

// Returns null after telling the user why. The window has no parent and deletes itself when
// closed, so the caller must not delete it; parent serves only the message box.
Window* OpenListWindow(const QString& path, QWidget* parent) {
    auto* window = new Window(nullptr, true);
    QString error;
    if (!window->Load(path, error)) {
        // Never shown and never closed, so it would not delete itself.
        delete window;
        QMessageBox::warning(parent, QStringLiteral("地点一覧"),
                             Text("%1 を開けません: %2", "cannot open %1: %2").arg(path, error));
        return nullptr;
    }
    // Shown only after the loading, so a failed list never brings up an empty window.
    window->show();
    return window;
}

} // namespace ListWindow
