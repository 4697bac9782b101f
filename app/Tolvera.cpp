// Program entry: the start-up steps in their fixed order.

#include "app/QtTranslations.h"
#include "app/SiteReport.h"
#include "app/TolveraUnit.h"
#include "browser/EngineGraphics.h"
#include "browser/ProgramScheme.h"
#include "listwindow/Launch.h"
#include "listwindow/ListText.h"
#include "listwindow/ListWindow.h"
#include "rtl/Dialogs.h"
#include "script_bridge/Automation.h"
#include "site_panel/SiteAnswers.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    // Chromium refuses to start its sandbox as root; a root session runs without it.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The map page asks the program through a scheme of its own, known to the engine from the
    // start; the site panel's answers are what it asks for.
    TolveraUnit::RegisterProgramScheme(
        [] { return std::make_unique<TolveraUnit::TSiteAnswers>(); });
    // The window first: the engine draws in software and makes its OpenGL state only as it starts.
    TolveraUnit::PrepareEngineGraphics();
    QApplication qtApplication(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tolvera"));
    QCoreApplication::setApplicationName(QStringLiteral("Tolvera"));
    // The window's own texts are Japanese; Qt's (context menus, buttons) follow the user's locale.
    TolveraUnit::InstallQtTranslations(QLocale::system());
    // Lets the desktop match the window to its menu entry (and that entry's icon).
    QGuiApplication::setDesktopFileName(QStringLiteral(TOLVERA_APP_ID));

    TApplication application;
    Forms::InstallQtMessagePresenter();
    // The modules start in dependency order; the script bridge registers its classes.
    Automation::InitializeUnit();

    Application->Initialize();
    Application->SetMainFormOnTaskBar(true);
    Application->SetTitle(QStringLiteral("地盤増幅率の検索"));
    // `Tolvera FILE` and `Tolvera --open FILE` open the list window beside the main window, which
    // speaks the user's language.
    ListWindow::UseLanguage();
    QStringList lists;
    QString error;
    if (!ListWindow::ListsFromArguments(QCoreApplication::arguments(), lists, error)) {
        std::fprintf(stderr, "Tolvera: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    Application->CreateForm(TolveraUnit::Form1);
    ListWindow::AttachToMainWindow(TolveraUnit::Form1->Widget());
    TolveraUnit::AttachSiteReport(TolveraUnit::Form1);
    QTimer::singleShot(0, [lists] {
        for (const QString& list : lists)
            ListWindow::OpenListWindow(list);
    });
    return Application->Run();
}
