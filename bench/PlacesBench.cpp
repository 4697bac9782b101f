/*
 * Times two in-process conversions and formats each as one line of text for a summary. Both
 * functions prepare their input before the clock starts, pass the work as a lambda to a shared
 * timing helper, and keep the fastest run. The lambdas write results into locals captured by
 * reference, so the counts in the text come from the last run made, not from the fastest.
 */
#include "bench/PlacesBench.h"

#include "sites/AddressText.h"
#include "sites/GeocodeCache.h"
#include "sites/Geocoder.h"
#include "sites/PlaneCoordinates.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace Bench {

namespace {

// The best of `runs` timings of `work`, in seconds.
template <class Work> double Best(int runs, Work&& work) {
    // Negative means no run has finished yet, so the first timing is taken as it is; with `runs`
    // at 0 the caller gets -1.
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        best = best < 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

} // namespace

QString PlaneConversionFigure() {
    constexpr std::size_t Count = 1000000;
    std::mt19937 random(6677);
    std::uniform_real_distribution<double> north(-150000, 200000), east(-90000, 110000);
    std::vector<double> x(Count), y(Count), lat(Count), lon(Count);
    for (std::size_t i = 0; i < Count; ++i) {
        x[i] = north(random);
        y[i] = east(random);
    }
    // A plain bool array, because std::vector<bool> packs its bits and has no bool pointer to hand
    // to Convert.
    const auto ok = std::make_unique<bool[]>(Count);
    const Sites::PlaneConverter zone(9);
    if (!zone.Error().isEmpty())
        return QStringLiteral("n/a (%1)").arg(zone.Error());
    const double batch =
        Best(3, [&] { zone.Convert(x.data(), y.data(), Count, lat.data(), lon.data(), ok.get()); });
    const double single = Best(1, [&] {
        for (std::size_t i = 0; i < Count; ++i)
            ok[i] = zone.Convert(x[i], y[i], lat[i], lon[i]);
    });
    // The one-by-one pass ran last and overwrote `ok`, so this counts its successes, not the
    // batch's.
    const std::size_t converted =
        static_cast<std::size_t>(std::count(ok.get(), ok.get() + Count, true));
    return QStringLiteral("%1 s (best of 3; one call per coordinate %2 s, %3x; %4 of %5 in range)")
        .arg(batch, 0, 'f', 3)
        .arg(single, 0, 'f', 3)
        .arg(single / batch, 0, 'f', 1)
        .arg(converted)
        .arg(Count);
}

QString CachedGeocodingFigure() {
    constexpr int Count = 1000;
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("address-search.jsonl")).toStdString();
    Sites::GeocodeSettings settings;
    settings.SearchUrl = QStringLiteral("http://127.0.0.1:9/search?q="); // never asked
    QStringList addresses;
    {
        Sites::GeocodeCache cache(path);
        for (int i = 0; i < Count; ++i) {
            // Mixed radix keeps the addresses distinct: chome turns over every 9, block every 270,
            // then house goes up. For i = 999 that gives chome 1, block 22, house 4.
            const int chome = i % 9 + 1, block = i / 9 % 30 + 1, house = i / 270 + 1;
            const QString address =
                QStringLiteral("〒160-0023 東京都新宿区西新宿%1丁目%2番%3号 ビル")
                    .arg(QChar(u'０' + chome))
                    .arg(block)
                    .arg(house);
            addresses << address;
            const QString title =
                QStringLiteral("東京都新宿区西新宿%1丁目%2番").arg(chome).arg(block);
            // Stored under the parsed Query, not the raw address with its postal code and
            // building.
            cache.Store(settings.SearchUrl, Sites::ParseAddress(address).Query,
                        {{35.69 + i * 1e-5, 139.69, title}});
        }
    }
    int found = 0;
    std::size_t requests = 0;
    const double geocoding = Best(5, [&] {
        Sites::GeocodeCache cache(path);
        Sites::Geocoder geocoder(settings, &cache);
        // Reset in each run, or five runs would add up to five times the count.
        found = 0;
        for (const QString& address : addresses)
            found += geocoder.Locate(address).Result == Sites::Geocode::Kind::Found;
        requests = geocoder.Requests();
    });
    const double reading = Best(5, [&] {
        for (const QString& address : addresses)
            (void)Sites::ParseAddress(address);
    });
    return QStringLiteral("%1 s (best of 5; reading the addresses alone %2 s; %3 found, %4 "
                          "requests)")
        .arg(geocoding, 0, 'f', 4)
        .arg(reading, 0, 'f', 4)
        .arg(found)
        .arg(requests);
}

} // namespace Bench
