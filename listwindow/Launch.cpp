#include "listwindow/Launch.h"

#include "listwindow/ListText.h"
#include "listwindow/ListWindow.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace ListWindow {

bool ListsFromArguments(const QStringList& arguments, QStringList& lists, QString& error) {
    lists.clear();
    bool optionsEnd = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (optionsEnd || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            lists.push_back(argument);
        } else if (argument == QLatin1String("--")) {
            optionsEnd = true;
        } else if (argument == QLatin1String("--open")) {
            if (++i >= arguments.size()) {
                error = Text("--open にはファイル名が要ります", "--open needs a file name");
                return false;
            }
            lists.push_back(arguments[i]);
        } else if (argument.startsWith(QLatin1String("--open="))) {
            lists.push_back(argument.mid(7));
        } else {
            error = Text("知らないオプションです: %1 (使い方: Tolvera [--open] [ファイル])",
                         "unknown option %1 (usage: Tolvera [--open] [FILE])")
                        .arg(argument);
            return false;
        }
    }
    for (const QString& list : lists) {
        if (list.isEmpty() || list == QLatin1String("-")) {
            error = Text("ファイル名がありません", "no file name given");
            return false;
        }
    }
    return true;
}

namespace {

void AskAndOpen(QWidget* mainWindow) {
    const QString path = QFileDialog::getOpenFileName(
        mainWindow, Text("地点一覧を開く", "Open a Site List"), QString(), ListFileFilter());
    if (!path.isEmpty())
        OpenListWindow(path, mainWindow);
}

// Ctrl+O and drops anywhere in the main window, the embedded map's own widgets included (they
// would otherwise take the key or the file and hand it to the page). Caught before any widget
// of the window sees them, so nothing is added to the window itself.
class MainWindowCatcher : public QObject {
public:
    explicit MainWindowCatcher(QWidget* window) : QObject(window), FWindow(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Close && watched == FWindow)
            return !CloseListWindows(event);
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride &&
            type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != FWindow)
            return false;
        if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!key->matches(QKeySequence::Open))
                return false;
            if (type == QEvent::ShortcutOverride) {
                key->accept(); // the key comes as a key press, not to a shortcut of the page
                return true;
            }
            AskAndOpen(FWindow);
            return true;
        }
        auto* drop = static_cast<QDropEvent*>(event);
        QStringList files;
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile())
                files.push_back(url.toLocalFile());
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        if (type == QEvent::Drop)
            for (const QString& file : files)
                OpenListWindow(file, FWindow);
        return true;
    }

private:
    // The program ends with its main window: each list window closes first, asking about its
    // unsaved results. False (the main window stays) when one of them stays open.
    static bool CloseListWindows(QEvent* event) {
        QList<QPointer<Window>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible())
                windows.push_back(window);
        for (const QPointer<Window>& window : windows) {
            if (window && !window->close()) {
                event->ignore();
                return false;
            }
        }
        return true;
    }

    QWidget* FWindow;
};

} // namespace

void AttachToMainWindow(QWidget* mainWindow) {
    mainWindow->setAcceptDrops(true);
    qApp->installEventFilter(new MainWindowCatcher(mainWindow));
}

} // namespace ListWindow
