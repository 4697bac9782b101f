// The window under a misbehaving hazard service: for each fault, 取得 with the window's own
// time-outs ends with both service boxes empty, the code and the table's factor shown and no
// message, within the time the time-outs promise; and the next 取得 against a healthy service
// shows both values again. The time each 取得 took is printed for the README.

#include "hazard/ReplyText.h"
#include "hazard/TIdHTTP.h"
#include "mesh/MeshTable.h"
#include "tests/app/FormFixture.h"
#include "tests/mesh/TestTables.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/ServiceFaults.h"
#include "tests/support/TempSettings.h"

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using TolveraUnit::TForm1;

namespace {

// The longest 取得 may keep the window under a service fault: two requests of at most 10 s each
// (the window's own limit), and a margin for the table step and a loaded machine, but not for a
// third request or a hang. Fixed here, not read from the setting under test, so that a longer
// limit fails.
constexpr double LongestClickSeconds = 2 * 10.0 + 5;

using TestSupport::ServiceFault;

class WindowFaults : public testing::TestWithParam<ServiceFault> {
protected:
    void SetUp() override {
        form = &TestForm::Start();
        TestForm::Reset();
        ASSERT_TRUE(dir.isValid());
        Application->SetExeNameForTesting(dir.filePath(QStringLiteral("Tolvera")));
        ASSERT_TRUE(TestTables::WriteTable(dir.filePath(QStringLiteral("500Mesh.dat")),
                                           TolveraUnit::FullTableSize, {{533945252, 12345}}));
        form->LabeledEdit1->SetText(QStringLiteral("35.6895"));
        form->LabeledEdit2->SetText(QStringLiteral("139.6917"));
    }

    // 取得, and how long it kept the window.
    std::chrono::duration<double> Click() {
        const auto start = std::chrono::steady_clock::now();
        form->Button1->Click();
        return std::chrono::steady_clock::now() - start;
    }

    TForm1* form = nullptr;
    QTemporaryDir dir;
    FakeHazardService service;
    TestSupport::TempSettings settings{service.BaseUrl()};
};

TEST_P(WindowFaults, EndsInTheEmptyBoxInTimeAndTheWindowStaysUsable) {
    const ServiceFault& fault = GetParam();
    service.SetDefaultReply(fault.Reply);
    settings.SetServiceBaseUrl(QString::fromStdString(fault.BaseUrl(service)));

    const auto took = Click();
    std::printf("[ figures  ] %s: 取得 took %.2f s\n", fault.Name, took.count());
    EXPECT_EQ(form->LabeledEdit4->Text(), QString()) << "j-SHIS V1:";
    EXPECT_EQ(form->LabeledEdit3->Text(), QString()) << "j-SHIS V2:";
    EXPECT_EQ(form->LabeledEdit5->Text(), QStringLiteral("533945252"));
    EXPECT_EQ(form->LabeledEdit6->Text(), QStringLiteral("1.2345"));
    EXPECT_TRUE(TestForm::Boxes().isEmpty()) << "a message for a service fault";
    EXPECT_LT(took.count(), LongestClickSeconds)
        << "取得 kept the window longer than the time-outs allow";

    // Healthy again: the very next 取得 shows both values.
    service.SetDefaultReply(FakeReply::Status(404, "Not Found"));
    service.SetHandler(FakeHazardService::ArvByVersion("1.21", "1.35"));
    settings.SetServiceBaseUrl(QString::fromStdString(service.BaseUrl()));
    Click();
    EXPECT_EQ(form->LabeledEdit4->Text(), QStringLiteral("1.21"));
    EXPECT_EQ(form->LabeledEdit3->Text(), QStringLiteral("1.35"));
    EXPECT_EQ(form->LabeledEdit6->Text(), QStringLiteral("1.2345"));
    EXPECT_TRUE(TestForm::Boxes().isEmpty());
}

TEST(WindowLimits, FiveSecondsToConnectAndTenPerRequest) {
    TForm1& form = TestForm::Start();
    EXPECT_EQ(form.IdHTTP1->ConnectTimeout(), 5000);
    EXPECT_EQ(form.IdHTTP1->ReadTimeout(), 10000);
}

// Replies the service could never mean: a factor of megabytes, which 取得 treats as any reply
// without a factor, and is over within a second (a bound far above the milliseconds it takes and
// far below the half minute that showing such a text in a box once took); a factor that would
// show backwards, shown in its reading order.
TEST_F(WindowFaults, AFactorOfMegabytesIsAnEmptyBoxAndOneThatTurnsAroundIsShownStraight) {
    struct Case {
        const char* name;
        std::string arv;
        const char* shown;
    } cases[] = {
        {"15 MiB of digits", "1." + std::string(15 * 1024 * 1024, '2'), ""},
        {"15 MiB of lines", std::string(15 * 1024 * 1024, '\n'), ""},
        {"as long as a factor may be", "1." + std::string(Hazard::MaxArvLength - 2, '5'), nullptr},
        {"a factor that turns itself around", "\u202e1.23", "1.23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.SetDefaultReply(FakeReply::Ok(TestSupport::MeshInfoBody(c.arv)));
        const auto took = Click();
        std::printf("[ figures  ] %s: 取得 took %.2f s\n", c.name, took.count());
        // Compared whole, printed short.
        const QString shown =
            c.shown ? QString::fromLatin1(c.shown) : QString::fromStdString(c.arv);
        EXPECT_TRUE(form->LabeledEdit4->Text() == shown)
            << "j-SHIS V1: " << form->LabeledEdit4->Text().left(20).toStdString();
        EXPECT_TRUE(form->LabeledEdit3->Text() == shown)
            << "j-SHIS V2: " << form->LabeledEdit3->Text().left(20).toStdString();
        EXPECT_EQ(form->LabeledEdit5->Text(), QStringLiteral("533945252"));
        EXPECT_EQ(form->LabeledEdit6->Text(), QStringLiteral("1.2345"));
        EXPECT_TRUE(TestForm::Boxes().isEmpty());
        EXPECT_LT(took.count(), 1.0);
    }
}

// Past the window's 10 s per request.
INSTANTIATE_TEST_SUITE_P(Faults, WindowFaults, testing::ValuesIn(TestSupport::ServiceFaults(15s)),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
