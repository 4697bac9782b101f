/*
 * Works out, from records handed over one at a time, where a table begins and which columns give
 * each row its position. Offer looks at each record and either asks for more, settles the layout
 * or refuses; End settles what is still open when the input runs out. A record that names columns
 * goes through FromHeader or FromPlaneHeader, and the first non-blank one may instead go through
 * FromFirstRecord. These paths fill FLayout, and nearly all of them close through Finish, which
 * applies the user's own columns last, over what the header gave. Refusals leave their message in
 * FError.
 */
#include "sites/Columns.h"

#include "sites/HeaderNames.h"
#include "sites/SiteRows.h"
#include "sites/TextEncoding.h"

#include <QCoreApplication>
#include <algorithm>

namespace Sites {

namespace {

bool IsAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Gives the number a choice spells, or nothing when it must be read as a column's name. At most
// six digits are taken, so std::stoul cannot overflow; a longer run of digits counts as a name.
// "0" does come back as a number: Chosen is where it is refused.
std::optional<std::size_t> ColumnNumber(const std::string& text) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<std::size_t>(std::stoul(text));
}

// False for a choice not given as well as for a number, so callers may pass the options unchecked.
bool ByName(const std::optional<std::string>& choice) {
    return choice && !ColumnNumber(*choice);
}

QString Listed(const QStringList& names) {
    return names.join(QStringLiteral(", "));
}

// Declared ahead because HasPlaneAxes uses it before its definition.
bool IsPlaneAxis(const QString& name, char axis);

bool HasPlaneAxes(const QStringList& names) {
    return std::any_of(names.begin(), names.end(),
                       [](const QString& name) { return IsPlaneAxis(name, 'x'); }) &&
           std::any_of(names.begin(), names.end(),
                       [](const QString& name) { return IsPlaneAxis(name, 'y'); });
}

// A column naming each row's plane zone (系, 座標系, 系番号, zone) or its datum (測地系, datum).
bool IsZoneName(const QString& name) {
    const QString plain = PlainName(name);
    for (const char* word : {"系", "座標系", "系番号", "zone", "平面直角座標系"})
        if (plain == QString::fromUtf8(word))
            return true;
    return false;
}

bool IsDatumName(const QString& name) {
    const QString plain = PlainName(name);
    return plain == QString::fromUtf8("測地系") || plain == QLatin1String("datum");
}

// A survey coordinate's column: "X", "X座標" ("x(m)" too), for axis 'x' or 'y'.
bool IsPlaneAxis(const QString& name, char axis) {
    const QString plain = PlainName(name);
    const QString letter{QLatin1Char(axis)};
    return plain == letter || plain == letter + QString::fromUtf8("座標");
}

} // namespace

bool BeginsLikeNumber(const QString& text) {
    // NFKC turns full-width digits, signs and points into plain ones, so "１２" is read like "12".
    // It leaves U+2212 as it is, which is why that sign is replaced separately.
    QString t = text.normalized(QString::NormalizationForm_KC).trimmed();
    t.replace(QChar(0x2212), QLatin1Char('-')); // the minus sign of word processors
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    if (i < t.size() && IsAsciiDigit(t[i]))
        return true;
    // A point counts only with a digit right after it: "-.5" begins like a number, "." and "-" do
    // not. The bound on i + 1 keeps a text that ends in the point from being read past its end.
    return i + 1 < t.size() && t[i] == QLatin1Char('.') && IsAsciiDigit(t[i + 1]);
}

// Returns the refused state so that a caller can store the message and leave in one statement.
LayoutFinder::State LayoutFinder::Refuse(const QString& message) {
    FError = message;
    return State::Refused;
}

namespace {

QString PlaneHeaderMissing(const QStringList& names) {
    return QCoreApplication::translate(
               "tolvera-lookup",
               "--plane: the header needs one X column (northing) and one Y column (easting), in "
               "metres; the columns found: %1; name them with --lat and --lon")
        .arg(Listed(names));
}

} // namespace

// Picks the message by what the user asked for: X and Y columns with --plane, the given names with
// --lat or --lon, otherwise the known header words. The names listed come from FWidest, since the
// last record looked at may be a short one that says little about the table.
LayoutFinder::State LayoutFinder::RefuseNoHeader() {
    if (FChoice.PlaneZone != 0 && !ChosenByName())
        return Refuse(PlaneHeaderMissing(FWidest));
    if (ChosenByName())
        return Refuse(QCoreApplication::translate(
                          "tolvera-lookup",
                          "no row of the list names the columns given to --lat and --lon; the "
                          "columns found: %1")
                          .arg(Listed(FWidest)));
    return Refuse(QCoreApplication::translate(
                      "tolvera-lookup",
                      "no header names the position's columns (緯度 and 経度, 北緯 and 東経, lat "
                      "and lon, or one column such as 緯度経度); the columns found: %1. Name them "
                      "with --lat and --lon, or the header's row with --header-row")
                      .arg(Listed(FWidest)));
}

bool LayoutFinder::AboveNumberedColumns(const std::vector<Field>& fields, std::size_t index) const {
    // At the last row of the search this answers no, so that Offer goes on to decide instead of
    // setting one more row aside.
    if (FNonBlank != 0 || !FChoice.Latitude || !FChoice.Longitude || ChosenByName() ||
        index + 1 >= HeaderSearchRows)
        return false;
    const auto filled = [&](const std::string& choice) {
        // The number counts from 1 and the fields from 0, hence the check from 1 and the step down
        // by one. A number beyond the record's end counts as not filled, which covers titles that
        // are not padded.
        const std::optional<std::size_t> number = ColumnNumber(choice);
        return number && *number >= 1 && *number <= fields.size() &&
               !fields[*number - 1].Value.empty();
    };
    const auto cells = std::count_if(fields.begin(), fields.end(),
                                     [](const Field& field) { return !field.Value.empty(); });
    // With --lat 2 and --lon 3, a row holding only a title in column 1 is set aside. The same row
    // with --lat 1 is not, because its one cell stands in a position column.
    return cells == 1 && !filled(*FChoice.Latitude) && !filled(*FChoice.Longitude);
}

bool LayoutFinder::ChosenByName() const {
    return ByName(FChoice.Latitude) || ByName(FChoice.Longitude);
}

// Tells whether a record can serve as the header. Names given by the user replace the built-in
// words entirely: each given name must be present, and a choice made by number is passed over
// since it says nothing about names.
bool LayoutFinder::NamesColumns(const QStringList& names) const {
    if (ChosenByName()) {
        for (const auto* choice : {&FChoice.Latitude, &FChoice.Longitude}) {
            if (!ByName(*choice))
                continue;
            const QString wanted = PlainName(QString::fromStdString(**choice));
            if (std::none_of(names.begin(), names.end(),
                             [&](const QString& name) { return PlainName(name) == wanted; }))
                return false;
        }
        return true;
    }
    // With --plane only an X and a Y column make a header, so a row with just latitude and
    // longitude names is passed by. Without it, X and Y need a zone column beside them, as two
    // such letters alone say too little.
    const bool axes = HasPlaneAxes(names);
    if (FChoice.ReadPlaces && FChoice.PlaneZone != 0)
        return axes;
    // Survey coordinates whose zone each row names.
    if (FChoice.ReadPlaces && axes && std::any_of(names.begin(), names.end(), IsZoneName))
        return true;
    return std::any_of(names.begin(), names.end(),
                       [](const QString& name) { return RoleOfName(name) != ColumnRole::Other; });
}

// The choice must be set, as it is read without a check; Finish tests that first. On failure the
// message is already stored and `column` is left alone. A number is not compared with the table's
// width here: Finish does that once both columns are known. When several header fields share the
// wanted name, the first is taken.
bool LayoutFinder::Chosen(const std::optional<std::string>& choice, const char* option,
                          std::size_t& column) {
    if (const std::optional<std::size_t> number = ColumnNumber(*choice)) {
        if (*number == 0) {
            Refuse(QCoreApplication::translate(
                       "tolvera-lookup", "%1 takes a column number from 1, or a column's name")
                       .arg(QLatin1String(option)));
            return false;
        }
        column = *number - 1;
        return true;
    }
    const QString wanted = PlainName(QString::fromStdString(*choice));
    for (qsizetype i = 0; i < FNames.size(); ++i) {
        if (PlainName(FNames[i]) == wanted) {
            column = static_cast<std::size_t>(i);
            return true;
        }
    }
    // The three texts go in through one arg call, so a "%1" inside a column's name is not taken
    // for a place to fill.
    Refuse(QCoreApplication::translate("tolvera-lookup",
                                       "%1 %2: the header has no column of that name; it has: %3")
               .arg(QLatin1String(option), QString::fromStdString(*choice), Listed(FNames)));
    return false;
}

LayoutFinder::State LayoutFinder::Offer(const std::vector<Field>& fields) {
    // Counts every record, blank ones too, so that the index agrees with the row number of
    // --header-row.
    const std::size_t index = FOffered++;
    const bool blank = std::all_of(fields.begin(), fields.end(),
                                   [](const Field& field) { return field.Value.empty(); });
    // The first record is a possible header and its field count is in FLayout.Columns. If it had 5
    // fields, blank records and those with 5 keep the question open, and the first with another
    // count settles it: no header. This can run to the end of the list, as the search limit is not
    // applied here.
    if (FCountingFields)
        return blank || fields.size() == FLayout.Columns ? State::NeedMore : Finish(false);
    FNames.clear();
    for (const Field& field : fields)
        FNames << FCodec.Decode(Unquoted(field));
    if (FChoice.HeaderRow) {
        // For --header-row 3 the records at index 0 and 1 are passed over; the one at index 2 is
        // the header, with a Lead of 2.
        if (index + 1 < *FChoice.HeaderRow)
            return State::NeedMore;
        FLayout.Lead = index;
        if (blank)
            return Refuse(
                QCoreApplication::translate("tolvera-lookup", "--header-row %1: that row is blank")
                    .arg(*FChoice.HeaderRow));
        FWidest = FNames;
        return FromHeader();
    }
    // Rows set aside here do not raise FNonBlank, so the record after a title still gets the first
    // record's test below.
    if (blank || AboveNumberedColumns(fields, index))
        return State::NeedMore;
    if (FNames.size() > FWidest.size())
        FWidest = FNames;
    ++FNonBlank;
    if (NamesColumns(FNames)) {
        FLayout.Lead = index;
        return FromHeader();
    }
    // Only the first non-blank record may show that the list has no header; numbers further down
    // prove nothing about what stands above them. When counting has begun, NeedMore must be
    // returned at once, or the search limit below could refuse the list.
    if (FNonBlank == 1 && !ChosenByName()) {
        const State state = FromFirstRecord(fields, index);
        if (state != State::NeedMore || FCountingFields)
            return state;
    }
    return index + 1 >= HeaderSearchRows ? RefuseNoHeader() : State::NeedMore;
}

// Called only when no column is chosen by name, so a Latitude choice here is a number.
LayoutFinder::State LayoutFinder::FromFirstRecord(const std::vector<Field>& fields,
                                                  std::size_t index) {
    FLayout.Columns = fields.size();
    if (FChoice.Latitude) {
        // Numbered columns: the first record is a header when nothing of it looks like a number
        // and the records after it have as many fields.
        if (std::any_of(FNames.begin(), FNames.end(), BeginsLikeNumber))
            return Finish(false);
        FCountingFields = true;
        FLayout.Lead = index;
        return State::NeedMore;
    }
    Mesh::TLatLon position{};
    // Without numbered columns, the first two fields must read as a valid position. The layout's
    // defaults, columns 0 and 1, then stand as they are.
    if (fields.size() >= 2 && ReadPositionText(FNames[0], FNames[1], position) == RowFault::None)
        return Finish(false);
    return State::NeedMore;
}

// Sorts the header's fields by role and tries the sources in a fixed order: plane coordinates,
// addresses, the user's columns, one combined column, then separate latitude and longitude
// columns. FNames must hold the header's own fields.
LayoutFinder::State LayoutFinder::FromHeader() {
    FLayout.Columns = static_cast<std::size_t>(FNames.size());
    std::vector<std::size_t> latitudes, longitudes, pairs, addresses;
    for (qsizetype i = 0; i < FNames.size(); ++i) {
        const auto column = static_cast<std::size_t>(i);
        switch (RoleOfName(FNames[i])) {
        case ColumnRole::Latitude:
            latitudes.push_back(column);
            break;
        case ColumnRole::Longitude:
            longitudes.push_back(column);
            break;
        case ColumnRole::Position:
            pairs.push_back(column);
            break;
        case ColumnRole::Address:
            addresses.push_back(column);
            break;
        case ColumnRole::Other:
            break;
        }
    }
    if (!addresses.empty())
        FLayout.Address = addresses.front();
    // With ReadPlaces false the loop does not run, so neither column is set and the zone test
    // below cannot succeed. The first column of each kind is kept.
    for (qsizetype i = 0; i < FNames.size() && FChoice.ReadPlaces; ++i) {
        if (IsDatumName(FNames[i]) && !FLayout.DatumColumn)
            FLayout.DatumColumn = static_cast<std::size_t>(i);
        if (IsZoneName(FNames[i]) && !FLayout.ZoneColumn)
            FLayout.ZoneColumn = static_cast<std::size_t>(i);
    }
    // A zone column alone does not decide for plane coordinates: any latitude, longitude or
    // combined column in the header wins over X and Y unless --plane is given.
    if ((FChoice.ReadPlaces && FChoice.PlaneZone != 0) ||
        (FLayout.ZoneColumn && HasPlaneAxes(FNames) && latitudes.empty() && longitudes.empty() &&
         pairs.empty()))
        return FromPlaneHeader();
    const bool noPosition = latitudes.empty() && longitudes.empty() && pairs.empty();
    const GeocodeChoice geocode = FChoice.ReadPlaces ? FChoice.Geocode : GeocodeChoice::Off;
    if (geocode == GeocodeChoice::On ||
        (geocode == GeocodeChoice::Auto && noPosition && !addresses.empty() && !FChoice.Latitude)) {
        if (addresses.empty())
            return Refuse(QCoreApplication::translate(
                              "tolvera-lookup",
                              "--geocode: the header names no address column (住所, 所在地 or "
                              "address); the columns found: %1")
                              .arg(Listed(FNames)));
        // The position comes from the address: the one column stands for both.
        FLayout.Place = PlaceKind::Address;
        // Combined must be set, or Finish would refuse the layout for having both coordinates in
        // one column.
        FLayout.Combined = true;
        FLayout.Latitude = FLayout.Longitude = addresses.front();
        return Finish(true);
    }
    if (FChoice.Latitude)
        return Finish(true); // the user's columns, by name or number
    // A combined column is considered only when neither coordinate has a column of its own;
    // otherwise it is ignored.
    if (latitudes.empty() && longitudes.empty()) {
        if (pairs.size() == 1) {
            FLayout.Combined = true;
            FLayout.Latitude = FLayout.Longitude = pairs.front();
            return Finish(true);
        }
        if (pairs.size() > 1)
            return Refuse(QCoreApplication::translate(
                              "tolvera-lookup",
                              "two position columns in the header, %1 and %2; name one with "
                              "--lat and --lon")
                              .arg(FNames[static_cast<qsizetype>(pairs[0])],
                                   FNames[static_cast<qsizetype>(pairs[1])]));
        // Reached when geocoding is off, by option or because places are not read. The address
        // column is named so that the user sees it was found.
        if (!addresses.empty())
            return Refuse(
                QCoreApplication::translate(
                    "tolvera-lookup",
                    "the header names an address column (%1) but no position columns; "
                    "the columns found: %2")
                    .arg(FNames[static_cast<qsizetype>(addresses.front())], Listed(FNames)));
        // Reached, for instance, when --header-row points at a row without known names; Offer has
        // put that row in FWidest, so the message lists it.
        return RefuseNoHeader();
    }

    // A header that names the position: one column for each.
    const struct {
        const std::vector<std::size_t>& Found;
        // A reference into FLayout, so setting Column in the loop below writes the layout itself
        // although the array is const.
        std::size_t& Column;
        const char* Missing;
        const char* Twice;
    } coordinates[] = {
        {latitudes, FLayout.Latitude,
         QT_TRANSLATE_NOOP("tolvera-lookup",
                           "no latitude column (緯度, 北緯, lat or latitude) in the header; it "
                           "has: %1; name it with --lat"),
         QT_TRANSLATE_NOOP("tolvera-lookup",
                           "two latitude columns in the header, %1 and %2; name one with --lat")},
        {longitudes, FLayout.Longitude,
         QT_TRANSLATE_NOOP("tolvera-lookup",
                           "no longitude column (経度, 東経, lon, lng, long or longitude) in the "
                           "header; it has: %1; name it with --lon"),
         QT_TRANSLATE_NOOP("tolvera-lookup",
                           "two longitude columns in the header, %1 and %2; name one with --lon")},
    };
    for (const auto& c : coordinates) {
        if (c.Found.empty())
            return Refuse(
                QCoreApplication::translate("tolvera-lookup", c.Missing).arg(Listed(FNames)));
        // Two candidates are refused rather than the first taken, since picking the wrong one
        // would misplace every row without a sign.
        if (c.Found.size() > 1)
            return Refuse(QCoreApplication::translate("tolvera-lookup", c.Twice)
                              .arg(FNames[static_cast<qsizetype>(c.Found[0])],
                                   FNames[static_cast<qsizetype>(c.Found[1])]));
        c.Column = c.Found.front();
    }
    return Finish(true);
}

LayoutFinder::State LayoutFinder::FromPlaneHeader() {
    FLayout.Place = PlaceKind::Plane;
    // Stays 0 when the header's zone column brought us here; each row then names its own zone.
    FLayout.PlaneZone = FChoice.PlaneZone;
    if (FChoice.Latitude || FChoice.Longitude)
        return Finish(true); // X and Y named by the user
    std::vector<std::size_t> xs, ys;
    for (qsizetype i = 0; i < FNames.size(); ++i) {
        if (IsPlaneAxis(FNames[i], 'x'))
            xs.push_back(static_cast<std::size_t>(i));
        if (IsPlaneAxis(FNames[i], 'y'))
            ys.push_back(static_cast<std::size_t>(i));
    }
    // Exactly one of each is required: a header with both "X" and "X座標" has two X columns and is
    // refused.
    if (xs.size() != 1 || ys.size() != 1)
        return Refuse(PlaneHeaderMissing(FNames));
    FLayout.Latitude = xs.front();
    FLayout.Longitude = ys.front();
    return Finish(true);
}

LayoutFinder::State LayoutFinder::End() {
    // Every record after the first had its field count or was blank, so the first is the header. A
    // list of that one record is a header with no rows.
    if (FCountingFields)
        return Finish(true);
    // Must come before the FNonBlank test: with --header-row that count is never raised, and a
    // list that is too short would pass for an empty one.
    if (FChoice.HeaderRow)
        return Refuse(
            QCoreApplication::translate("tolvera-lookup", "--header-row %1: the list has %2 rows")
                .arg(*FChoice.HeaderRow)
                .arg(FOffered));
    if (FNonBlank == 0) {
        // No record at all: an empty list, with the columns a list without a header has.
        FLayout = Layout{};
        FLayout.Columns = 2;
        return State::Decided;
    }
    return RefuseNoHeader();
}

// Closes the layout. It needs FLayout.Columns set beforehand, and FNames holding the header when a
// column is chosen by name, because Chosen searches there.
LayoutFinder::State LayoutFinder::Finish(bool header) {
    FLayout.Header = header;
    // Without a header nothing stands above the table, so rows passed over earlier belong to the
    // list's own rows.
    if (!header)
        FLayout.Lead = 0;
    if (FChoice.Latitude && !Chosen(FChoice.Latitude, "--lat", FLayout.Latitude))
        return State::Refused;
    if (FChoice.Longitude && !Chosen(FChoice.Longitude, "--lon", FLayout.Longitude))
        return State::Refused;
    if (FLayout.Latitude == FLayout.Longitude && !FLayout.Combined)
        return Refuse(
            QCoreApplication::translate("tolvera-lookup", "--lat and --lon name the same column"));
    // The columns count from 0, so --lat 3 and --lon 5 are stored as 2 and 4 and need 5 columns; a
    // header of 4 is refused.
    const std::size_t needed = std::max(FLayout.Latitude, FLayout.Longitude) + 1;
    if (header && needed > FLayout.Columns)
        return Refuse(QCoreApplication::translate(
                          "tolvera-lookup",
                          "column %1 is named for the position, but the header has %2 columns")
                          .arg(needed)
                          .arg(FLayout.Columns));
    // Without a header, a short first row is a row with an error, not a usage error.
    FLayout.Columns = std::max(FLayout.Columns, needed);
    return State::Decided;
}

} // namespace Sites
