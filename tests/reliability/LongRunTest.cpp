// 10,000 lookups in one process, the window's way: both service values through one TIdHTTP
// (one connection, its cookies), then the table step, against the fake service and a sparse
// table. Every tenth lookup meets failures instead (the service answers 500 and 404, the table
// is missing), so the error paths run as often as a bad day makes them. Resident memory and
// open descriptors must stay flat; the figures are printed for the README.

#include "hazard/GetJshisArv.h"
#include "hazard/TIdHTTP.h"
#include "mesh/GetMeshArv.h"
#include "mesh/MeshTable.h"
#include "rtl/SysUtils.h"
#include "tests/mesh/TestTables.h"
#include "tests/reliability/ProcessFigures.h"
#include "tests/support/FakeHazardService.h"

#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>

using TestSupport::FakeHazardService;
using TestSupport::FakeReply;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory in quarantine and counts leaks itself at exit.
constexpr bool ResidentMemoryMeansLeaks = false;
#else
constexpr bool ResidentMemoryMeansLeaks = true;
#endif

constexpr int Lookups = 10000;
constexpr int Warmup = 200;
// A leak of 1 kB per lookup would add 10 MB; the allocator's own slack stays far below this.
constexpr long AllowedGrowthKb = 4 * 1024;

struct Results {
    QString V1, V2, MeshCode, Factor;
    bool OpenError = false;
};

TEST(LongRun, TenThousandLookupsKeepMemoryAndDescriptorsFlat) {
    QLocale::setDefault(QLocale::c());
    FakeHazardService service;
    service.SetHandler(FakeHazardService::ArvByVersion("1.21", "1.35"));
    const QString base = QString::fromStdString(service.BaseUrl());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString table = dir.filePath(QStringLiteral("500Mesh.dat"));
    const QString missing = dir.filePath(QStringLiteral("missing/500Mesh.dat"));
    ASSERT_TRUE(TestTables::WriteTable(table, TolveraUnit::FullTableSize, {{533945252, 12345}}));
    TIdHTTP http(nullptr);

    auto lookup = [&](bool failing) {
        if (failing) {
            service.QueueReply(FakeReply::Status(500, "Internal Server Error"));
            service.QueueReply(FakeReply::Status(404, "Not Found"));
        }
        Results r;
        const float lat = SysUtils::StoreFloat32(SysUtils::StrToFloat(QStringLiteral("35.6895")));
        const float lon = SysUtils::StoreFloat32(SysUtils::StrToFloat(QStringLiteral("139.6917")));
        r.V1 = Hazard::GetJshisArv(http, base, 1, lat, lon);
        r.V2 = Hazard::GetJshisArv(http, base, 2, lat, lon);
        try {
            TolveraUnit::GetMeshArvCore(
                failing ? missing : table, QStringLiteral("35.6895"), QStringLiteral("139.6917"),
                [&](const QString& code) { r.MeshCode = code; },
                [&](const QString& factor) { r.Factor = factor; });
        } catch (const EFOpenError&) {
            r.OpenError = true;
        }
        return r;
    };
    auto right = [](const Results& r, bool failing) {
        if (failing)
            return r.V1.isEmpty() && r.V2.isEmpty() && r.OpenError && r.MeshCode.isEmpty() &&
                   r.Factor.isEmpty();
        return r.V1 == QLatin1String("1.21") && r.V2 == QLatin1String("1.35") && !r.OpenError &&
               r.MeshCode == QLatin1String("533945252") && r.Factor == QLatin1String("1.2345");
    };

    for (int i = 0; i < Warmup; ++i)
        ASSERT_TRUE(right(lookup(i % 10 == 9), i % 10 == 9)) << "warm-up lookup " << i;
    service.ClearRequests();

    const long rssBefore = ProcessFigures::ResidentKb();
    const int fdBefore = TestTables::OpenDescriptorCount();
    const int connectionsBefore = service.ConnectionCount();
    long rssPeak = rssBefore;
    int fdPeak = fdBefore;
    int wrong = 0;
    std::size_t requests = 0;
    for (int i = 0; i < Lookups; ++i) {
        const bool failing = i % 10 == 9;
        wrong += right(lookup(failing), failing) ? 0 : 1;
        if (i % 500 == 499) {
            rssPeak = std::max(rssPeak, ProcessFigures::ResidentKb());
            fdPeak = std::max(fdPeak, TestTables::OpenDescriptorCount());
            // The fake service keeps every request it gets; forget them, so only the program's
            // own memory is measured.
            requests += service.RequestCount();
            service.ClearRequests();
        }
    }
    const long rssAfter = ProcessFigures::ResidentKb();
    const int fdAfter = TestTables::OpenDescriptorCount();
    std::printf("[ figures  ] %d lookups, %zu requests over %d new connection(s): "
                "VmRSS %ld kB before, %ld kB peak, %ld kB after (%+ld kB); "
                "descriptors %d before, %d peak, %d after\n",
                Lookups, requests, service.ConnectionCount() - connectionsBefore, rssBefore,
                rssPeak, rssAfter, rssAfter - rssBefore, fdBefore, fdPeak, fdAfter);

    EXPECT_EQ(wrong, 0) << "lookups with a wrong result";
    EXPECT_EQ(requests, std::size_t(2 * Lookups));
    EXPECT_EQ(fdAfter, fdBefore) << "descriptors leaked";
    // The fake service's end of a connection closes a moment after the client's.
    EXPECT_LE(fdPeak, fdBefore + 2) << "descriptors piled up on the way";
    ASSERT_GT(rssBefore, 0);
    if (ResidentMemoryMeansLeaks) {
        EXPECT_LT(rssPeak - rssBefore, AllowedGrowthKb) << "resident memory grew";
    }
}

} // namespace
