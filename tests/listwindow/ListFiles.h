#pragma once
// What the list window's tests open: the client's list and the table the window finds.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <string>

class QTimer;
class QVariant;
class QWebEnginePage;
class QWidget;

namespace ListWindow {
class Window;
}

namespace ListFiles {

// The client's list: CP932 with CR LF, a quoted field holding the delimiter, a site outside
// Japan and a latitude that is no number.
extern const QString ListText;

QByteArray Cp932(const QString& text);

// The table the window reads, in the user's data folder `dataHome` (XDG_DATA_HOME): a factor of
// 1.5432 for Tokyo station's code, every other record 0 (no data).
bool WriteTable(QTemporaryDir& dataHome);

// Asks the service at `baseUrl` for every row of the list `window` has open, without a pause
// between requests, and waits until the run has ended; false when it has not within a minute.
bool FetchEveryRow(ListWindow::Window& window, const std::string& baseUrl);

// Answers the next modal dialog with `answer` once it shows. The watch ends when it has
// answered; a test that expects no dialog deletes it.
QTimer* AnswerNextDialog(std::function<void(QWidget*)> answer);

// The value of a script in the page once it has run; a failure of the test when it has not after
// 20 seconds.
QVariant Evaluate(QWebEnginePage& page, const QString& script);

// A test program's main: a user's data folder of its own holding that table, the application
// (ready for a browser engine), the user's language, then every test.
int RunTests(int argc, char** argv);

} // namespace ListFiles
