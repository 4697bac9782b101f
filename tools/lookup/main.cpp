// tolvera-lookup: the half-mesh code and the table's factor of one position or of a whole site
// list, computed by the same code as the window. This is the driver: arguments, files, the
// table, progress and exit codes; the work is done by the libraries (sites/, mesh/).

#include "hazard/ServiceSettings.h"
#include "mesh/MeshTable.h"
#include "mesh/SiteLookup.h"
#include "mesh/TableCheck.h"
#include "mesh/TableLocation.h"
#include "rtl/SysUtils.h"
#include "rtl/ToolLanguage.h"
#include "rtl/ToolText.h"
#include "sites/CurveFile.h"
#include "sites/GeocodeCache.h"
#include "sites/LocalBatch.h"
#include "sites/OutputColumns.h"
#include "sites/PlaneCoordinates.h"
#include "sites/ProgressText.h"
#include "sites/RemoteBatch.h"
#include "sites/RemoteQuery.h"
#include "sites/SheetBatch.h"
#include "sites/SheetReader.h"
#include "sites/SiteRows.h"
#include "tools/common/ExitStatus.h"
#include "tools/common/FileIdentity.h"
#include "tools/common/HelpOrVersion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace ToolCommon; // exit statuses, --help and --version
using namespace ToolText;   // texts out, in the message language

namespace {

// Beyond the statuses the tools share: the service did not give some values; the service knew
// none of the positions (every request got 404: a wrong --service address, mostly).
constexpr int ExitUnanswered = 5;
constexpr int ExitNothingFound = 6;

const char HelpText[] = QT_TRANSLATE_NOOP("tolvera-lookup", R"(Usage:
  tolvera-lookup LATITUDE LONGITUDE [--table PATH]
  tolvera-lookup --csv FILE [-o OUT] [--table PATH] [--lat COL --lon COL]
                 [--header-row N] [--delimiter D] [--encoding E] [--excel]
                 [--encoding-out E]
  tolvera-lookup --csv FILE.xlsx|FILE.ods [--sheet NAME|N] -o OUT.xlsx|OUT.csv ...
  tolvera-lookup --csv FILE [--geocode | --no-geocode] [--min-level L] [--datum tokyo]
                 [--plane N] [--resume OUT] ...
  tolvera-lookup --csv FILE --remote [--versions 1,2,3,4] [--fields LIST] [--hazard Y2024]
                 [--service URL] [--gap MS] [--jobs N] [--tries N] [--backoff MS]
                 [--curve FILE] [--resume OUT] [-o OUT] ...
  tolvera-lookup --help | --version

Looks up the 500 m half-mesh code (JIS X 0410) of a position given in WGS 84 decimal degrees,
after its conversion to the Tokyo Datum, and the ground amplification factor that the table
500Mesh.dat holds for that code. The numbers come from the same code as the Tolvera window and
agree with it digit for digit.

A position outside Japan (latitude 20 to 46, longitude 122 to 154: the hazard service's area)
gets no code. The message says so and names the likely mistake: a minus sign too many, or
latitude and longitude swapped.

One position:
  tolvera-lookup 35.6895 139.6917
prints
  tokyo_lat  35.6862755
  tokyo_lon  139.694901
  mesh_code  533945252
  factor     1.2345        (only when a table is used; empty when the table holds no data
                            for the code)
Negative numbers are positions, not options: tolvera-lookup -35.6895 139.6917 is an error
(exit status 1) that suggests dropping the minus sign.

A site list (--csv FILE or --list FILE, "-" for standard input):
  Every row of the list is kept, in its place (blank rows, and a title above the header,
  included), and so is every column, in order; these are appended:
    lat_used,lon_used,tokyo_lat,tokyo_lon,mesh_code,factor,status,error
  lat_used and lon_used are the WGS 84 position looked up, filled when the list did not give it
  as two plain decimal numbers (degrees-minutes-seconds, full-width digits, one cell for both).
  A blank row stays blank, with no status.
  status is one of (never translated, for scripts):
    ok          looked up; factor filled when a table is used
    no_data     looked up, but the table (or, with --remote, the service) holds no data for
                the position: the value is empty
    error       not looked up: the error column says why
    unanswered  (--remote) the service did not give every value: --resume asks again
  A row that cannot be looked up keeps its place, and the run goes on.

  The list may be in UTF-8 (with or without a byte-order mark) or CP932 (Shift_JIS, as
  Japanese Excel saves CSV), separated by commas, tabs or semicolons, with LF or CR LF line
  ends; a field in double quotes may hold delimiters and line breaks. The result is written the
  same way: the same encoding, byte-order mark, delimiter and line ends. A character that the
  output's encoding cannot hold is written as U+XXXX, and standard error says so.
    --delimiter D     comma, tab or semicolon (default: found from the first lines)
    --encoding E      utf-8 or cp932 (default: found from the list)
    --excel           writes what Japanese Excel opens as it should: UTF-8 with a byte-order
                      mark and CR LF line ends (with --encoding-out cp932: CP932, CR LF)
    --encoding-out E  utf-8 or cp932: the output's encoding (default: the list's)
  The summary on standard error says how the output was written.

  Workbooks: a list may be an .xlsx or .ods workbook (told by its content); the first sheet is
  read, or the one --sheet names (its name, or its number from 1). Cells are taken as the sheet
  holds them: a number as the number stored, a formula as its last calculated value. The result
  is a workbook (-o OUT.xlsx; a .ods list gives an .xlsx one), or CSV with -o OUT.csv (UTF-8
  with a byte-order mark and CR LF unless --encoding-out says otherwise); a CSV list gives a
  workbook with -o OUT.xlsx. The workbook keeps every cell as it was, gives the appended columns
  as numbers (positions, factor) or text (code, status, error), freezes the header row, fits
  the columns' widths, and adds a sheet 出典 naming the table, the program and the run's date.
  An .xls workbook, one protected by a password, a --sheet the workbook lacks (the message
  lists its sheets) and a file that would unpack to more than 256 MB are refused, nothing
  written.

  The header is the first row that names a position or address column (title rows and blank
  rows above it are kept as they are). The position's columns are found by its names:
  緯度 / 北緯 / lat / latitude and 経度 / 東経 / lon / lng / long / longitude, with a unit or datum
  in brackets or a final point (緯度(WGS84), 経度［度］, Lat.), any case, full-width or not; or
  one column holding both (緯度経度, 座標, 位置, lat,lon: "35.6895, 139.6917"). 住所, 所在地 and
  address name the address column. A list without such a header is read without one only when
  its first row holds two numbers in columns 1 and 2; otherwise it is refused (exit status 2)
  with the columns found: the position's columns are never guessed.
    --lat COL --lon COL  a header name or a column number from 1 (the two together)
    --header-row N       the header is row N (counting every row from 1, blank ones too)
  Positions may be decimal degrees (full-width digits and minus signs too) or degrees, minutes
  and seconds: 35°41'22.2"N, 35°41′22.2″, 35度41分22.2秒, N35°41'22.2", 35:41:22.2. A southern
  latitude or western longitude is outside Japan. A row with another number of fields than the
  header is an error (a surplus is kept, folded into the last column).
    -o OUT       writes the result to OUT instead of standard output.
  Standard error ends with a summary: rows read, looked up, failed.

Places that are no WGS 84 positions (with --csv):
  Addresses. A list whose header names an address column (住所, 所在地, address) and no
  position columns is placed by its addresses, through the address search of the window's
  検索 (map/addressSearchUrl in ~/.config/Tolvera/Tolvera.conf, else GSI's). These columns
  follow factor:
    geocoded_lat,geocoded_lon,geocode_match,geocode_level
  geocode_match is the address the search found; geocode_level how much of the list's address
  it covers: 番地/号, 丁目, 町字, 市区町村 or 都道府県. An address that matches nothing, several
  places equally, or only a municipality or prefecture is an error with the reason: a position
  is never guessed. The address is read before it is asked: full-width forms, a postcode in
  front, 二丁目8-1 / 2-8-1 / ２丁目８番１号 alike, a building after the number dropped. Each
  distinct address is asked once, one at a time, and the answers are kept in
  ~/.cache/Tolvera/Tolvera/address-search.jsonl: a second run asks nothing it has asked before.
  An address the search did not answer is unanswered (exit status 5); run again, or --resume.
    --geocode         places the rows by their addresses even when the header names positions
    --no-geocode      never asks the address search (an address-only list is refused)
    --min-level L     the least level taken (default 町字; also block, chome, town,
                      municipality, prefecture)
    --geocode-gap MS  the least time between two requests to the address search (default
                      1000, at least 100 and never less than --gap)
    --resume OUT      (also without --remote) takes over the rows of OUT that are done
  Tokyo Datum. --datum tokyo reads the list's latitudes and longitudes in the Tokyo Datum: the
  half-mesh code is that of the position as given (tokyo_lat, tokyo_lon), and lat_used,
  lon_used are the WGS 84 position the window's conversion takes there, which the hazard
  service is asked at. A column datum says "tokyo". A 測地系 (datum) column gives each row's
  datum (日本測地系 or tokyo, 世界測地系 or wgs84; a blank cell: the list's).
  Survey coordinates. --plane N (1 to 19, or I to XIX) reads the header's X (northing) and Y
  (easting) columns, in metres, of that zone of the plane rectangular coordinate system
  (JGD2011), converted by PROJ; converted_lat, converted_lon give the position (JGD2011, as the
  service and GSI's maps take WGS 84). A coordinate outside the zone's area is an error. A 系
  (zone) column beside X and Y gives each row's zone, without --plane.

Values from the hazard service (--remote, with --csv):
  Adds one column per model version, jshis_v1 ... jshis_v4, before the status column, with the
  factor the service gives for the position (WGS 84, as read), asked and read exactly as the
  window's 取得 button does. Versions 1 and 2 are the window's; the service also answers 3 and 4
  (its 2014 and 2020 models). A row that has no code is not asked; a position the service does
  not know (over the sea: 404) gets an empty value and the status no_data.
  --versions LIST  comma-separated versions to ask, from 1 to 4 (default 1,2).
  --fields LIST    what to give for each version, comma-separated, from arv, avs, jcode and
                   jname (default arv): the factor (column jshis_v4 for version 4), AVS30 in
                   m/s (jshis_v4_avs), the landform class's code (jshis_v4_jcode) and name
                   (jshis_v4_jname), in that order whatever the order of LIST. With arv alone
                   the service is asked as the window asks it; otherwise one request a version
                   to its GeoJSON interface gives every field.
  --hazard Y2024   adds the 30-year probabilities of seismic intensity 5-, 5+, 6- and 6+ or
                   more of the service's 2024 hazard model (average case, all sources), as the
                   service writes them: columns t30_i45_ps, t30_i50_ps, t30_i55_ps, t30_i60_ps
                   after the versions' columns; one more request a row.
  --curve FILE     writes the service's hazard curves of every row asked into FILE: the 2024
                   model's (average case, all sources) over 30 and over 50 years, two more
                   requests a row. One line a point, "row,version,case,eqcode,period,meshcode,
                   intensity,probability,error" (row: the list's data row from 1; intensity:
                   JMA seismic intensity; probability: of reaching it in the period), as the
                   service writes them; UTF-8, "," and LF. A curve that cannot be had is one
                   line with the reason in error; the row's values and status stay as they are
                   and the run ends with exit status 1. Not with --resume.
  A GeoJSON value "-" (none) is an empty cell. A GeoJSON reply that is no FeatureCollection
  with status Success and one feature holding every value asked is a failure of that request's
  values: it is not asked again in the same run (the reply would be the same), and --resume
  asks again.
  --service URL    the service's base address; default: the window's setting (service/baseUrl
                   in ~/.config/Tolvera/Tolvera.conf, else https://www.j-shis.bosai.go.jp).
  --gap MS         the least time between the starts of two requests (default 100; 0 to 60000).
  --jobs N         connections used at once, 1 to 4 (default 1); the gap holds over all of them.
  --tries N        tries per request on time-outs, failed connections, 503 and 429 (default 4,
                   1 to 10).
  --backoff MS     wait before the second try, doubled before each further one (default 500).
  --resume OUT     takes over the service's answers of OUT, the output of an earlier run that
                   was stopped or had failures: a row with the same input fields at the same
                   place whose status is ok or no_data is not asked again (its values are
                   checked again, its local columns computed afresh with the table of this
                   run). The completed result replaces OUT (written into a new file beside it,
                   then renamed; OUT is untouched until then) unless -o names another file. A
                   missing OUT is no error: everything is asked.
  The service sets the pace: on 429 or 503 with Retry-After, every connection waits as long as
  it asks (up to 600 s); on 403 ("requests exceeded the upper limits") and on a longer wait, the
  run asks nothing more, writes every row not asked as "not asked" (unanswered) and ends with
  exit status 5; standard error says why. Run again later with --resume.
  A value the service did not give (after the tries, any status other than 404, or a reply
  that is no good GeoJSON feature) leaves the value empty, names the column (or a request's
  columns) and the service's status or the reply's fault in the error column ("jshis_v2: ...")
  and makes the row unanswered.
  Ctrl-C (or SIGTERM) starts no further request: the rows not asked yet are written as
  "not asked" and the output is complete and resumable.
  On a terminal, standard error shows a progress line: lines done/total, lines per second and
  the time left.
  Example:
    tolvera-lookup --csv sites.csv --remote --versions 1,2,3,4 -o sites-out.csv
    tolvera-lookup --csv sites.csv --remote --versions 1,2,3,4 --resume sites-out.csv
    tolvera-lookup --csv sites.csv --remote --versions 4 --fields avs,jname --hazard Y2024

Numbers:
  Numbers in lists use "." as the decimal separator whatever the locale: a file format, not
  typed text. The grammar is the window's: optional blanks, sign, digits with at most one ".",
  optional exponent (1.5e1), optional blanks. Tokyo Datum values are float32 values printed with
  nine significant digits; the factor has four decimals.

Table:
  --table PATH  the table file. Without it, 500Mesh.dat beside this program, else
                ~/.local/share/Tolvera/500Mesh.dat; with neither, no factor is looked up.
  A table must be whole (786,400,002 bytes); anything else is refused. tolvera-mktable builds
  one. The table's lock (which the window takes for each lookup) is held only while the table is
  read, a few milliseconds: the window works while a batch runs.

Exit status:
  0  done; every row was looked up
  1  done, but some rows had errors (status error; for one position: the message)
  2  usage error (unknown option, missing or extra argument, columns that do not fit the list)
  3  the table cannot be opened or is no whole table
  4  the input cannot be read (or is no UTF-8 or CP932 text), or the output cannot be written
  5  done, but the service did not give some values (run again with --resume)
  6  the service answered "not found" (404) to every request: is --service right?
)");

void Say(const QString& message) {
    Print(stderr, QStringLiteral("tolvera-lookup: %1\n").arg(message));
}

// Says what is wrong with the command line; the exit status for it.
int Usage(const QString& message) {
    Print(stderr,
          QStringLiteral("tolvera-lookup: %1\n").arg(message) +
              QCoreApplication::translate("tolvera-lookup", "Try 'tolvera-lookup --help'.") +
              QLatin1Char('\n'));
    return ExitUsage;
}

// A command line that cannot be run, found while reading it: main says so and ends.
struct UsageRefusal {
    QString Message;
};

[[noreturn]] void UsageError(const QString& message) {
    throw UsageRefusal{message};
}

struct Options : THelpOrVersion {
    std::optional<std::string> Csv;
    std::optional<std::string> Table;
    std::optional<std::string> Output;
    std::optional<std::string> Sheet;
    std::vector<std::string> Positionals;
    Sites::BatchOptions Batch;
    bool Remote = false;
    std::vector<int> Versions{1, 2};
    std::vector<Sites::ModelField> Fields{Sites::ModelField::Arv};
    Sites::HazardModel Hazard = Sites::HazardModel::None;
    std::optional<std::string> Service;
    std::optional<std::string> Resume;
    std::optional<std::string> Curve;
    int GapMs = 100;
    int Jobs = 1;
    int Tries = 4;
    int BackoffMs = 500;
    // The address search is no service of ours: never asked faster than the hazard service.
    int GeocodeGapMs = 1000;
    bool RemoteOptionSeen = false;
    bool ListOptionSeen = false;
};

// A whole number from `low` to `high`, or a usage error naming the option.
int Bounded(const std::string& text, const char* name, int low, int high) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < low ||
        value > high)
        UsageError(
            QCoreApplication::translate("tolvera-lookup", "%1 must be a whole number from %2 to %3")
                .arg(QLatin1String(name))
                .arg(low)
                .arg(high));
    return value;
}

// The items of a comma-separated list, empty ones included.
std::vector<std::string> ListItems(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

std::vector<int> ParseVersions(const std::string& text) {
    std::vector<int> versions;
    for (const std::string& item : ListItems(text)) {
        int version = 0;
        const auto result = std::from_chars(item.data(), item.data() + item.size(), version);
        if (item.empty() || result.ec != std::errc() || result.ptr != item.data() + item.size() ||
            !Sites::IsServiceVersion(version))
            UsageError(
                QCoreApplication::translate(
                    "tolvera-lookup", "--versions takes versions from 1 to %1 separated by commas")
                    .arg(Sites::MaxServiceVersion));
        if (std::find(versions.begin(), versions.end(), version) != versions.end())
            UsageError(
                QCoreApplication::translate("tolvera-lookup", "--versions names version %1 twice")
                    .arg(version));
        versions.push_back(version);
    }
    std::sort(versions.begin(), versions.end());
    return versions;
}

std::vector<Sites::ModelField> ParseFields(const std::string& text) {
    std::vector<Sites::ModelField> fields;
    for (const std::string& item : ListItems(text)) {
        const std::optional<Sites::ModelField> field = Sites::ModelFieldNamed(item);
        if (!field)
            UsageError(QCoreApplication::translate(
                "tolvera-lookup", "--fields takes arv, avs, jcode and jname separated by commas"));
        if (std::find(fields.begin(), fields.end(), *field) != fields.end())
            UsageError(QCoreApplication::translate("tolvera-lookup", "--fields names %1 twice")
                           .arg(PathText(item)));
        fields.push_back(*field);
    }
    return fields;
}

bool LooksLikeNumber(const char* arg) {
    return arg[0] == '-' && (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.');
}

void Once(std::optional<std::string>& slot, const char* name, std::string value) {
    if (slot)
        UsageError(QCoreApplication::translate("tolvera-lookup", "%1 given twice")
                       .arg(QLatin1String(name)));
    slot = std::move(value);
}

// The options that only a site list takes, and those that only --remote takes: given without it,
// they are a usage error rather than ignored.
constexpr std::array<std::string_view, 14> ListOnlyOptions{
    "--lat",       "--lon",         "--delimiter",    "--encoding", "--header-row",
    "--excel",     "--sheet",       "--encoding-out", "--geocode",  "--no-geocode",
    "--min-level", "--geocode-gap", "--datum",        "--plane"};
constexpr std::array<std::string_view, 9> RemoteOnlyOptions{"--versions", "--fields",  "--hazard",
                                                            "--curve",    "--service", "--gap",
                                                            "--jobs",     "--tries",   "--backoff"};

template <std::size_t N>
bool Among(const std::string& arg, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), arg) != names.end();
}

// The remote run's whole-number settings and their ranges.
struct BoundedOption {
    const char* Name;
    int Options::*Field;
    int Low;
    int High;
};
constexpr BoundedOption BoundedOptions[] = {
    {"--gap", &Options::GapMs, 0, 60000},
    {"--jobs", &Options::Jobs, 1, 4},
    {"--tries", &Options::Tries, 1, 10},
    {"--backoff", &Options::BackoffMs, 0, 60000},
    {"--geocode-gap", &Options::GeocodeGapMs, 100, 60000},
};

const BoundedOption* BoundedOptionNamed(const std::string& arg) {
    for (const BoundedOption& option : BoundedOptions) {
        if (arg == option.Name)
            return &option;
    }
    return nullptr;
}

Options ParseArguments(int argc, char** argv) {
    Options options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::size_t i = 0;
    auto value = [&](const char* name) -> std::string {
        if (i + 1 >= args.size())
            UsageError(QCoreApplication::translate("tolvera-lookup", "%1 needs a value")
                           .arg(QLatin1String(name)));
        return args[++i];
    };
    bool onlyPositionals = false;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyPositionals || arg.empty() || arg[0] != '-' || LooksLikeNumber(arg.c_str())) {
            options.Positionals.push_back(arg);
            continue;
        }
        options.ListOptionSeen = options.ListOptionSeen || Among(arg, ListOnlyOptions);
        options.RemoteOptionSeen = options.RemoteOptionSeen || Among(arg, RemoteOnlyOptions);
        if (arg == "--") {
            onlyPositionals = true;
        } else if (options.TakeHelpOrVersion(arg)) {
            // nothing more to read for them
        } else if (arg == "--csv" || arg == "--list") {
            Once(options.Csv, "--csv", value(arg.c_str()));
        } else if (arg == "--sheet") {
            Once(options.Sheet, "--sheet", value("--sheet"));
        } else if (arg == "--header-row") {
            options.Batch.Columns.HeaderRow = static_cast<std::size_t>(
                Bounded(value("--header-row"), "--header-row", 1, 1000000));
        } else if (arg == "--excel") {
            options.Batch.Output.Excel = true;
        } else if (arg == "--encoding-out") {
            options.Batch.Output.TextEncoding = Sites::EncodingNamed(value("--encoding-out"));
            if (!options.Batch.Output.TextEncoding)
                UsageError(QCoreApplication::translate("tolvera-lookup",
                                                       "--encoding-out takes utf-8 or cp932"));
        } else if (arg == "--table") {
            Once(options.Table, "--table", value("--table"));
        } else if (arg == "-o" || arg == "--output") {
            Once(options.Output, "-o", value("-o"));
        } else if (arg == "--lat") {
            Once(options.Batch.Columns.Latitude, "--lat", value("--lat"));
        } else if (arg == "--lon") {
            Once(options.Batch.Columns.Longitude, "--lon", value("--lon"));
        } else if (arg == "--delimiter") {
            options.Batch.Format.Delimiter = Sites::DelimiterNamed(value("--delimiter"));
            if (!options.Batch.Format.Delimiter)
                UsageError(QCoreApplication::translate(
                    "tolvera-lookup", "--delimiter takes comma, tab or semicolon"));
        } else if (arg == "--encoding") {
            options.Batch.Format.TextEncoding = Sites::EncodingNamed(value("--encoding"));
            if (!options.Batch.Format.TextEncoding)
                UsageError(QCoreApplication::translate("tolvera-lookup",
                                                       "--encoding takes utf-8 or cp932"));
        } else if (arg == "--geocode" || arg == "--no-geocode") {
            options.Batch.Columns.Geocode =
                arg == "--geocode" ? Sites::GeocodeChoice::On : Sites::GeocodeChoice::Off;
        } else if (arg == "--min-level") {
            const std::optional<Sites::GeocodeLevel> level =
                Sites::LevelNamed(value("--min-level"));
            if (!level)
                UsageError(QCoreApplication::translate(
                    "tolvera-lookup",
                    "--min-level takes 番地/号 (block), 丁目 (chome), 町字 (town), 市区町村 "
                    "(municipality) or 都道府県 (prefecture)"));
            options.Batch.Places.Geocoding.MinLevel = *level;
        } else if (arg == "--datum") {
            const std::string datum = value("--datum");
            if (datum != "wgs84" && datum != "tokyo")
                UsageError(
                    QCoreApplication::translate("tolvera-lookup", "--datum takes wgs84 or tokyo"));
            options.Batch.Places.ListDatum =
                datum == "tokyo" ? Sites::Datum::Tokyo : Sites::Datum::Wgs84;
        } else if (arg == "--plane") {
            options.Batch.Columns.PlaneZone =
                Sites::ZoneNamed(QString::fromStdString(value("--plane")));
            if (options.Batch.Columns.PlaneZone == 0)
                UsageError(QCoreApplication::translate(
                    "tolvera-lookup",
                    "--plane takes a zone of the plane coordinates, 1 to 19 (or I to XIX)"));
        } else if (arg == "--remote") {
            options.Remote = true;
        } else if (arg == "--versions") {
            options.Versions = ParseVersions(value("--versions"));
        } else if (arg == "--fields") {
            options.Fields = ParseFields(value("--fields"));
        } else if (arg == "--hazard") {
            const std::optional<Sites::HazardModel> model =
                Sites::HazardModelNamed(value("--hazard"));
            if (!model)
                UsageError(QCoreApplication::translate("tolvera-lookup", "--hazard takes Y2024"));
            options.Hazard = *model;
        } else if (arg == "--service") {
            // By the rule the window reads its setting with; a value it refuses is refused here
            // before anything is asked.
            const std::string given = value("--service");
            const Hazard::ServiceAddress service =
                Hazard::ServiceAddressFrom(QString::fromStdString(given));
            if (!service.Problem.isEmpty())
                UsageError(QCoreApplication::translate("tolvera-lookup",
                                                       "--service %1 is no http or https address "
                                                       "of a host (without a query)")
                               .arg(PathText(given)));
            options.Service = service.Url.toStdString();
        } else if (arg == "--resume") {
            options.Resume = value("--resume");
        } else if (arg == "--curve") {
            options.Curve = value("--curve");
        } else if (const BoundedOption* bounded = BoundedOptionNamed(arg)) {
            options.*bounded->Field =
                Bounded(value(bounded->Name), bounded->Name, bounded->Low, bounded->High);
        } else {
            UsageError(QCoreApplication::translate("tolvera-lookup", "unknown option %1")
                           .arg(PathText(arg)));
        }
    }
    if (options.Help || options.Version)
        return options;
    if (options.RemoteOptionSeen && !options.Remote)
        UsageError(QCoreApplication::translate(
            "tolvera-lookup", "--versions, --fields, --hazard, --curve, --service, --gap, --jobs, "
                              "--tries and --backoff are for --remote"));
    if (options.Curve && options.Resume)
        UsageError(QCoreApplication::translate(
            "tolvera-lookup", "--curve and --resume do not go together: the rows taken over are "
                              "not asked again and would have no curve"));
    if (options.Resume && !options.Csv)
        UsageError(QCoreApplication::translate("tolvera-lookup", "--resume is for --csv"));
    if (options.Remote && !options.Csv)
        UsageError(QCoreApplication::translate("tolvera-lookup", "--remote is for --csv"));
    if (options.Batch.Columns.Latitude.has_value() != options.Batch.Columns.Longitude.has_value())
        UsageError(QCoreApplication::translate("tolvera-lookup", "--lat and --lon go together"));
    if (options.Csv) {
        if (!options.Positionals.empty())
            UsageError(QCoreApplication::translate("tolvera-lookup",
                                                   "--csv takes no positions on the command line"));
    } else {
        if (options.Output)
            UsageError(QCoreApplication::translate("tolvera-lookup", "-o is for --csv"));
        if (options.ListOptionSeen)
            UsageError(QCoreApplication::translate(
                "tolvera-lookup",
                "--lat, --lon, --delimiter, --encoding, --header-row, --excel, --sheet, "
                "--encoding-out, --geocode, --no-geocode, --min-level, --geocode-gap, --datum "
                "and --plane are for --csv"));
        if (options.Positionals.size() != 2)
            UsageError(options.Positionals.size() < 2
                           ? QCoreApplication::translate("tolvera-lookup",
                                                         "a latitude and a longitude are needed")
                           : QCoreApplication::translate("tolvera-lookup", "too many arguments"));
    }
    return options;
}

// The table named, or the first of the usual places that holds one, or none (said on standard
// error, with where it looked and how to get one). False when a table that is to be used cannot
// be opened or is no whole table.
bool OpenTable(const Options& options, std::unique_ptr<TolveraUnit::TMeshTable>& table) {
    QString path;
    if (options.Table) {
        path = PathText(*options.Table);
    } else {
        const QString folder = QCoreApplication::applicationDirPath();
        path = TolveraUnit::FindTable(folder);
        if (path.isEmpty()) {
            Say(QCoreApplication::translate(
                    "tolvera-lookup",
                    "no table found (looked for %1); no factor is looked up. Build one with "
                    "tolvera-mktable (see tolvera-mktable --help) and put it in one of those "
                    "places, or name one with --table.")
                    .arg(TolveraUnit::TablePlaces(folder).join(
                        QCoreApplication::translate("tolvera-lookup", " and "))));
            return true;
        }
    }
    try {
        table = std::make_unique<TolveraUnit::TMeshTable>(path);
    } catch (const Exception& fault) {
        Say(fault.Message());
        return false;
    }
    const Mesh::TableVerdict verdict = Mesh::CheckTable(table->FullPath());
    if (!verdict.Full) {
        Say(QCoreApplication::translate("tolvera-lookup",
                                        "%1: %2; tolvera-mktable builds a whole one")
                .arg(table->FullPath(), verdict.Reason));
        table.reset();
        return false;
    }
    return true;
}

int LookUpOne(const Options& options, TolveraUnit::TMeshTable* table) {
    Sites::SiteRow row;
    row.Fault = Sites::ReadPosition(options.Positionals[0], options.Positionals[1], row.Position);
    if (row.Fault == Sites::RowFault::None &&
        !Mesh::LookUpSites(&row.Position, 1, table, &row.Site))
        row.Fault = Sites::RowFault::TableBusy;
    if (row.Fault == Sites::RowFault::TableBusy) {
        Say(QCoreApplication::translate(
            "tolvera-lookup", "the table is in use by another process; no factor was read"));
        return ExitTable;
    }
    if (row.Fault != Sites::RowFault::None) {
        Say(Sites::PositionMessage(row.Fault, PathText(options.Positionals[0]),
                                   PathText(options.Positionals[1])));
        return ExitBadRows;
    }
    if (!Mesh::HasCode(row.Site)) {
        Say(Mesh::SiteMessage(row.Position, row.Site));
        return ExitBadRows;
    }
    std::string out = "tokyo_lat  ";
    Sites::AppendCoordinate(out, row.Site.Tokyo.Lat);
    out += "\ntokyo_lon  ";
    Sites::AppendCoordinate(out, row.Site.Tokyo.Lon);
    out += "\nmesh_code  ";
    char code[TolveraUnit::HalfMeshCodeLength];
    Mesh::CodeDigits(row.Site.Code, code);
    out.append(code, sizeof code);
    out += '\n';
    if (table) {
        out += "factor";
        if (row.Site.Status == Mesh::SiteStatus::Factor) {
            char factor[6];
            out += "     ";
            out.append(factor, static_cast<std::size_t>(
                                   TolveraUnit::FactorDigits(row.Site.Record, factor)));
        }
        out += '\n';
    }
    std::fputs(out.c_str(), stdout);
    return std::fflush(stdout) == 0 ? ExitOk : ExitIo;
}

// The exit status of a batch that ended before its end, after saying why; nothing for one that
// ran to its end. `input` and `output` name the list and the output in messages.
std::optional<int> Failure(const Sites::BatchOutcome& outcome, const QString& input,
                           const QString& output) {
    using Sites::BatchEnd;
    const QString& message = outcome.Message;
    switch (outcome.End) {
    case BatchEnd::Done:
    case BatchEnd::TableCut:     // reported after the summary: the whole list was written
    case BatchEnd::NothingFound: // the same
        return std::nullopt;
    case BatchEnd::ColumnsUnfit:
        return Usage(message);
    case BatchEnd::NotText:
    case BatchEnd::RowTooLong:
        Say(QStringLiteral("%1: %2").arg(input, message));
        return ExitIo;
    case BatchEnd::ReadFailed:
        Say(QCoreApplication::translate("tolvera-lookup", "cannot read %1: %2")
                .arg(input, message));
        return ExitIo;
    case BatchEnd::WriteFailed:
        Say(QCoreApplication::translate("tolvera-lookup", "cannot write %1: %2")
                .arg(output, message));
        return ExitIo;
    case BatchEnd::OutOfMemory:
        Say(QCoreApplication::translate("tolvera-lookup", "out of memory: %1").arg(message));
        return ExitIo;
    }
    return ExitIo;
}

// What every batch that ran to its end says, and the exit status its outcome gives.
int Finish(const Sites::BatchOutcome& outcome, std::size_t unanswered, const QString& tablePath,
           const QString& writtenAs = QString()) {
    const QString counts =
        unanswered == 0
            ? QCoreApplication::translate("tolvera-lookup",
                                          "rows read: %1, looked up: %2, failed: %3")
                  .arg(outcome.Rows)
                  .arg(outcome.LookedUp)
                  .arg(outcome.Failed)
            : QCoreApplication::translate(
                  "tolvera-lookup",
                  "rows read: %1, looked up: %2, failed: %3, not answered by the service: %4")
                  .arg(outcome.Rows)
                  .arg(outcome.LookedUp)
                  .arg(outcome.Failed)
                  .arg(unanswered);
    Say(QCoreApplication::translate("tolvera-lookup", "%1; written as %2")
            .arg(counts, writtenAs.isEmpty() ? Sites::FormatSummary(outcome.Written) : writtenAs));
    if (outcome.Unwritable > 0)
        Say(QCoreApplication::translate(
                "tolvera-lookup",
                "%1 characters could not be written in the list's encoding and were written as "
                "U+XXXX instead")
                .arg(outcome.Unwritable));
    if (outcome.TableBusy)
        Say(QCoreApplication::translate(
            "tolvera-lookup",
            "another process held the table too long; some rows got no factor (status "
            "error)"));
    if (outcome.End == Sites::BatchEnd::TableCut) {
        Say(QStringLiteral("%1: %2").arg(tablePath, outcome.Message));
        return ExitTable;
    }
    if (outcome.End == Sites::BatchEnd::NothingFound) {
        Say(outcome.Message);
        return ExitNothingFound;
    }
    if (unanswered > 0)
        return ExitUnanswered;
    return outcome.Failed > 0 ? ExitBadRows : ExitOk;
}

// A file to read, or standard input for "-"; -1 after saying why not.
int OpenInput(const std::string& path) {
    if (path == "-")
        return STDIN_FILENO;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        Say(QCoreApplication::translate("tolvera-lookup", "cannot read %1: %2")
                .arg(PathText(path), SystemText(error)));
    }
    return fd;
}

bool SameFile(const std::string& a, const std::string& b) {
    return IdentityOf(a) == IdentityOf(b);
}

// The files that the run writes (the output, the earlier output that --resume replaces) are
// never the files it reads: the list (standard input too) and the table. Checked before
// anything is opened for writing; the exit status when one is.
std::optional<int> RefuseOverwrites(const Options& options, const TolveraUnit::TMeshTable* table) {
    std::vector<std::string> written;
    if (options.Output)
        written.push_back(*options.Output);
    if (options.Resume)
        written.push_back(*options.Resume);
    if (options.Curve) {
        if (options.Output &&
            (*options.Curve == *options.Output || SameFile(*options.Curve, *options.Output)))
            return Usage(QCoreApplication::translate(
                "tolvera-lookup", "--curve names the output; give the curves a file of their own"));
        written.push_back(*options.Curve);
    }
    const FileIdentity input =
        *options.Csv == "-" ? IdentityOf(STDIN_FILENO) : IdentityOf(*options.Csv);
    const FileIdentity tableFile =
        table ? IdentityOf(table->FullPath().toStdString()) : FileIdentity{};
    for (const std::string& path : written) {
        const FileIdentity target = IdentityOf(path);
        if (target == input)
            return Usage(QCoreApplication::translate("tolvera-lookup",
                                                     "the output would overwrite the input"));
        if (target == tableFile)
            return Usage(QCoreApplication::translate("tolvera-lookup",
                                                     "the output %1 would overwrite the table %2")
                             .arg(PathText(path), table->FullPath()));
    }
    return std::nullopt;
}

// Opens the output file once the batch asks for it (standard output without one).
Sites::OutputOpener Opener(const std::optional<std::string>& path, int& output) {
    return [&path, &output](std::string& error) {
        output = path ? ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                      : STDOUT_FILENO;
        if (output < 0)
            error = std::strerror(errno);
        return output;
    };
}

// Closes an output file; false with the system's description when the close fails.
bool CloseOutput(int output, bool sync, std::string& error) {
    if (output < 0 || output == STDOUT_FILENO)
        return true;
    bool ok = !sync || ::fsync(output) == 0 || errno == EINVAL;
    if (!ok)
        error = std::strerror(errno);
    if (::close(output) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    return ok;
}

QString TablePath(const TolveraUnit::TMeshTable* table) {
    return table ? table->FullPath() : QString();
}

QString OutputName(const std::optional<std::string>& path) {
    return path ? PathText(*path) : QCoreApplication::translate("tolvera-lookup", "the output");
}

std::atomic<bool> StopRequested{false};

extern "C" void OnStopSignal(int) {
    StopRequested.store(true);
}

// Ctrl-C (or SIGTERM, SIGHUP) starts no further request: the rows not asked are written "not
// asked", and the output is whole and resumable.
void StopAskingOnSignal() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

// The batch's options with the places' settings: the address search of the settings, its pace,
// retries and cache, and a progress line on a terminal.
Sites::BatchOptions WithPlaces(const Options& options) {
    Sites::BatchOptions batch = options.Batch;
    Sites::GeocodeSettings& geocoding = batch.Places.Geocoding;
    geocoding.SearchUrl = Hazard::AddressSearchUrl();
    geocoding.Gap = std::chrono::milliseconds(std::max(options.GeocodeGapMs, options.GapMs));
    geocoding.Retry.Tries = options.Tries;
    geocoding.Retry.Backoff = std::chrono::milliseconds(options.BackoffMs);
    geocoding.Retry.Notice = [](const QString& notice) { Say(notice); };
    geocoding.Stop = &StopRequested;
    batch.Places.CachePath = Sites::DefaultGeocodeCachePath();
    batch.Places.Asking = StopAskingOnSignal;
    if (::isatty(STDERR_FILENO) == 1) {
        const double gap = double(geocoding.Gap.count()) / 1000;
        batch.Places.Progress = [gap](std::size_t asked, std::size_t toAsk) {
            const QString line =
                QCoreApplication::translate("tolvera-lookup",
                                            "addresses asked: %1 of %2 (one every %3 s at most)")
                    .arg(asked)
                    .arg(toAsk)
                    .arg(gap, 0, 'f', 1);
            Print(stderr, QStringLiteral("\r%1\x1b[K%2")
                              .arg(line, asked == toAsk ? QStringLiteral("\n") : QString()));
        };
    }
    return batch;
}

// The lines of the result workbook's 「出典」 sheet.
std::vector<std::pair<QString, QString>>
Sources(const Options& options, const TolveraUnit::TMeshTable* table, const std::string& sheet) {
    std::vector<std::pair<QString, QString>> lines = {
        {QStringLiteral("入力"),
         PathText(*options.Csv) +
             QStringLiteral(" (シート %1)").arg(QString::fromStdString(sheet))},
        {QStringLiteral("プログラム"),
         QStringLiteral("tolvera-lookup %1").arg(QLatin1String(TOLVERA_VERSION))},
        {QStringLiteral("実行日時"), QDateTime::currentDateTime().toString(Qt::ISODate)},
        {QStringLiteral("モデルのバージョン"),
         QStringLiteral("なし (ハザードサービスには問い合わせていません)")},
    };
    if (table) {
        const QFileInfo file(table->FullPath());
        lines.push_back({QStringLiteral("増幅率のテーブル"), file.fileName()});
        lines.push_back({QStringLiteral("テーブルの場所"), file.absoluteFilePath()});
        lines.push_back(
            {QStringLiteral("テーブルの大きさ"), QStringLiteral("%1 バイト").arg(file.size())});
        lines.push_back(
            {QStringLiteral("テーブルの日付"), file.lastModified().toString(Qt::ISODate)});
        lines.push_back({QStringLiteral("テーブルの規則"),
                         QStringLiteral("位置を旧日本測地系に変換し、それを含む 2分の1メッシュ "
                                        "(500 m、JIS X 0410) のコードで引いた値 (小数 4 桁)")});
    } else {
        lines.push_back(
            {QStringLiteral("増幅率のテーブル"), QStringLiteral("なし (factor 列は空です)")});
    }
    return lines;
}

// The first bytes of a list file, enough to tell its kind; empty for standard input.
std::string ListStartBytes(const std::string& path) {
    return path == "-" ? std::string() : Sites::FileStartBytes(path);
}

// Whether -o asks for a workbook.
bool WorkbookOut(const Options& options) {
    return options.Output &&
           QFileInfo(PathText(*options.Output)).suffix().toLower() == QStringLiteral("xlsx");
}

// A sheet looked up and written where -o says, as .xlsx or (-o OUT.csv) as CSV.
int WriteSheetResult(const Options& options, const Sites::Sheet& sheet,
                     TolveraUnit::TMeshTable* table) {
    Sites::SheetOutput output;
    output.Path = *options.Output;
    const QString suffix = QFileInfo(PathText(*options.Output)).suffix().toLower();
    output.Kind = suffix == QStringLiteral("csv") || suffix == QStringLiteral("txt")
                      ? Sites::SheetOutputKind::Csv
                      : Sites::SheetOutputKind::Xlsx;
    if (output.Kind == Sites::SheetOutputKind::Xlsx && suffix != QStringLiteral("xlsx"))
        Say(QCoreApplication::translate("tolvera-lookup",
                                        "%1 is written as an .xlsx workbook (the program writes "
                                        "workbooks as .xlsx only)")
                .arg(PathText(*options.Output)));
    output.Sources = Sources(options, table, sheet.Name);
    const Sites::BatchOutcome outcome =
        Sites::RunSheetBatch(sheet, table, WithPlaces(options), output);
    if (const std::optional<int> status =
            Failure(outcome, PathText(*options.Csv), PathText(*options.Output)))
        return *status;
    return Finish(outcome, outcome.Unanswered, TablePath(table),
                  output.Kind == Sites::SheetOutputKind::Xlsx
                      ? QCoreApplication::translate("tolvera-lookup", "an .xlsx workbook")
                      : QString());
}

// A site list kept as a workbook (or a CSV list whose result is to be one): read whole, looked
// up, written as .xlsx (or as CSV when -o names a .csv file).
int LookUpSheet(const Options& options, Sites::ListKind kind, TolveraUnit::TMeshTable* table) {
    if (options.Remote)
        return Usage(QCoreApplication::translate(
            "tolvera-lookup", "--remote takes CSV lists; save the sheet as CSV for it"));
    if (!options.Output)
        return Usage(QCoreApplication::translate(
            "tolvera-lookup",
            "a workbook's result is a workbook: name it with -o OUT.xlsx (or -o OUT.csv)"));
    const int input = OpenInput(*options.Csv);
    if (input < 0)
        return ExitIo;
    Sites::Sheet sheet;
    QString error;
    if (kind == Sites::ListKind::Csv) {
        const bool read = Sites::SheetFromCsv(input, options.Batch.Format, sheet, error);
        if (input != STDIN_FILENO)
            ::close(input);
        if (!read) {
            Say(QStringLiteral("%1: %2").arg(PathText(*options.Csv), error));
            return ExitIo;
        }
        return WriteSheetResult(options, sheet, table);
    }
    struct stat info {};
    constexpr off_t Largest = off_t(256) << 20;
    const bool tooLarge = ::fstat(input, &info) == 0 && info.st_size > Largest;
    ::close(input);
    if (tooLarge) {
        Say(QCoreApplication::translate("tolvera-lookup",
                                        "%1: a workbook of more than %2 MB is not read")
                .arg(PathText(*options.Csv))
                .arg(Largest >> 20));
        return ExitIo;
    }
    if (!Sites::ReadSheet(*options.Csv, kind, options.Sheet, sheet, error)) {
        if (error.startsWith(QStringLiteral("--sheet")))
            return Usage(error);
        Say(QStringLiteral("%1: %2").arg(PathText(*options.Csv), error));
        return ExitIo;
    }
    return WriteSheetResult(options, sheet, table);
}

int LookUpList(const Options& options, TolveraUnit::TMeshTable* table) {
    const Sites::ListKind kind = Sites::KindOfList(ListStartBytes(*options.Csv), *options.Csv);
    if (kind != Sites::ListKind::Csv || WorkbookOut(options))
        return LookUpSheet(options, kind, table);
    if (options.Sheet)
        return Usage(QCoreApplication::translate("tolvera-lookup",
                                                 "--sheet is for workbooks (.xlsx, .ods)"));
    const int input = OpenInput(*options.Csv);
    if (input < 0)
        return ExitIo;
    int output = -1;
    Sites::BatchOutcome outcome =
        Sites::RunLocalBatch(input, Opener(options.Output, output), table, WithPlaces(options));
    std::string closeError;
    if (!CloseOutput(output, false, closeError))
        outcome.Fail(Sites::BatchEnd::WriteFailed, closeError);
    if (const std::optional<int> status =
            Failure(outcome, PathText(*options.Csv), OutputName(options.Output)))
        return *status;
    return Finish(outcome, outcome.Unanswered, TablePath(table));
}

// A fresh file beside `target` for the result that is to replace it: made anew under a name of
// its own (never a file or link that is already there), with the permissions a new file gets.
// The descriptor, or -1 with the system's description in `error`.
int CreateBeside(const std::string& target, std::string& name, std::string& error) {
    name = target + "-XXXXXX.part";
    const int fd = ::mkostemps(name.data(), 5, O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return fd;
}

// The hazard curves' file (--curve): opened before the run, said when it cannot be written.
class CurveOutput {
public:
    explicit CurveOutput(const std::string& path)
        : FPath(path), FFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)),
          FFile(FFd) {
        if (FFd < 0)
            SayCannotWrite(errno);
    }
    ~CurveOutput() {
        if (FFd >= 0)
            ::close(FFd);
    }
    CurveOutput(const CurveOutput&) = delete;
    CurveOutput& operator=(const CurveOutput&) = delete;

    bool Opened() const { return FFd >= 0; }
    Sites::CurveFile& File() { return FFile; }

    // Writes what is left and closes the file; false after saying why it could not be written.
    // Says how many curves could not be had, and where the reasons are.
    bool Close() {
        const bool flushed = FFile.Flush();
        const int fd = std::exchange(FFd, -1);
        if (!flushed) {
            ::close(fd);
            Say(QCoreApplication::translate("tolvera-lookup", "cannot write %1: %2")
                    .arg(PathText(FPath), QString::fromStdString(FFile.SystemError())));
            return false;
        }
        if (::close(fd) != 0) {
            SayCannotWrite(errno);
            return false;
        }
        if (FFile.Missing() > 0)
            Say(QCoreApplication::translate("tolvera-lookup",
                                            "%1 of %2 hazard curves could not be had; %3 says why")
                    .arg(FFile.Missing())
                    .arg(FFile.Missing() + FFile.Curves())
                    .arg(PathText(FPath)));
        return true;
    }

private:
    void SayCannotWrite(int error) const {
        Say(QCoreApplication::translate("tolvera-lookup", "cannot write %1: %2")
                .arg(PathText(FPath), SystemText(error)));
    }

    std::string FPath;
    int FFd;
    Sites::CurveFile FFile;
};

int LookUpRemote(const Options& options, TolveraUnit::TMeshTable* table) {
    const std::optional<std::string> target = options.Output ? options.Output : options.Resume;
    const int input = OpenInput(*options.Csv);
    if (input < 0)
        return ExitIo;
    int previous = -1;
    if (options.Resume) {
        previous = ::open(options.Resume->c_str(), O_RDONLY | O_CLOEXEC);
        if (previous < 0 && errno != ENOENT) {
            const int error = errno;
            Say(QCoreApplication::translate("tolvera-lookup", "cannot read %1: %2")
                    .arg(PathText(*options.Resume), SystemText(error)));
            return ExitIo;
        }
    }
    // The earlier output is replaced only once the new one is whole: an interruption or a failed
    // write leaves it as it was.
    const bool replace = target && options.Resume &&
                         (!options.Output || *options.Output == *options.Resume ||
                          SameFile(*options.Output, *options.Resume));
    std::string partName;
    int output = -1;
    Sites::OutputOpener opener = replace ? Sites::OutputOpener([&](std::string& error) {
        output = CreateBeside(*target, partName, error);
        return output;
    })
                                         : Opener(target, output);

    Sites::RemoteSettings settings;
    settings.Asked = {options.Remote ? options.Versions : std::vector<int>(),
                      options.Fields,
                      options.Hazard,
                      {},
                      {}};
    if (options.Service) {
        settings.BaseUrl = *options.Service;
    } else {
        // The window's setting, by the window's rule: a value it cannot use is said, and the
        // default is asked instead.
        const Hazard::ServiceAddress service = Hazard::ReadServiceAddress();
        if (!service.Problem.isEmpty())
            Say(service.Problem);
        settings.BaseUrl = service.Url.toStdString();
    }
    settings.Gap = std::chrono::milliseconds(options.GapMs);
    settings.Jobs = options.Jobs;
    settings.Tries = options.Tries;
    settings.Backoff = std::chrono::milliseconds(options.BackoffMs);
    settings.Stop = &StopRequested;
    settings.Notice = [](const QString& notice) { Say(notice); };
    if (::isatty(STDERR_FILENO) == 1) {
        settings.Progress = [](const Sites::RemoteProgress& p) {
            const QString line = Sites::FormatProgress(p.Done, p.Total, p.DoneThisRun, p.Seconds);
            Print(stderr, QStringLiteral("\r%1\x1b[K%2")
                              .arg(line, p.Last ? QStringLiteral("\n") : QString()));
        };
    }
    StopAskingOnSignal();

    std::optional<CurveOutput> curves;
    if (options.Curve) {
        curves.emplace(*options.Curve);
        if (!curves->Opened())
            return ExitIo;
        settings.Asked.Curves = Hazard::DefaultCurveRequests();
        settings.Curve = [&curves](std::size_t row, const Hazard::CurveRequest& curve,
                                   const std::vector<std::string>& texts, const QString& error) {
            curves->File().Add(row, curve, texts, error);
        };
    }

    Sites::RemoteOutcome outcome =
        Sites::RunRemoteBatch(input, previous, opener, table, WithPlaces(options), settings);
    if (previous >= 0)
        ::close(previous);
    if (curves && !curves->Close())
        return ExitIo;
    std::string closeError;
    if (!CloseOutput(output, true, closeError))
        outcome.Fail(Sites::BatchEnd::WriteFailed, closeError);
    const bool whole = outcome.End == Sites::BatchEnd::Done ||
                       outcome.End == Sites::BatchEnd::TableCut ||
                       outcome.End == Sites::BatchEnd::NothingFound;
    if (replace && output >= 0) {
        // rename puts the new file in the place of the name OUT, a link included: OUT never
        // becomes a link, and no file a link points to is written.
        if (whole && ::rename(partName.c_str(), target->c_str()) != 0)
            outcome.Fail(Sites::BatchEnd::WriteFailed, std::string(std::strerror(errno)));
        if (outcome.End == Sites::BatchEnd::WriteFailed || !whole)
            ::unlink(partName.c_str());
    }
    if (outcome.PreviousIgnored)
        Say(QCoreApplication::translate("tolvera-lookup",
                                        "%1 has other columns; every row was asked again")
                .arg(PathText(*options.Resume)));
    const QString written = replace && !partName.empty() ? PathText(partName) : OutputName(target);
    if (const std::optional<int> status = Failure(outcome, PathText(*options.Csv), written)) {
        if (replace && outcome.End == Sites::BatchEnd::WriteFailed)
            Say(QCoreApplication::translate("tolvera-lookup", "%1 is unchanged")
                    .arg(PathText(*target)));
        return *status;
    }
    const int status = Finish(outcome, outcome.Unanswered, TablePath(table));
    return curves && curves->File().Missing() > 0 && status == ExitOk ? ExitBadRows : status;
}

} // namespace

int main(int argc, char** argv) {
    // For the program's folder and the texts' language only; no event loop, no screen. The
    // language is chosen before the arguments are read, so that usage errors speak it too.
    QCoreApplication application(argc, argv);
    ToolText::UseMessageLanguage();
    Options options;
    try {
        options = ParseArguments(argc, argv);
    } catch (const UsageRefusal& refusal) {
        return Usage(refusal.Message);
    }
    if (ToolCommon::AnswerHelpOrVersion(options, "tolvera-lookup",
                                        QCoreApplication::translate("tolvera-lookup", HelpText)))
        return ExitOk;
    std::unique_ptr<TolveraUnit::TMeshTable> table;
    if (!OpenTable(options, table))
        return ExitTable;
    if (options.Csv) {
        if (const std::optional<int> refused = RefuseOverwrites(options, table.get()))
            return *refused;
    }
    // A list resumed goes through the remote batch, which takes over an earlier run's rows (its
    // addresses' answers come from the cache), with or without the hazard service.
    if (options.Remote || options.Resume)
        return LookUpRemote(options, table.get());
    return options.Csv ? LookUpList(options, table.get()) : LookUpOne(options, table.get());
}
