#pragma once
// The 地点一覧 window: one site list, its table, 「すべて取得」 in the background, saving and
// export. A top-level window of its own beside the main window, which stays as it is.

#include "listwindow/FetchRun.h"
#include "listwindow/ListDocument.h"
#include "listwindow/ListModel.h"
#include "listwindow/MapView.h"

#include <QMainWindow>
#include <QTimer>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;

namespace ListWindow {

class Window : public QMainWindow {
    Q_OBJECT
public:
    // With a map (an embedded browser beside the table) or the table alone.
    explicit Window(QWidget* parent = nullptr, bool withMap = false);
    ~Window() override;

    // Opens the list in this window. False with the reason in `error`; the window then shows what
    // it showed before.
    bool Load(const QString& path, QString& error);

    // Whether Load asks which column is which when the header does not tell (else it refuses).
    void SetAskColumns(bool ask) { FAskColumns = ask; }

    // Where 「すべて取得」 asks and how politely (the settings' service by default).
    void SetFetchSettings(const FetchSettings& settings) { FFetch = settings; }

    ListDocument* Document() const { return FDocument.get(); }
    ListModel* Model() const { return FModel; }
    ListFilter* Filter() const { return FFilter; }
    QTableView* Table() const { return FTable; }
    QProgressBar* Progress() const { return FProgress; }
    MapView* Map() const { return FMap; }
    QLabel* ProgressText() const { return FProgressText; }
    QLabel* Counts() const { return FCounts; }
    bool Fetching() const { return FRun != nullptr; }
    // Results that no file holds yet but the results file beside the list.
    bool Unsaved() const { return FUnsaved; }
    const QString& SavedPath() const { return FSavedPath; }

    // Colours every site on the map by its factor as the document holds it now (the end of
    // 「すべて取得」 does).
    void RefreshMapColours();

    // The menu's actions, for the keys and for tests.
    QAction* OpenAction() const { return FOpen; }
    QAction* ColumnsAction() const { return FColumns; }
    QAction* SaveAction() const { return FSave; }
    QAction* SaveAsAction() const { return FSaveAs; }
    QAction* FetchAction() const { return FFetchAll; }
    QAction* StopAction() const { return FStop; }
    QAction* ResumeAction() const { return FResume; }
    QAction* PrintAction() const { return FPrint; }
    QAction* ExportReportAction() const { return FExportReport; }
    QAction* ChooseSheetAction() const { return FChooseSheet; }

    // Writes the list with its results; false with the reason. A workbook's list is written as
    // .xlsx, or as CSV to a .csv or .txt name (ListDocument::CsvText).
    bool SaveTo(const QString& path, QString& error);
    // Asks which of the workbook's sheets to show, remembers it and opens it.
    void ChooseSheet();
    // The 「出典」 sheet of a saved workbook: where the values come from.
    std::vector<std::pair<QString, QString>> WorkbookSources() const;
    enum class ExportKind { GeoJson, Kml, Png };
    // Writes the sites with their values for another program; false with the reason.
    bool ExportTo(const QString& path, ExportKind kind, QString& error);

    // The file name the first 保存 proposes: NAME_結果.EXT beside the list.
    QString ProposedSavePath() const;
    // The selected cells as tab-separated lines, as Excel pastes them.
    QString SelectionText() const;
    // What the map's panel lists for a row of the list: its code, and every value the table
    // adds under the table's own headers.
    SiteDetail DetailOf(int row) const;

    void StartFetch();
    void StopFetch();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildMenus();
    void ChooseAndOpen();
    // The column dialog for the open list; the list read again with the answer.
    void ChooseColumns();
    bool Reload(const ListChoice& choice, QString& error);
    // Shows a list just read with the table at tablePath.
    void Show(std::unique_ptr<ListDocument> document, const QString& tablePath);
    bool Save();
    bool SaveAs();
    void ChooseAndExport(ExportKind kind);
    // The report of the chosen rows, printed or saved as PDF (ListReport.h).
    void MakeReport(bool toPrinter);
    // The rows the report is for: the selected ones or the whole list (empty), as the user says
    // when rows are selected. False when the user cancels.
    bool ReportRows(std::vector<std::size_t>& rows);
    // A save dialog for `proposed`; the path chosen, or empty.
    QString AskSavePath(const QString& title, const QString& filter, const QString& suffix,
                        const QString& proposed);
    bool WriteFile(const QString& path, const QByteArray& bytes, QString& error);
    void CopySelection();
    void Poll();
    void UpdateTitle();
    void UpdateActions();
    void ShowCounts();
    void ShowSelectedOnMap(bool bringIntoView);
    void SelectPickedRow(std::size_t row);

    std::unique_ptr<ListDocument> FDocument;
    ListModel* FModel;
    ListFilter* FFilter;
    QTableView* FTable;
    MapView* FMap = nullptr;
    QProgressBar* FProgress;
    QLabel* FProgressText;
    QLabel* FCounts;
    QPushButton* FStopButton;
    QAction* FOpen = nullptr;
    QAction* FColumns = nullptr;
    QAction* FSave = nullptr;
    QAction* FSaveAs = nullptr;
    QMenu* FExportMenu = nullptr;
    QAction* FFetchAll = nullptr;
    QAction* FStop = nullptr;
    QAction* FResume = nullptr;
    QAction* FPrint = nullptr;
    QAction* FExportReport = nullptr;
    QAction* FChooseSheet = nullptr;
    FetchSettings FFetch;
    QString FTablePath; // the table the list was read with; the run reads it too
    std::unique_ptr<FetchRun> FRun;
    QTimer FPoll;
    bool FUnsaved = false;
    bool FAskColumns = true;
    QString FSavedPath;
};

// Opens a list in a window of its own with its map (shown), or says why not in a message box over
// `parent`.
Window* OpenListWindow(const QString& path, QWidget* parent = nullptr);

} // namespace ListWindow
