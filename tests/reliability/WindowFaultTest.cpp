// The window under a misbehaving hazard service: for each fault, 取得 with the window's own
// time-outs ends with both service boxes empty, the code and the table's factor shown and no
// message, within the time the time-outs promise; and the next 取得 against a healthy service
// shows both values again. The time each 取得 took is printed for the README.

#include "hazard/TIdHTTP.h"
#include "mesh/MeshTable.h"
#include "tests/app/FormFixture.h"
#include "tests/mesh/TestTables.h"
#include "tests/support/FakeHazardService.h"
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

const std::string Good = TestSupport::MeshInfoBody("1.21");

// The longest 取得 may keep the window under a service fault: two requests of at most 10 s each
// (the window's own limit), and a margin for the table step and a loaded machine, but not for a
// third request or a hang. Fixed here, not read from the setting under test, so that a longer
// limit fails.
constexpr double LongestClickSeconds = 2 * 10.0 + 5;

struct Fault {
    const char* name;
    FakeReply reply;
    enum class Where { Service, TlsToPlainPort, RefusedPort } where = Where::Service;
};

void PrintTo(const Fault& fault, std::ostream* os) {
    *os << fault.name;
}

class WindowFaults : public testing::TestWithParam<Fault> {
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
    const Fault& fault = GetParam();
    switch (fault.where) {
    case Fault::Where::Service:
        service.SetDefaultReply(fault.reply);
        break;
    case Fault::Where::TlsToPlainPort:
        service.SetDefaultReply(FakeReply::Ok(Good));
        settings.SetServiceBaseUrl(QStringLiteral("https://127.0.0.1:%1").arg(service.Port()));
        break;
    case Fault::Where::RefusedPort:
        settings.SetServiceBaseUrl(
            QStringLiteral("http://127.0.0.1:%1").arg(FakeHazardService::UnusedPort()));
        break;
    }

    const auto took = Click();
    std::printf("[ figures  ] %s: 取得 took %.2f s\n", fault.name, took.count());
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

INSTANTIATE_TEST_SUITE_P(
    Faults, WindowFaults,
    testing::Values(
        Fault{"reset_mid_body", FakeReply::ResetMidBody(Good, 200)},
        Fault{"closed_mid_body", FakeReply::CloseMidBody(Good, 200)},
        Fault{"no_reply", FakeReply::NoReply()},
        Fault{"body_that_never_ends", FakeReply::EndlessBody(50ms)},
        Fault{"one_byte_a_second", FakeReply::Trickle(Good, 1000ms)},
        Fault{"reply_after_the_time_out", FakeReply::Ok(Good).WithDelay(15s)},
        Fault{"body_of_100_mb", FakeReply::HugeBody(100ull * 1000 * 1000)},
        Fault{"body_of_100_mb_without_length", FakeReply::HugeBody(100ull * 1000 * 1000, false)},
        Fault{"broken_chunked_encoding", FakeReply::BrokenChunked()},
        Fault{"invalid_status_line", FakeReply::InvalidStatusLine()},
        Fault{"server_error", FakeReply::Status(500, "Internal Server Error", Good)},
        Fault{"moved_301_to_another_host", FakeReply::Redirect(301, "http://other.invalid/")},
        Fault{"found_302_to_another_host", FakeReply::Redirect(302, "https://example.org/")},
        Fault{"temporary_307_to_another_host",
              FakeReply::Redirect(307, "http://127.0.0.2:1/map/api/sstrct/V1/meshinfo.gml")},
        Fault{"tls_to_a_plain_port", FakeReply::Ok(Good), Fault::Where::TlsToPlainPort},
        Fault{"connection_refused", FakeReply::Ok(Good), Fault::Where::RefusedPort}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
