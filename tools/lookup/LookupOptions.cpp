/*
 * Turns the command line into one Options value, and holds the help text and the messages about a
 * wrong command line. ParseArguments walks the arguments once, with a single index that moves on
 * when an option takes a value; lists of versions and fields go through helpers that check each
 * item. Checks between two options wait until the walk is over, so their order on the command line
 * does not matter. The parsing counts on UsageError not to return, while Usage returns a status
 * for its caller to pass on.
 */
#include "tools/lookup/LookupOptions.h"

#include "rtl/ToolText.h"
#include "sites/RemoteQuery.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string_view>

using namespace ToolCommon; // the list options, --help and --version
using namespace ToolText;   // texts out, in the message language

namespace {

// One raw string, so a closing parenthesis directly followed by a double quote would end it early.
// QT_TRANSLATE_NOOP only marks the text and leaves it a plain array; LookupHelp does the
// translating. Qt finds a translation by the whole source text, so after a change of even one
// character the untranslated text shows until the translation is matched to it again. The options,
// defaults and exit statuses are written out by hand here and must change together with the code.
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
  written. With --remote a workbook's result is a workbook (-o OUT.xlsx): the service's numbers
  as number cells, its texts as text cells (never formulas), 出典 naming the service and the
  model versions. A workbook is asked whole: --resume and --curve take CSV lists only.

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
  datum (日本測地系 or tokyo, 世界測地系 or wgs84; a blank cell: the list's), for positions and
  survey coordinates alike. An address has no datum: a row of an address list in the Tokyo
  Datum is an error, and --datum tokyo is refused for an address list.
  Survey coordinates. --plane N (1 to 19, or I to XIX) reads the header's X (northing) and Y
  (easting) columns, in metres, of that zone of the plane rectangular coordinate system
  (JGD2011), converted by PROJ; converted_lat, converted_lon give the position (JGD2011, as the
  service and GSI's maps take WGS 84). A coordinate outside the zone's area is an error. A 系
  (zone) column beside X and Y gives each row's zone, without --plane. With --datum tokyo (or
  日本測地系 in a 測地系 column) they are the Tokyo Datum's zones (EPSG:30161 to 30179),
  converted to Tokyo Datum latitude and longitude and coded as such.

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
                   pgv_cm_s,probability,error" (row: the list's data row from 1; pgv_cm_s: peak
                   velocity on the engineering bedrock in cm/s, before the site's ground;
                   probability: of reaching it in the period), as the service writes them; UTF-8, "," and LF. A curve that cannot be had is one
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

} // namespace

// Goes to standard error, so that results on standard output can be piped on. The message is put
// in by a single arg call, which does not look at the inserted text again: a file name holding
// "%1" comes out as it is.
void Say(const QString& message) {
    Print(stderr, QStringLiteral("tolvera-lookup: %1\n").arg(message));
}

// Says what is wrong with the command line; the exit status for it.
int Usage(const QString& message) {
    // The hint is translated on its own, so callers pass just their own sentence, without the
    // program's name or a line break.
    Print(stderr,
          QStringLiteral("tolvera-lookup: %1\n").arg(message) +
              QCoreApplication::translate("tolvera-lookup", "Try 'tolvera-lookup --help'.") +
              QLatin1Char('\n'));
    // Nothing ends here: the caller has to hand this status on, as RefuseOverwrites does.
    return ExitUsage;
}

namespace {

// The items of a comma-separated list, empty ones included.
std::vector<std::string> ListItems(const std::string& text) {
    // "1,,2" gives "1", "" and "2"; "1," gives "1" and ""; an empty text gives one empty item.
    // ParseVersions relies on this to refuse a stray comma instead of passing over it.
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // Without a further comma, comma is npos and the length comes out far too large, which
        // substr cuts to what is left. start is at most text.size(), reached after a comma at the
        // very end, and substr accepts that and gives an empty item.
        items.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return items;
        start = comma + 1;
    }
}

// Gives the versions in ascending order without doubles, so "3,1" becomes {1, 3}. One bad item
// refuses the whole list; there is no partial result.
std::vector<int> ParseVersions(const std::string& text) {
    std::vector<int> versions;
    for (const std::string& item : ListItems(text)) {
        int version = 0;
        const auto result = std::from_chars(item.data(), item.data() + item.size(), version);
        // from_chars stops at the first character that does not belong to the number and still
        // reports success, so the end pointer is checked as well: "2x" reads 2 but stops before
        // the x. It skips no blanks either, so "1, 2" is refused for its second item. A number too
        // large for int is told by ec.
        if (item.empty() || result.ec != std::errc() || result.ptr != item.data() + item.size() ||
            !Sites::IsServiceVersion(version))
            UsageError(
                QCoreApplication::translate(
                    "tolvera-lookup", "--versions takes versions from 1 to %1 separated by commas")
                    .arg(Sites::MaxServiceVersion));
        // Compared as numbers, not as text, so "1,01" names version 1 twice.
        if (std::find(versions.begin(), versions.end(), version) != versions.end())
            UsageError(
                QCoreApplication::translate("tolvera-lookup", "--versions names version %1 twice")
                    .arg(version));
        versions.push_back(version);
    }
    std::sort(versions.begin(), versions.end());
    return versions;
}

// Keeps the fields in the order given, where ParseVersions sorts. The help promises columns in a
// fixed order whatever the order of the list, so the order of this result must not be taken for
// that of the columns.
std::vector<Sites::ModelField> ParseFields(const std::string& text) {
    std::vector<Sites::ModelField> fields;
    for (const std::string& item : ListItems(text)) {
        // The lines below dereference field, so UsageError must not come back when no field has
        // that name.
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

// Tells a negative position from an option by the first two characters: "-35.6895" and "-.5" count
// as numbers, "-o" and a lone "-" do not. The rest is not looked at, so "-3x" passes as a position
// too, and no option may have a digit after its single dash. For a lone "-", arg[1] is the
// terminating null, so the text must be null-terminated. The cast keeps bytes above 127 within the
// range isdigit accepts.
bool LooksLikeNumber(const char* arg) {
    return arg[0] == '-' && (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.');
}

// The options that only --remote takes: given without it, they are a usage error rather than
// ignored (the list's own are told by TakeListOption, and so are --excel and --encoding-out).
constexpr std::array<std::string_view, 9> RemoteOnlyOptions{"--versions", "--fields",  "--hazard",
                                                            "--curve",    "--service", "--gap",
                                                            "--jobs",     "--tries",   "--backoff"};

// Compares whole arguments: "--gap" is found, "--gap=50" is not.
template <std::size_t N>
bool Among(const std::string& arg, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), arg) != names.end();
}

} // namespace

// Returns a command line that holds together, or one that asks for help or the version, for which
// the checks between options are skipped. After those checks, either Csv is set and Positionals is
// empty, or Positionals holds exactly two texts and Output, Resume and Curve are unset. The
// positions are still text here, not yet read as numbers.
Options ParseArguments(int argc, char** argv) {
    Options options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::size_t i = 0;
    // Takes the argument after the option and leaves i on it, so that the loop's ++i goes on to
    // the next option: with "-o out.csv --remote", i moves from 0 to 1 here and to 2 in the loop.
    // The value is taken whatever it looks like, so "-o --remote" names a file "--remote". With
    // nothing left, UsageError must end the run, or args[++i] would read past the end.
    auto value = [&](const char* name) -> std::string {
        if (i + 1 >= args.size())
            UsageError(QCoreApplication::translate("tolvera-lookup", "%1 needs a value")
                           .arg(QLatin1String(name)));
        return args[++i];
    };
    bool onlyPositionals = false;
    for (; i < args.size(); ++i) {
        // A reference into args, which is const, so it still names the option after value has
        // moved i on.
        const std::string& arg = args[i];
        // The test for an empty argument comes before arg[0] is looked at. An empty argument is
        // kept as a position, so it counts in the check of their number below instead of
        // vanishing. Negative numbers have to be picked out before the options, or "-35.6895"
        // would be taken for one.
        if (onlyPositionals || arg.empty() || arg[0] != '-' || LooksLikeNumber(arg.c_str())) {
            options.Positionals.push_back(arg);
            continue;
        }
        // Noted before a branch below takes the option and its value. It is only a note: --remote
        // may still follow, so the complaint waits until after the loop. A value that happens to
        // read "--gap" is passed over by value and does not count.
        options.RemoteOptionSeen = options.RemoteOptionSeen || Among(arg, RemoteOnlyOptions);
        // Works once: after it each argument is a position, a second "--" included.
        if (arg == "--") {
            onlyPositionals = true;
        } else if (options.TakeHelpOrVersion(arg)) {
            // nothing more to read for them
        } else if (TakeListOption(args, i, options)) {
            // how the list is read and placed
        } else if (arg == "--excel") {
            // Lets the check after the loop refuse --excel when no list is given, instead of
            // ignoring it.
            options.ListOptionSeen = true;
            options.Batch.Output.Excel = true;
        } else if (arg == "--encoding-out") {
            options.ListOptionSeen = true;
            options.Batch.Output.TextEncoding = Sites::EncodingNamed(value("--encoding-out"));
            // An unknown name leaves the field empty, which could not be told later from an option
            // that was not given, so it is refused on the spot.
            if (!options.Batch.Output.TextEncoding)
                UsageError(QCoreApplication::translate("tolvera-lookup",
                                                       "--encoding-out takes utf-8 or cp932"));
        } else if (arg == "--table") {
            Once(options.Table, "--table", value("--table"));
        } else if (arg == "-o" || arg == "--output") {
            // Both spellings fill the same field, and the messages call it -o whichever was typed.
            Once(options.Output, "-o", value("-o"));
        } else if (arg == "--remote") {
            options.Remote = true;
        } else if (arg == "--versions") {
            // A repeated --versions replaces the earlier list, since the test for doubles looks
            // within one list only. The same goes for --fields.
            options.Versions = ParseVersions(value("--versions"));
        } else if (arg == "--fields") {
            options.Fields = ParseFields(value("--fields"));
        } else if (arg == "--hazard") {
            const std::optional<Sites::HazardModel> model =
                Sites::HazardModelNamed(value("--hazard"));
            if (!model)
                UsageError(QCoreApplication::translate("tolvera-lookup", "--hazard takes Y2024"));
            options.Hazard = *model;
        } else if (TakeServiceOption(args, i, options)) {
            // which service, how politely
        } else if (arg == "--resume") {
            // Not among RemoteOnlyOptions: a list placed by its addresses can be resumed without
            // --remote.
            options.Resume = value("--resume");
        } else if (arg == "--curve") {
            options.Curve = value("--curve");
        } else {
            // An argument gets here only when the branches above, the three Take functions
            // included, have all turned it down. It is refused even next to --help, since it is
            // met during the walk.
            UsageError(QCoreApplication::translate("tolvera-lookup", "unknown option %1")
                           .arg(PathText(arg)));
        }
    }
    // Help and version win over the checks between options, so "--help --gap 50" is accepted
    // though --remote is missing. Errors met in the loop have ended the run before this point.
    if (options.Help || options.Version)
        return options;
    // The message lists the names in RemoteOnlyOptions by hand, so a name added there belongs here
    // too. As this comes before the test for --csv, "--gap 50 35.7 139.7" is told about --remote
    // first.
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
    CheckListOptions(options);
    // The two uses part here: a list, or one position. What belongs to one is refused for the
    // other rather than ignored, so that a forgotten --csv does not pass as a single lookup.
    if (options.Csv) {
        if (!options.Positionals.empty())
            UsageError(QCoreApplication::translate("tolvera-lookup",
                                                   "--csv takes no positions on the command line"));
    } else {
        if (options.Output)
            UsageError(QCoreApplication::translate("tolvera-lookup", "-o is for --csv"));
        // One flag stands for the whole group, so the message names all its options and not the
        // one that was given.
        if (options.ListOptionSeen)
            UsageError(QCoreApplication::translate(
                "tolvera-lookup",
                "--lat, --lon, --delimiter, --encoding, --header-row, --excel, --sheet, "
                "--encoding-out, --geocode, --no-geocode, --min-level, --geocode-gap, --datum "
                "and --plane are for --csv"));
        // Tested last, so that the more telling message comes first: "--excel 35.7" is told that
        // --excel is for --csv, not that the longitude is missing. Fewer than two and more than
        // two get messages of their own; "35.7 139.7 10" has three and is too many.
        if (options.Positionals.size() != 2)
            UsageError(options.Positionals.size() < 2
                           ? QCoreApplication::translate("tolvera-lookup",
                                                         "a latitude and a longitude are needed")
                           : QCoreApplication::translate("tolvera-lookup", "too many arguments"));
    }
    return options;
}

// Translated at the time of the call, because the array exists before any translator is installed.
// The context "tolvera-lookup" has to be the one given to QT_TRANSLATE_NOOP, or Qt finds no
// translation and returns the source text as it stands.
QString LookupHelp() {
    return QCoreApplication::translate("tolvera-lookup", HelpText);
}
