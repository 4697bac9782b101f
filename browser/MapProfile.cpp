#include "browser/MapProfile.h"

#include "browser/ProgramScheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QStandardPaths>
#include <QWebEngineProfile>
#include <memory>

namespace TolveraUnit {

namespace {

// Holds the cache folder's lock for as long as the profile lives.
class TCacheLock : public QObject {
public:
    TCacheLock(std::unique_ptr<QLockFile> lock, QObject* parent)
        : QObject(parent), FLock(std::move(lock)) {}

private:
    std::unique_ptr<QLockFile> FLock;
};

struct TMapProfile {
    QWebEngineProfile* Profile = nullptr;
    TProgramSchemeHandler* Handler = nullptr;
};

QWebEngineProfile* MakeProfile(QObject* owner) {
    const QString folder = MapCacheFolder();
    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral("/lock"));
    // Held as long as the program runs, so never stale by age; a crashed holder is noticed.
    lock->setStaleLockTime(0);
    if (!QDir().mkpath(folder) || !lock->tryLock(0)) {
        // Another program uses the folder (or it cannot be made): a cache in memory only.
        auto* profile = new QWebEngineProfile(owner);
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        return profile;
    }
    auto* profile = new QWebEngineProfile(QStringLiteral("Tolvera"), owner);
    profile->setPersistentStoragePath(folder + QStringLiteral("/storage"));
    profile->setCachePath(folder + QStringLiteral("/cache"));
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    profile->setHttpCacheMaximumSize(static_cast<int>(MapCacheBytes));
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    new TCacheLock(std::move(lock), profile);
    return profile;
}

TMapProfile& Instance() {
    // Owned by the application object: it goes after every page of the program.
    static TMapProfile instance = [] {
        TMapProfile made;
        made.Profile = MakeProfile(QCoreApplication::instance());
        if (ProgramSchemeRegistered()) {
            const TProgramSchemeAnswersFactory& makeAnswers = ProgramSchemeAnswersFactory();
            made.Handler =
                new TProgramSchemeHandler(makeAnswers ? makeAnswers() : nullptr, made.Profile);
            made.Profile->installUrlSchemeHandler(ProgramSchemeName, made.Handler);
        }
        return made;
    }();
    return instance;
}

} // namespace

QString MapCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/map");
}

QWebEngineProfile* MapProfile() {
    return Instance().Profile;
}

TProgramSchemeHandler* ProgramSchemeHandler() {
    return Instance().Handler;
}

} // namespace TolveraUnit
