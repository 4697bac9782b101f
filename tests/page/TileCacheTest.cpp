// Tiles seen before show without a network: the map page's profile keeps its HTTP cache on disk,
// in the user's cache folder, from one run of the program to the next. Each run is a child
// process of this test (the same program, started with --show-map), so that nothing but the disk
// carries the tiles from the first run to the second.

#include "browser/MapProfile.h"
#include "tests/browser/BrowserHarness.h"
#include "tests/support/FakeHazardService.h"
#include "tests/support/TempSettings.h"
#include "toolkit/Forms.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

using namespace BrowserHarness;

namespace {

// A run of the program: the default page in a browser control, until every tile has loaded or
// failed. Prints "tiles <loaded> <failed> memory <0|1> size <bytes>".
int ShowMap() {
    TApplication application;
    TForm* form = nullptr;
    Application->CreateForm(form);
    form->SetClientSize(390, 383);
    auto* browser = new TolveraUnit::TWebBrowser(form);
    browser->SetBounds(0, 0, 390, 383);
    browser->SetAlign(TAlign::alClient);
    browser->SetParent(form);
    form->Show();
    if (!Load(*browser, QStringLiteral(TOLVERA_PAGE_DIR "/Tolvera.html")))
        return 2;
    const QString count = QStringLiteral(R"((() => {
        const tiles = [...document.querySelectorAll("img.leaflet-tile")];
        if (tiles.length === 0 || tiles.some(t => !t.complete)) return "";
        return tiles.filter(t => t.naturalWidth > 0).length + " " +
               tiles.filter(t => t.naturalWidth === 0).length;
    })())");
    if (!WaitUntil([&] { return !Eval(*browser, count).toString().isEmpty(); }))
        return 3;
    QWebEngineProfile* profile = TolveraUnit::MapProfile();
    printf("tiles %s memory %d size %d\n", qPrintable(Eval(*browser, count).toString()),
           profile->httpCacheType() == QWebEngineProfile::MemoryHttpCache ? 1 : 0,
           profile->httpCacheMaximumSize());
    return 0;
}

struct TRun {
    int Loaded = -1, Failed = -1, Memory = -1;
    qint64 Size = -1;
};

TRun RunProgram(const QString& cacheHome) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheHome);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-map")});
    TRun run;
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        ADD_FAILURE() << "the run ended with " << child.exitCode();
        return run;
    }
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QStringList words = out.trimmed().split(QLatin1Char(' '));
    if (words.size() != 7 || words[0] != QLatin1String("tiles")) {
        ADD_FAILURE() << "the run said " << out.toStdString();
        return run;
    }
    run.Loaded = words[1].toInt();
    run.Failed = words[2].toInt();
    run.Memory = words[4].toInt();
    run.Size = words[6].toLongLong();
    return run;
}

std::string TilePng() {
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor(0xe8, 0xe4, 0xd8));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    tile.save(&png, "PNG");
    return png.data().toStdString();
}

TEST(TileCache, TilesSeenBeforeShowWithoutANetwork) {
    QTemporaryDir cacheHome;
    auto service = std::make_unique<TestSupport::FakeHazardService>();
    TestSupport::FakeReply tile;
    tile.body = TilePng();
    tile.headers = {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=86400"}};
    service->SetDefaultReply(tile);
    TestSupport::TempSettings settings(service->BaseUrl());
    settings.SetValue(QStringLiteral("map/tileUrl"),
                      QString::fromStdString(service->BaseUrl()) + "/xyz/std/{z}/{x}/{y}.png");

    const TRun online = RunProgram(cacheHome.path());
    EXPECT_GT(online.Loaded, 0);
    EXPECT_EQ(online.Failed, 0);
    EXPECT_EQ(online.Memory, 0);
    EXPECT_EQ(online.Size, 200 * 1024 * 1024);
    const std::size_t asked = service->RequestCount();
    EXPECT_GE(asked, std::size_t(online.Loaded));

    // The network is gone: nothing listens at the tiles' address any more.
    service.reset();
    const TRun offline = RunProgram(cacheHome.path());
    EXPECT_EQ(offline.Loaded, online.Loaded);
    EXPECT_EQ(offline.Failed, 0);

    // While another program holds the cache folder, a second one keeps its cache in memory and
    // so has nothing of the first run's.
    QLockFile held(cacheHome.path() + QStringLiteral("/Tolvera/Tolvera/map/lock"));
    ASSERT_TRUE(held.tryLock(0));
    const TRun beside = RunProgram(cacheHome.path());
    EXPECT_EQ(beside.Memory, 1);
    EXPECT_EQ(beside.Loaded, 0);
    EXPECT_GT(beside.Failed, 0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApplication(argc, argv);
    // As the program names itself: the cache folder is <cache home>/Tolvera/Tolvera.
    QCoreApplication::setOrganizationName(QStringLiteral("Tolvera"));
    QCoreApplication::setApplicationName(QStringLiteral("Tolvera"));
    if (argc > 1 && QByteArray(argv[1]) == "--show-map")
        return ShowMap();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
