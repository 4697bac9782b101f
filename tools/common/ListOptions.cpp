/*
 * Reads the options of a site list one argument at a time into TListOptions, then turns them into
 * the settings a batch runs with. TakeListOption moves the caller's index onto a value it
 * consumes, and a value it refuses leaves through UsageError as a thrown UsageRefusal, so false
 * only means that the argument belongs to another parser. CheckListOptions comes after the last
 * argument. BatchWithPlaces then copies the options and adds the address search's URL, pace,
 * retries and cache.
 */
#include "tools/common/ListOptions.h"

#include "hazard/ServiceSettings.h"
#include "rtl/ToolText.h"
#include "sites/AddressText.h"
#include "sites/CsvFormat.h"
#include "sites/GeocodeCache.h"
#include "sites/PlaneCoordinates.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace ToolCommon {

using ToolText::Print;

void UsageError(const QString& message) {
    throw UsageRefusal{message};
}

int Bounded(const std::string& text, const char* name, int low, int high) {
    int value = 0;
    // from_chars skips no leading space and takes no plus sign, and it reports overflow through
    // ec. The pointer test refuses trailing text: "12x" stops at the x, short of the end.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < low ||
        value > high)
        UsageError(
            QCoreApplication::translate("ListOptions", "%1 must be a whole number from %2 to %3")
                .arg(QLatin1String(name))
                .arg(low)
                .arg(high));
    return value;
}

void Once(std::optional<std::string>& slot, const char* name, std::string value) {
    // The test is whether the slot is filled, not what it holds, so an empty value given first
    // still counts as given.
    if (slot)
        UsageError(
            QCoreApplication::translate("ListOptions", "%1 given twice").arg(QLatin1String(name)));
    slot = std::move(value);
}

namespace {

// The options of a list that take no value, or one that says how the list is read; the list
// itself (--csv) is not among them: a tool tells a list from a position by it.
constexpr std::array<std::string_view, 12> ListOnlyOptions{
    "--lat",     "--lon",        "--delimiter", "--encoding",    "--header-row", "--sheet",
    "--geocode", "--no-geocode", "--min-level", "--geocode-gap", "--datum",      "--plane"};

bool IsListOnly(const std::string& arg) {
    return std::find(ListOnlyOptions.begin(), ListOnlyOptions.end(), arg) != ListOnlyOptions.end();
}

} // namespace

bool TakeListOption(const std::vector<std::string>& args, std::size_t& i, TListOptions& list) {
    // Bound before value() moves i, so arg goes on naming the option after its value has been
    // read.
    const std::string& arg = args[i];
    // Runs only inside a matched branch, so an unknown argument leaves i where it was. The next
    // argument is taken whatever it looks like: in "--lat --lon", the text --lon becomes the
    // latitude column.
    auto value = [&](const char* name) -> std::string {
        if (i + 1 >= args.size())
            UsageError(QCoreApplication::translate("ListOptions", "%1 needs a value")
                           .arg(QLatin1String(name)));
        return args[++i];
    };
    Sites::BatchOptions& batch = list.Batch;
    list.ListOptionSeen = list.ListOptionSeen || IsListOnly(arg);
    if (arg == "--csv" || arg == "--list") {
        // Both spellings share one slot, so "--csv a --list b" is refused as given twice, with
        // --csv as the name in the message.
        Once(list.Csv, "--csv", value(arg.c_str()));
    } else if (arg == "--sheet") {
        Once(list.Sheet, "--sheet", value("--sheet"));
    } else if (arg == "--header-row") {
        // A repeat overwrites the earlier row, as with the other options here that do not go
        // through Once.
        batch.Columns.HeaderRow =
            static_cast<std::size_t>(Bounded(value("--header-row"), "--header-row", 1, 1000000));
    } else if (arg == "--lat") {
        Once(batch.Columns.Latitude, "--lat", value("--lat"));
    } else if (arg == "--lon") {
        Once(batch.Columns.Longitude, "--lon", value("--lon"));
    } else if (arg == "--delimiter") {
        batch.Format.Delimiter = Sites::DelimiterNamed(value("--delimiter"));
        if (!batch.Format.Delimiter)
            UsageError(QCoreApplication::translate("ListOptions",
                                                   "--delimiter takes comma, tab or semicolon"));
    } else if (arg == "--encoding") {
        batch.Format.TextEncoding = Sites::EncodingNamed(value("--encoding"));
        if (!batch.Format.TextEncoding)
            UsageError(
                QCoreApplication::translate("ListOptions", "--encoding takes utf-8 or cp932"));
    } else if (arg == "--geocode" || arg == "--no-geocode") {
        // The last one given wins: --geocode followed by --no-geocode leaves the search off.
        batch.Columns.Geocode =
            arg == "--geocode" ? Sites::GeocodeChoice::On : Sites::GeocodeChoice::Off;
    } else if (arg == "--min-level") {
        const std::optional<Sites::GeocodeLevel> level = Sites::LevelNamed(value("--min-level"));
        if (!level)
            UsageError(QCoreApplication::translate(
                "ListOptions", "--min-level takes 番地/号 (block), 丁目 (chome), 町字 (town), "
                               "市区町村 (municipality) or 都道府県 (prefecture)"));
        batch.Places.Geocoding.MinLevel = *level;
    } else if (arg == "--geocode-gap") {
        list.GeocodeGapMs = Bounded(value("--geocode-gap"), "--geocode-gap", 100, 60000);
    } else if (arg == "--datum") {
        const std::string datum = value("--datum");
        if (datum != "wgs84" && datum != "tokyo")
            UsageError(QCoreApplication::translate("ListOptions", "--datum takes wgs84 or tokyo"));
        // Only two names get past the test above, so whatever is not tokyo is wgs84.
        batch.Places.ListDatum = datum == "tokyo" ? Sites::Datum::Tokyo : Sites::Datum::Wgs84;
    } else if (arg == "--plane") {
        batch.Columns.PlaneZone = Sites::ZoneNamed(QString::fromStdString(value("--plane")));
        // Zero is no zone, so it can stand for a name that ZoneNamed does not know.
        if (batch.Columns.PlaneZone == 0)
            UsageError(QCoreApplication::translate(
                "ListOptions",
                "--plane takes a zone of the plane coordinates, 1 to 19 (or I to XIX)"));
    } else {
        return false;
    }
    return true;
}

void CheckListOptions(const TListOptions& list) {
    // Either option may come first, so the pair can be judged only when reading is over. Both
    // present or both absent passes.
    if (list.Batch.Columns.Latitude.has_value() != list.Batch.Columns.Longitude.has_value())
        UsageError(QCoreApplication::translate("ListOptions", "--lat and --lon go together"));
}

Sites::BatchOptions BatchWithPlaces(const TListOptions& list, const TPlaceAsking& asking) {
    // Works on a copy, so the parsed options stay as they were. The reference below points into
    // that copy, and what is written through it is returned with the batch.
    Sites::BatchOptions batch = list.Batch;
    Sites::GeocodeSettings& geocoding = batch.Places.Geocoding;
    geocoding.SearchUrl = Hazard::AddressSearchUrl();
    // The larger gap wins: the defaults of 1000 and 100 ms give 1000 ms, and a tool gap of 5000 ms
    // raises it to 5000.
    geocoding.Gap = std::chrono::milliseconds(std::max(list.GeocodeGapMs, asking.GapMs));
    geocoding.Retry.Tries = asking.Tries;
    geocoding.Retry.Backoff = std::chrono::milliseconds(asking.BackoffMs);
    geocoding.Retry.Notice = asking.Say;
    geocoding.Stop = asking.Stop;
    batch.Places.CachePath = Sites::DefaultGeocodeCachePath();
    // A null pointer leaves the batch's own Asking as it is.
    if (asking.Asking)
        batch.Places.Asking = asking.Asking;
    // Keeps the carriage returns and escape codes below out of a redirected log.
    if (::isatty(STDERR_FILENO) == 1) {
        // Captured by value, because the callback runs after this function has returned. A gap of
        // 1000 ms is shown as 1.0.
        const double gap = double(geocoding.Gap.count()) / 1000;
        batch.Places.Progress = [gap](std::size_t asked, std::size_t toAsk) {
            const QString line =
                QCoreApplication::translate("ListOptions",
                                            "addresses asked: %1 of %2 (one every %3 s at most)")
                    .arg(asked)
                    .arg(toAsk)
                    .arg(gap, 0, 'f', 1);
            // The carriage return goes back to the start of the line and the escape code clears
            // what a longer text left there, so each report redraws one line. The newline comes
            // only when asked reaches toAsk, and later output then starts on a fresh line.
            Print(stderr, QStringLiteral("\r%1\x1b[K%2")
                              .arg(line, asked == toAsk ? QStringLiteral("\n") : QString()));
        };
    }
    return batch;
}

} // namespace ToolCommon
