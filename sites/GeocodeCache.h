#pragma once
// The address search's answers kept between runs, in the user's cache folder
// (~/.cache/Tolvera/Tolvera/address-search.jsonl; $XDG_CACHE_HOME when set): an address asked
// once is never asked again, in this run or a later one, and a run that was interrupted goes on
// where it stopped.
//
// One line per answer, appended as it comes: {"url": the search address, "q": the text asked,
// "hits": [[latitude, longitude, title], ...]}. Only whole answers are kept (a failure is asked
// again next time); a line that cannot be read (a run killed mid-line, another program's text) is
// skipped, and the later of two lines for one question stands.

#include "sites/AddressSearchReply.h"

#include <QHash>
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

namespace Sites {

// Where the cache lives for this user.
std::string DefaultGeocodeCachePath();

class GeocodeCache {
public:
    // Reads the cache at `path`; a missing file is an empty cache.
    explicit GeocodeCache(std::string path);
    ~GeocodeCache();
    GeocodeCache(const GeocodeCache&) = delete;
    GeocodeCache& operator=(const GeocodeCache&) = delete;

    // The answer kept for this question, or null.
    const std::vector<AddressHit>* Find(const QString& searchUrl, const QString& query) const;

    // Keeps the answer, and appends it to the file (its folder made when missing). False when it
    // could not be written: the answer is kept for this run all the same.
    bool Store(const QString& searchUrl, const QString& query, const std::vector<AddressHit>& hits);

    std::size_t Size() const { return static_cast<std::size_t>(FAnswers.size()); }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
    QHash<QString, std::vector<AddressHit>> FAnswers;
    int FFile = -1; // opened for appending at the first Store
};

} // namespace Sites
