/*
 * Converts plane survey coordinates to latitude and longitude with PROJ, one converter per zone
 * and datum. The constructor builds the PROJ operation and reads the zone's area of use, or leaves
 * a message in FError. Both Convert overloads end in the batch one, which accepts a point only if
 * it falls within the widened area. ZoneNumeral and ZoneNamed translate between zone numbers and
 * their Roman numerals.
 */
#include "sites/PlaneCoordinates.h"

#include <proj.h>

#include <QCoreApplication>
#include <QStringList>
#include <cmath>

namespace Sites {

namespace {

// The area of use is widened by this much on every side, in degrees (about 25 km).
constexpr double Margin = 0.25;

PJ_CONTEXT* Context(void* context) {
    return static_cast<PJ_CONTEXT*>(context);
}

PJ* Operation(void* operation) {
    return static_cast<PJ*>(operation);
}

} // namespace

QString ZoneNumeral(int zone) {
    static const QStringList numerals =
        QStringLiteral("I II III IV V VI VII VIII IX X XI XII XIII XIV XV XVI XVII XVIII XIX")
            .split(QLatin1Char(' '));
    // Zone 1 is at index 0, hence the subtraction; the range test must come first to keep the
    // index within the list.
    return zone >= FirstPlaneZone && zone <= LastPlaneZone ? numerals[zone - 1] : QString();
}

int ZoneNamed(const QString& text) {
    // Compatibility normalization turns full-width digits and the single-character Roman numerals
    // into plain ones: "９" becomes "9" and "Ⅸ" becomes "IX". Upper case then lets "ix" match.
    const QString plain = text.normalized(QString::NormalizationForm_KC).trimmed().toUpper();
    bool number = false;
    const int value = plain.toInt(&number);
    // A number is decided here alone: "20" gives 0 without trying the numerals.
    if (number)
        return value >= FirstPlaneZone && value <= LastPlaneZone ? value : 0;
    for (int zone = FirstPlaneZone; zone <= LastPlaneZone; ++zone)
        if (plain == ZoneNumeral(zone))
            return zone;
    return 0;
}

PlaneConverter::PlaneConverter(int zone, Datum datum) : FZone(zone) {
    if (zone < FirstPlaneZone || zone > LastPlaneZone) {
        FError = QCoreApplication::translate("tolvera-lookup",
                                             "%1 is no zone of the plane coordinates (1 to 19)")
                     .arg(zone);
        return;
    }
    PJ_CONTEXT* context = proj_context_create();
    // Stored at once, so that the destructor releases it whichever way the constructor returns.
    FContext = context;
    if (!context) {
        FError = QCoreApplication::translate("tolvera-lookup", "PROJ could not start");
        return;
    }
    proj_log_level(context, PJ_LOG_NONE);
    // The zones of JGD2011 are EPSG:6669 to 6687, those of the Tokyo Datum EPSG:30161 to 30179.
    const bool tokyo = datum == Datum::Tokyo;
    // The codes run in step with the zones: zone 9 is 6668 + 9 = EPSG:6677, or 30160 + 9 =
    // EPSG:30169 in the Tokyo Datum. The target is the geographic system of the same datum, so no
    // datum shift takes place here.
    const QByteArray source = "EPSG:" + QByteArray::number((tokyo ? 30160 : 6668) + zone);
    const char* target = tokyo ? "EPSG:4301" : "EPSG:6668";
    PJ* crs = proj_create(context, source.constData());
    double west = 0, south = 0, east = 0, north = 0;
    // PROJ reports -1000 for the bounds when the area is unknown, which the last test rules out.
    const bool area = crs &&
                      proj_get_area_of_use(context, crs, &west, &south, &east, &north, nullptr) &&
                      west > -1000;
    if (crs)
        proj_destroy(crs);
    PJ* operation = proj_create_crs_to_crs(context, source.constData(), target, nullptr);
    FOperation = operation;
    if (!operation || !area) {
        FError = QCoreApplication::translate("tolvera-lookup",
                                             "PROJ has no conversion from %1 (zone %2): %3")
                     .arg(QString::fromLatin1(source), ZoneNumeral(zone),
                          QString::fromUtf8(
                              proj_context_errno_string(context, proj_context_errno(context))));
        return;
    }
    FSouth = south - Margin;
    FNorth = north + Margin;
    FWest = west - Margin;
    FEast = east + Margin;
}

// The operation was made in the context, so it goes first.
PlaneConverter::~PlaneConverter() {
    if (FOperation)
        proj_destroy(Operation(FOperation));
    if (FContext)
        proj_context_destroy(Context(FContext));
}

// The bounds are inclusive, and a NaN fails every comparison.
bool PlaneConverter::InRange(double latitude, double longitude) const {
    return latitude >= FSouth && latitude <= FNorth && longitude >= FWest && longitude <= FEast;
}

bool PlaneConverter::Convert(double x, double y, double& latitude, double& longitude,
                             QString* why) const {
    bool ok = false;
    Convert(&x, &y, 1, &latitude, &longitude, &ok);
    // The message takes the margin off again, so it shows the area as recorded: a southern limit
    // of 35.00 is tested as 34.75 but printed as 35.00.
    if (!ok && why) {
        *why = !FError.isEmpty()
                   ? FError
                   : QCoreApplication::translate(
                         "tolvera-lookup",
                         "X %1 m, Y %2 m lies outside the area of zone %3 (latitude %4 to %5, "
                         "longitude %6 to %7): another zone, or X and Y swapped?")
                         .arg(x, 0, 'f', 3)
                         .arg(y, 0, 'f', 3)
                         .arg(ZoneNumeral(FZone))
                         .arg(FSouth + Margin, 0, 'f', 2)
                         .arg(FNorth - Margin, 0, 'f', 2)
                         .arg(FWest + Margin, 0, 'f', 2)
                         .arg(FEast - Margin, 0, 'f', 2);
    }
    return ok;
}

// The output arrays double as PROJ's working arrays, while x and y are read again afterwards for
// the range test, so the outputs must not overlap the inputs.
void PlaneConverter::Convert(const double* x, const double* y, std::size_t count, double* latitude,
                             double* longitude, bool* ok) const {
    for (std::size_t i = 0; i < count; ++i) {
        // In the zone's axis order (X north, Y east), out in EPSG:6668's (latitude, longitude).
        latitude[i] = x[i];
        longitude[i] = y[i];
    }
    // Transforms in place, with no heights or times. The count it returns is not needed, since
    // each point is checked below; PROJ marks a failed point with an infinite value.
    if (FOperation && count > 0)
        proj_trans_generic(Operation(FOperation), PJ_FWD, latitude, sizeof(double), count,
                           longitude, sizeof(double), count, nullptr, 0, 0, nullptr, 0, 0);
    for (std::size_t i = 0; i < count; ++i) {
        // A coordinate thousands of kilometres out: PROJ gives no number, or a far place.
        const bool finite = std::isfinite(x[i]) && std::isfinite(y[i]) &&
                            std::isfinite(latitude[i]) && std::isfinite(longitude[i]);
        // Without an operation the arrays still hold metres, so FOperation is part of the test.
        ok[i] = FOperation && finite && std::fabs(x[i]) < 1e7 && std::fabs(y[i]) < 1e7 &&
                InRange(latitude[i], longitude[i]);
        // A refused point becomes NaN, so that a leftover metre value or a far place cannot pass
        // for a position.
        if (!ok[i])
            latitude[i] = longitude[i] = std::nan("");
    }
}

} // namespace Sites
