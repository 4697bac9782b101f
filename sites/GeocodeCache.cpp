/*
 * Keeps address search answers in a hash in memory and in a file of JSON lines. The constructor
 * fills the hash from the lines it can read, and Find looks only there. Store updates the hash
 * first and then appends one line, opening the file when it is not open yet.
 */
#include "sites/GeocodeCache.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace Sites {

namespace {

// The separator keeps different pairs apart: without it, "ab" with "c" and "a" with "bc" would
// share one key.
QString Key(const QString& searchUrl, const QString& query) {
    return searchUrl + QChar(0x1F) + query;
}

bool ReadLine(const QByteArray& line, QString& key, std::vector<AddressHit>& hits) {
    QJsonParseError error{};
    // JSON that is not an object becomes an empty object here and is turned away below for want of
    // its url and q.
    const QJsonObject entry = QJsonDocument::fromJson(line, &error).object();
    if (error.error != QJsonParseError::NoError)
        return false;
    const QJsonValue url = entry.value(QLatin1String("url"));
    const QJsonValue query = entry.value(QLatin1String("q"));
    if (!url.isString() || !query.isString())
        return false;
    key = Key(url.toString(), query.toString());
    // Missing hits read as an answer with none, but one malformed hit rejects the whole line. Hits
    // gathered before it are left in the vector, so the caller must use it only on true.
    for (const QJsonValue& value : entry.value(QLatin1String("hits")).toArray()) {
        const QJsonArray hit = value.toArray();
        if (hit.size() != 3 || !hit[0].isDouble() || !hit[1].isDouble() || !hit[2].isString())
            return false;
        hits.push_back({hit[0].toDouble(), hit[1].toDouble(), hit[2].toString()});
    }
    return true;
}

bool WriteAll(int file, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // A write may take only part of the bytes, so the loop goes on from where it stopped. An
    // interrupted call is repeated; any other error, or no progress, ends it with false.
    while (left > 0) {
        const ssize_t written = ::write(file, data, static_cast<std::size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

std::string DefaultGeocodeCachePath() {
    return (QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
            QStringLiteral("/Tolvera/Tolvera/address-search.jsonl"))
        .toStdString();
}

GeocodeCache::GeocodeCache(std::string path) : FPath(std::move(path)) {
    QFile file(QString::fromStdString(FPath));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = file.readAll();
    for (const QByteArray& line : text.split('\n')) {
        QString key;
        std::vector<AddressHit> hits;
        if (!line.isEmpty() && ReadLine(line, key, hits))
            FAnswers.insert(key, std::move(hits));
    }
}

GeocodeCache::~GeocodeCache() {
    if (FFile >= 0)
        ::close(FFile);
}

// The pointer leads into the hash, so it must not be kept across a Store, which may move or
// replace the entry.
const std::vector<AddressHit>* GeocodeCache::Find(const QString& searchUrl,
                                                  const QString& query) const {
    const auto found = FAnswers.constFind(Key(searchUrl, query));
    return found == FAnswers.constEnd() ? nullptr : &found.value();
}

bool GeocodeCache::Store(const QString& searchUrl, const QString& query,
                         const std::vector<AddressHit>& hits) {
    FAnswers.insert(Key(searchUrl, query), hits);
    if (FFile < 0) {
        const QString path = QString::fromStdString(FPath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Read access is needed to look at the last byte below, and O_APPEND puts each write at
        // the file's end. When opening fails, FFile stays negative and the next Store tries again.
        FFile = ::open(FPath.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (FFile < 0)
            return false;
        // A line cut short by a run that was killed ends here, so that it spoils no other.
        char last = '\n';
        const off_t size = ::lseek(FFile, 0, SEEK_END);
        if (size > 0 && ::pread(FFile, &last, 1, size - 1) == 1 && last != '\n' &&
            !WriteAll(FFile, QByteArray("\n")))
            return false;
    }
    // An answer without hits is written too, as an empty list, so that a search that found nothing
    // is also remembered.
    QJsonArray list;
    for (const AddressHit& hit : hits)
        list.append(QJsonArray{hit.Latitude, hit.Longitude, hit.Title});
    const QJsonObject entry{{QStringLiteral("url"), searchUrl},
                            {QStringLiteral("q"), query},
                            {QStringLiteral("hits"), list}};
    // One write per line: a line is whole or, when the run is killed mid-write, skipped later.
    return WriteAll(FFile, QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

} // namespace Sites
