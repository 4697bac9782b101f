/*
 * Serves map tiles from a disk cache and fills it from the tile server. Fetch picks the addresses
 * that Tile reports as missing and shares them among workers, each calling Ask with its own
 * client. Ask leaves either a file in the cache or a reason in FFailed, and Failure decides when
 * the run stops asking. FLock guards the failures and the stop reason, which the workers share,
 * while the tiles themselves pass through files.
 */
#include "report/TileStore.h"

#include "hazard/HttpClient.h"
#include "rtl/SideBySide.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

namespace Report {

namespace {

// A tile is a small image: a bigger reply is no tile (and is not read into memory).
constexpr std::size_t LargestTile = 2u * 1024u * 1024u;

// Checks format and dimensions without decoding the pixels, and turns away images over 4096 pixels
// a side.
bool IsImage(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.size().isValid() && reader.size().width() <= 4096 &&
           reader.size().height() <= 4096;
}

// Status 0 stands for a request that got no HTTP status. Otherwise the text after "status " is
// kept: "status 403" becomes "HTTP 403".
QString HttpReason(const Hazard::EHttpError& error) {
    if (error.Status() != 0)
        return QStringLiteral("HTTP %1").arg(error.Message().section(QStringLiteral("status "), 1));
    return error.TimedOut() ? QStringLiteral("時間切れ") : error.Message();
}

} // namespace

QString DefaultTileCacheFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/Tolvera/Tolvera/tiles");
}

TTileStore::TTileStore(TTileSettings settings) : FSettings(std::move(settings)) {}

// The hash makes a valid file name of any address. Its first two digits name a subfolder, so a
// hash starting 3fa9 lies in 3f and no single folder holds every tile.
QString TTileStore::PathOf(const std::string& url) const {
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(url), QCryptographicHash::Sha256)
            .toHex());
    return FSettings.CacheFolder + QLatin1Char('/') + hash.left(2) + QLatin1Char('/') + hash;
}

// The cache is looked at before the failures, so a tile on disk is served even after the server
// stopped being asked.
TTile TTileStore::Tile(const std::string& url) const {
    TTile tile;
    QFile file(PathOf(url));
    if (file.open(QIODevice::ReadOnly)) {
        // One byte over the limit is enough to tell that a file is too large, without reading the
        // rest.
        tile.Bytes = file.read(LargestTile + 1);
        // A file of no bytes is the mark Ask leaves for a tile the server does not have.
        if (tile.Bytes.isEmpty()) {
            tile.State = TileState::Empty;
            return tile;
        }
        if (tile.Bytes.size() <= static_cast<qsizetype>(LargestTile) && IsImage(tile.Bytes)) {
            tile.State = TileState::Image;
            return tile;
        }
        // An unusable file counts as not cached, so Fetch asks for it again and the new reply
        // replaces it.
        tile.Bytes.clear();
    }
    const std::lock_guard lock(FLock);
    if (const auto failed = FFailed.find(url); failed != FFailed.end()) {
        tile.State = TileState::Failed;
        tile.Reason = failed->second;
    } else if (FSettings.Offline) {
        tile.Reason = QStringLiteral("オフライン");
    } else {
        tile.Reason = FStopReason.isEmpty() ? QStringLiteral("未取得") : FStopReason;
    }
    return tile;
}

QString TTileStore::StopReason() const {
    const std::lock_guard lock(FLock);
    return FStopReason;
}

// The first stop reason stays. A refusal stops the run at once; other failures add up, and with
// FailuresAllowed at 3 the third one does.
void TTileStore::Failure(const QString& reason, bool refusal) {
    const std::lock_guard lock(FLock);
    if (FStopReason.isEmpty() && (refusal || ++FFailures >= FSettings.FailuresAllowed))
        FStopReason = refusal ? QStringLiteral("タイルサーバーが拒否しました（%1）").arg(reason)
                              : QStringLiteral("タイルサーバーが応答しません（%1）").arg(reason);
}

void TTileStore::Ask(Hazard::HttpClient& client, const std::string& url) {
    QByteArray body;
    QString reason;
    bool refusal = false;
    bool empty = false;
    try {
        ++FRequests;
        body = QByteArray::fromStdString(client.Get(url));
        if (!IsImage(body))
            reason = QStringLiteral("応答が画像ではありません");
    } catch (const Hazard::EHttpError& error) {
        const long status = error.Status();
        empty = status == 404 || status == 410;
        refusal = status == 401 || status == 403 || status == 429;
        reason = HttpReason(error);
    }
    // Clearing the reason takes a 404 or 410 past the failure branch, so an empty file is written
    // and nothing counts against the server.
    if (empty) {
        body.clear();
        reason.clear();
    }
    if (!reason.isEmpty()) {
        {
            // The lock ends with this block because Failure takes it again, and std::mutex cannot
            // be locked twice by one thread.
            const std::lock_guard lock(FLock);
            FFailed[url] = reason;
        }
        Failure(reason, refusal);
        return;
    }
    // Written whole or not at all: a run stopped midway leaves no broken tile.
    const QString path = PathOf(url);
    QDir().mkpath(path.section(QLatin1Char('/'), 0, -2));
    QSaveFile file(path);
    // A failed write marks this tile only. Failure is not called, since the server did answer.
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit()) {
        const std::lock_guard lock(FLock);
        FFailed[url] = QStringLiteral("キャッシュに書けません（%1）").arg(file.errorString());
    }
}

void TTileStore::Fetch(const std::vector<std::string>& urls) {
    if (FSettings.Offline)
        return;
    std::vector<std::string> wanted;
    // Tiles that failed earlier in the run are in state Failed, not Missing, and are not asked
    // again.
    for (const std::string& url : urls)
        if (Tile(url).State == TileState::Missing)
            wanted.push_back(url);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        // A client a worker: its connection is kept for the worker's next tiles.
        Hazard::HttpClient client;
        client.Settings().accept = "image/png, image/jpeg, image/*;q=0.8";
        client.Settings().userAgent = FSettings.UserAgent;
        client.Settings().allowCookies = false;
        client.Settings().connectTimeout = std::chrono::milliseconds(5000);
        client.Settings().totalTimeout = std::chrono::milliseconds(15000);
        client.Settings().maxBodyBytes = LargestTile;
        // The stop is checked before each request, so requests already under way still finish.
        for (std::size_t i = next++; i < wanted.size(); i = next++) {
            if (!StopReason().isEmpty())
                return;
            Ask(client, wanted[i]);
        }
    };
    // Two wanted tiles with Parallel at 4 start two workers; none wanted still starts one, which
    // ends at once.
    SideBySide::RunWorkers(
        static_cast<std::size_t>(
            std::max(1, std::min<int>(FSettings.Parallel, static_cast<int>(wanted.size())))),
        work);
}

} // namespace Report
