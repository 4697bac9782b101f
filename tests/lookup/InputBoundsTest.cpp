// tolvera-lookup fed inputs beyond every bound a real list or reply reaches: a line without a
// line feed as long as a disk image, a quoted field that never closes, and service replies with
// megabytes in a field, for many rows. Each is refused, soon, and the tool's memory stays flat:
// measured on the child process itself (its peak resident size), in a test program of their own.

#include "tests/support/FakeHazardService.h"
#include "tests/support/GeoJsonReplies.h"
#include "tests/support/MeasuredRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using TestSupport::MeasuredRun;
using TestSupport::RunMeasured;

namespace {

constexpr std::size_t HalfAGigabyte = std::size_t(512) << 20;
// What the tool takes at most for any of these inputs, with room to spare: it is about 20 MB
// with its libraries; before the bounds, the long line alone took 2.6 GB.
constexpr long MaxKilobytes = 120 * 1024;

// A behaviour bound, not a speed figure: a refusal comes after a megabyte or two has been read,
// well within a second even on a loaded machine; before the bounds, the long line took 15 s.
constexpr double RefusedWithin = 2.0;

TEST(InputBounds, OversizedLinesAndRecordsAreRefusedAtOnceWithFlatMemory) {
    struct Case {
        const char* Name;
        std::vector<std::string> Arguments;
        std::string Prefix;
        char Pattern;
    };
    const std::string unused =
        "http://127.0.0.1:" + std::to_string(FakeHazardService::UnusedPort());
    const Case cases[] = {
        {"a 512 MiB line without a line feed", {"--csv", "-"}, "", 'x'},
        {"the same after a header", {"--csv", "-"}, "lat,lon\n35,139\n", '7'},
        {"a quoted field that never closes", {"--csv", "-"}, "lat,lon\n\"", '\n'},
        {"the remote batch, which reads the whole list first",
         {"--csv", "-", "--remote", "--service", unused},
         "lat,lon\n",
         'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const MeasuredRun run =
            RunMeasured(TOLVERA_LOOKUP_PATH, c.Arguments, c.Prefix, HalfAGigabyte, c.Pattern);
        EXPECT_EQ(run.Exit, 4) << run.Err;
        EXPECT_NE(run.Err.find("longer than 1048576 bytes"), std::string::npos) << run.Err;
        EXPECT_LT(run.Seconds, RefusedWithin);
        EXPECT_LT(run.PeakKilobytes, MaxKilobytes);
        EXPECT_LT(run.BytesFed, HalfAGigabyte / 8); // it stopped reading, rather than read it all
    }
}

// Replies of the service with a 900 KB landform name, for every row: each value is refused with
// the reason, and the run's memory does not grow with its rows (before, 400 rows with a 4 MiB
// field reached 1.79 GB).
TEST(InputBounds, HugeReplyFieldsAreRefusedAndTheRemoteBatchStaysFlat) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeHazardService service;
    const std::string huge(900 * 1024, 'x');
    const std::string body = TestSupport::MeshInfoGeoJson({{"ARV", "1.5"}, {"JNAME", huge}},
                                                          TestSupport::QuarterCellAt(35, 139));
    service.SetHandler([&](const TestSupport::RecordedRequest&) { return FakeReply::Ok(body); });
    long peaks[2] = {0, 0};
    const int rows[2] = {40, 400};
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(rows[run]);
        const QString path = dir.filePath(QStringLiteral("sites%1.csv").arg(rows[run]));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("lat,lon\n");
        for (int i = 0; i < rows[run]; ++i)
            file.write(QByteArray::number(35 + i % 10 * 0.01) + ",139.5\n");
        file.close();
        const MeasuredRun measured = RunMeasured(
            TOLVERA_LOOKUP_PATH,
            {"--csv", path.toStdString(), "--remote", "--service", service.BaseUrl(), "--versions",
             "4", "--fields", "arv,jname", "--gap", "0", "--jobs", "4", "--tries", "1", "-o",
             dir.filePath(QStringLiteral("out.csv")).toStdString()});
        EXPECT_EQ(measured.Exit, 5) << measured.Err;
        EXPECT_NE(measured.Err.find("not answered by the service: " + std::to_string(rows[run])),
                  std::string::npos)
            << measured.Err;
        peaks[run] = measured.PeakKilobytes;
        QFile out(dir.filePath(QStringLiteral("out.csv")));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray text = out.readAll();
        EXPECT_LT(text.size(), rows[run] * 400) << "a huge value was written";
        EXPECT_TRUE(text.contains(",1.5,,unanswered,\"jshis_v4_jname: the reply's text is 921600 "
                                  "bytes long, more than the 1024"))
            << text.left(600).constData();
    }
    EXPECT_LT(peaks[0], MaxKilobytes);
#if !defined(__SANITIZE_ADDRESS__)
    // Ten times the rows, the same memory (within the noise of the allocator's pools). Not in the
    // sanitizer build: AddressSanitizer maps each large block afresh and keeps the shadow pages of
    // every address it has used, about 1/8 of all that was ever allocated.
    EXPECT_LT(peaks[1], peaks[0] + 16 * 1024) << peaks[0] << " kB for 40 rows, " << peaks[1];
#endif
}

} // namespace
