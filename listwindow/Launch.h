#pragma once
// How lists reach the list window from outside it: the program's command line (`Tolvera FILE`,
// `Tolvera --open FILE`, as the desktop's 「Tolvera で開く」 starts it) and the main window's
// Ctrl+O and dropped files. The main window's layout is not touched: the key and the drops are
// caught beside it.

#include <QString>
#include <QStringList>

class QWidget;

namespace ListWindow {

// The lists the arguments name (the program's name first, as Qt hands them over, Qt's own
// options already taken out). False with the reason for arguments the program does not take.
bool ListsFromArguments(const QStringList& arguments, QStringList& lists, QString& error);

// Ctrl+O on the main window asks for a list and opens it; a file dropped anywhere on the main
// window (its map included) opens as a list. Closing the main window (which ends the program)
// closes the list windows first, each asking about its unsaved results; one that stays keeps the
// main window open too.
void AttachToMainWindow(QWidget* mainWindow);

} // namespace ListWindow
