#pragma once
// A map page that misbehaves, loaded into the real main form through the real engine, and the
// counts that show whether the program let go of everything the page made it hold.

#include "app/TolveraUnit.h"
#include "rtl/Dialogs.h"
#include "tests/browser/BrowserHarness.h"

#include <QString>
#include <gtest/gtest.h>

class TMemo;

namespace Hostile {

// The folder of the program and its map page.
QString PagePath(const QString& name);
TolveraUnit::TWebBrowser& Browser();
// A memo the form owns beside its own components, so that page script reaches a string list.
TMemo& Memo();
// The message boxes shown since the test began.
QList<TMessageRequest>& Boxes();

// Live program objects after the page's garbage is collected, and what the channel holds.
struct TCounts {
    long long Live = 0;
    int Held = 0;
    bool operator==(const TCounts&) const = default;
};
TCounts Measure();
// Collects the page's garbage until the counts are `expected` (or a while has passed), and
// yields the counts then.
TCounts CollectUntil(const TCounts& expected);
// Prints the counts of one scenario, for the figures of the README.
void Report(const char* scenario, const TCounts& before, const TCounts& after);

// Runs page script that may take long, and yields its value.
QVariant EvalLong(const QString& script);
// Presses "検索" as the user does.
void ClickSearch();
// The map page file is the only document the form's browser shows: a test that needs a page of
// its own writes it there and loads it again (the next test gets the usual page back).
bool ShowMapPage(const QByteArray& html);
// The user's click at a point of the browser view.
void ClickView(const QPoint& at);

// Every test starts on a new map page document with its external object opened.
class HostilePage : public testing::Test {
protected:
    void SetUp() override;
};

} // namespace Hostile
