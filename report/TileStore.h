#pragma once
// Map tiles for the report's maps, kept in the user's cache folder between runs
// (~/.cache/Tolvera/Tolvera/tiles/; $XDG_CACHE_HOME when set), one file a tile named by a hash
// of its address, so that a report made again asks nothing.
//
// Fetch asks the tile server for the tiles the cache lacks, politely: one host (the addresses
// all come from the one tile setting), a few requests at a time, each with time-outs, and it
// stops asking for the rest of the run at the server's first refusal (401, 403, 429) or at its
// third failure (an error status, a broken connection, a time-out, a reply that is no image).
// A tile the server says is not there (404, 410: the sea, beyond the map) is kept as an empty
// tile, drawn blank. Offline, nothing is asked: what the cache lacks is missing.

#include <QByteArray>
#include <QString>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Hazard {
class HttpClient;
}

namespace Report {

// The folder of the tile cache for this user.
QString DefaultTileCacheFolder();

struct TTileSettings {
    QString CacheFolder;
    bool Offline = false;
    int Parallel = 4; // requests at once
    int FailuresAllowed = 3;
    std::string UserAgent = "Tolvera";
};

enum class TileState {
    Image,   // in the cache, an image
    Empty,   // the server has no tile there
    Missing, // not in the cache, and not asked (offline, or the server stopped being asked)
    Failed,  // asked and not had
};

struct TTile {
    TileState State = TileState::Missing;
    QByteArray Bytes; // the image file (Image only)
    QString Reason;   // Failed and Missing: why, in Japanese
};

class TTileStore {
public:
    explicit TTileStore(TTileSettings settings);

    // Makes sure every address is either in the cache or known to have failed: asks the server
    // (unless offline, or stopped earlier in the run) for those the cache lacks.
    void Fetch(const std::vector<std::string>& urls);
    // A tile after Fetch (or without it: the cache alone).
    TTile Tile(const std::string& url) const;

    // Requests made so far in the run.
    std::size_t Requests() const { return FRequests; }
    // Why the run stopped asking the server; empty while it asks.
    QString StopReason() const;

private:
    QString PathOf(const std::string& url) const;
    void Ask(Hazard::HttpClient& client, const std::string& url);
    void Failure(const QString& reason, bool refusal);

    TTileSettings FSettings;
    mutable std::mutex FLock;
    std::map<std::string, QString> FFailed; // address -> why
    QString FStopReason;
    int FFailures = 0;
    std::atomic<std::size_t> FRequests{0};
};

} // namespace Report
