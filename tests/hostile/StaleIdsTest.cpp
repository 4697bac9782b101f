// A client that knows the channel's secret and keeps object ids from one document into the next:
// after the reload those ids reach nothing, and requests that use them change nothing.

#include "tests/hostile/HostilePage.h"

#include "toolkit/StdCtrls.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Hostile;
using BrowserHarness::Eval;
using TolveraUnit::Form1;

namespace {

// Sends one request as the injected script would, and yields the parsed reply (empty when the
// channel refused it).
std::optional<QJsonObject> Send(QJsonObject request) {
    request.insert("token", Browser().HostPage().Channel().Token());
    const std::optional<QString> reply = Browser().HostPage().Channel().Handle(
        QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    if (!reply)
        return std::nullopt;
    return QJsonDocument::fromJson(reply->toUtf8()).object();
}

int ObjectId(const std::optional<QJsonObject>& reply) {
    return reply ? reply->value("value").toObject().value("o").toInt(-1) : -1;
}

TEST_F(HostilePage, IdsKeptAcrossAReloadAreRefusedWithoutEffect) {
    const TCounts fresh = Measure();
    // A document of the client's own, as a second window of the page would have.
    const QJsonObject doc{{"doc", "kept-window"}};
    auto get = [&](int id, const char* name) {
        QJsonObject request = doc;
        request.insert("op", "get");
        request.insert("id", id);
        request.insert("name", name);
        return Send(request);
    };
    const int application = ObjectId(get(0, "Application"));
    const int form = ObjectId(get(application, "MainForm"));
    const int edit = ObjectId(get(form, "LabeledEdit1"));
    ASSERT_GT(edit, 0);
    ASSERT_EQ(get(edit, "Name").value_or(QJsonObject()).value("value").toObject().value("s"),
              "LabeledEdit1");

    QSignalSpy finished(&Browser().HostPage(), &QWebEnginePage::loadFinished);
    Browser().Navigate(PagePath("Tolvera.html"));
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_EQ(Eval(Browser(), "window.external.Caption").toString(),
              QStringLiteral("地盤増幅率の検索"));

    Form1->LabeledEdit1->SetText("LAT");
    const QJsonObject put{{"op", "put"},
                          {"id", edit},
                          {"name", "Text"},
                          {"value", QJsonObject{{"s", "stale"}}},
                          {"doc", "kept-window"}};
    EXPECT_FALSE(Send(put)) << "the old document is closed for good";
    EXPECT_FALSE(get(0, "Caption"));
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "LAT");
    // The page's own document still talks, and holds only its external object.
    EXPECT_EQ(Eval(Browser(), "(() => window.external.Application.MainForm.LabeledEdit1.Text)()")
                  .toString(),
              "LAT");
    const TCounts after = CollectUntil(fresh);
    Report("ids kept across a reload", fresh, after);
    EXPECT_EQ(after.Held, fresh.Held);
    EXPECT_EQ(after.Live, fresh.Live);
}

TEST_F(HostilePage, IdsThatANewDocumentNeverReceivedReachNothing) {
    QJsonObject doc{{"doc", "first"}};
    QJsonObject request = doc;
    request.insert("op", "get");
    request.insert("id", 0);
    request.insert("name", "Application");
    const int application = ObjectId(Send(request));
    ASSERT_GT(application, 0);

    // A later document starts with only its external object: the earlier id is not its own.
    Form1->LabeledEdit1->SetText("LAT");
    const QJsonObject put{{"op", "put"},
                          {"id", application},
                          {"name", "Caption"},
                          {"value", QJsonObject{{"s", "p:1,2"}}},
                          {"doc", "second"}};
    const std::optional<QJsonObject> reply = Send(put);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value("error").toString(), "The object is no longer available");
    EXPECT_EQ(Form1->LabeledEdit1->Text(), "LAT");
    EXPECT_EQ(Browser().HostPage().Channel().HeldObjectCount(), 1);
}

} // namespace
