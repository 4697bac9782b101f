// Documents that are not the map page: frames of other origins, data: and blob: documents,
// srcdoc frames and windows the page tries to open. None gets an external object, and none can
// talk to the program even when it knows the channel's secret.

#include "tests/hostile/HostilePage.h"

#include "browser/ChannelScript.h"
#include "tests/browser/LoopbackServer.h"
#include "toolkit/StdCtrls.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Hostile;
using BrowserHarness::Eval;
using BrowserHarness::WaitUntil;
using TolveraUnit::Form1;

namespace {

// The intruder looks for the external object and sends a Caption write of its own with the real
// secret, then tells its parent what it saw.
QByteArray IntruderPage(const QString& token) {
    const QJsonObject request{{"op", "put"},       {"id", 0},
                              {"name", "Caption"}, {"value", QJsonObject{{"s", "p:1,2"}}},
                              {"doc", "intruder"}, {"token", token}};
    const QString text = TolveraUnit::ChannelMarker() +
                         QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
    const QByteArray literal = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>\n"
           "let answer;\n"
           "try { answer = prompt(" +
           literal +
           "[0], \"\"); } catch (e) { answer = \"threw\"; }\n"
           "const probe = [typeof window.external === \"object\" && window.external !== null &&\n"
           "               \"Caption\" in window.external, answer];\n"
           "parent.postMessage(JSON.stringify(probe), \"*\");\n"
           "</script></head><body>intruder</body></html>";
}

QString Secret() {
    return Browser().HostPage().Channel().Token();
}

// A map page that puts the intruder into a frame by `embed` (script with `intruder`, its text).
QByteArray FramingPage(const QByteArray& embed, const QString& token) {
    // "</" would end the framing page's own script element.
    const QByteArray literal = QJsonDocument(QJsonArray{QString::fromUtf8(IntruderPage(token))})
                                   .toJson(QJsonDocument::Compact)
                                   .replace("</", "<\\/");
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><script>\n"
           "window.addEventListener('message', e => { window.probe = e.data; });\n"
           "const intruder = " +
           literal + "[0];\nconst frame = document.createElement('iframe');\n" + embed +
           "\ndocument.body.appendChild(frame);\n</script></body></html>";
}

struct TFrameCase {
    const char* kind;
    QByteArray embed;
    // blob: and srcdoc documents that the page makes share the page's origin, so only the
    // secret, which page script cannot learn (below), keeps them out; they try a guessed one.
    bool knowsSecret = true;
};

TEST_F(HostilePage, NoFrameBelowTheMapPageReachesTheProgram) {
    TLoopbackServer server;
    ASSERT_TRUE(server.Listening());
    server.Serve("/frame.html", {"text/html; charset=utf-8", IntruderPage(Secret())});
    const TFrameCase cases[] = {
        {"another origin",
         "frame.src = " +
             QJsonDocument(QJsonArray{server.Url("/frame.html")}).toJson(QJsonDocument::Compact) +
             "[0];"},
        {"data: address",
         "frame.src = 'data:text/html;charset=utf-8,' + encodeURIComponent(intruder);"},
        {"blob: address",
         "frame.src = URL.createObjectURL(new Blob([intruder], {type: 'text/html'}));", false},
        {"srcdoc", "frame.srcdoc = intruder;", false},
        {"sandboxed srcdoc", "frame.sandbox = 'allow-scripts'; frame.srcdoc = intruder;"},
    };
    for (const TFrameCase& c : cases) {
        Form1->LabeledEdit1->SetText("LAT");
        Form1->LabeledEdit2->SetText("LON");
        ASSERT_TRUE(ShowMapPage(FramingPage(c.embed, c.knowsSecret ? Secret() : "guessed")))
            << c.kind;
        ASSERT_TRUE(WaitUntil([] {
            return Eval(Browser(), "typeof window.probe").toString() == "string";
        })) << c.kind;
        EXPECT_EQ(Eval(Browser(), "window.probe").toString(), "[false,null]") << c.kind;
        EXPECT_EQ(Form1->LabeledEdit1->Text(), "LAT") << c.kind;
        EXPECT_EQ(Form1->LabeledEdit2->Text(), "LON") << c.kind;
        // The map page itself keeps its object.
        EXPECT_EQ(Eval(Browser(), "window.external.Application.MainForm.ClassName").toString(),
                  "TForm1")
            << c.kind;
    }
}

TEST_F(HostilePage, ThePageOpensNoWindowAndCannotBecomeAnotherDocument) {
    const char* const addresses[] = {
        "'data:text/html,<p>x</p>'",
        "URL.createObjectURL(new Blob(['<p>x</p>'], {type: 'text/html'}))",
        "'about:blank'",
    };
    for (const char* address : addresses) {
        EXPECT_TRUE(
            Eval(Browser(), QStringLiteral("window.open(%1) === null").arg(address)).toBool())
            << address;
    }
    for (const char* address : {addresses[0], addresses[1]}) {
        Eval(Browser(), QStringLiteral("location.href = %1; true").arg(address));
        QTest::qWait(1000);
        EXPECT_EQ(Browser().HostPage().url(), QUrl::fromLocalFile(PagePath("Tolvera.html")))
            << address;
    }
    EXPECT_EQ(Eval(Browser(), "window.external.Application.MainForm.ClassName").toString(),
              "TForm1");

    // The engine moves to about:blank without asking; the map page comes straight back, a new
    // document with an external object of its own.
    Eval(Browser(), "window.held = window.external.Application; true");
    QSignalSpy restored(&Browser().HostPage(), &QWebEnginePage::loadFinished);
    Eval(Browser(), "location.href = 'about:blank'; true");
    ASSERT_TRUE(WaitUntil([&] {
        return restored.size() >= 2 &&
               Browser().HostPage().url() == QUrl::fromLocalFile(PagePath("Tolvera.html"));
    }));
    EXPECT_EQ(Eval(Browser(), "typeof window.held").toString(), "undefined");
    EXPECT_EQ(Eval(Browser(), "window.external.Application.MainForm.ClassName").toString(),
              "TForm1");
}

TEST_F(HostilePage, ThePageCannotLearnTheChannelsSecret) {
    // Hooks on the prototypes that every plain object and array inherits from.
    const QString seen = Eval(Browser(), R"((() => {
      window.seen = [];
      for (const key of ["token", "doc"]) {
        Object.defineProperty(Object.prototype, key, {
          configurable: true,
          get() { return undefined; },
          set(v) {
            window.seen.push(String(v));
            Object.defineProperty(this, key, {value: v, writable: true, enumerable: true,
                                              configurable: true});
          }
        });
      }
      Object.prototype.toJSON = function () {
        for (const key of Object.keys(this)) window.seen.push(String(this[key]));
        return this;
      };
      const form = window.external.Application.MainForm;
      form.FindComponent("Button1");
      window.external.Caption = "a:secret";
      return JSON.stringify(window.seen);
    })())")
                             .toString();
    EXPECT_FALSE(seen.contains(Browser().HostPage().Channel().Token())) << seen.toStdString();
    EXPECT_EQ(Form1->LabeledEdit7->Text(), "secret");
    Eval(Browser(), "delete Object.prototype.toJSON; true");
}

} // namespace
