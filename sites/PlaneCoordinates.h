#pragma once
// Survey coordinates to positions: the plane rectangular coordinate system of Japan
// (平面直角座標系, JGD2011, zones I to XIX, EPSG:6669 to EPSG:6687) to JGD2011 latitude and
// longitude (EPSG:6668), converted by PROJ exactly as surveyors' tools do. JGD2011 is the
// datum that the hazard service and GSI's maps take as WGS 84 (they differ by centimetres).
//
// Older surveys give the same zones in the Tokyo Datum (EPSG:30161 to EPSG:30179): those are
// converted to Tokyo Datum latitude and longitude (EPSG:4301), whose half-mesh code is taken as
// given (Datum.h).
//
// X is the northing and Y the easting, in metres, as surveyors write them. A coordinate outside
// its zone's sensible range is refused rather than converted: the position must lie within the
// zone's area of use as EPSG records it (the prefectures the zone serves), widened by a quarter
// of a degree, so that a coordinate given with another zone's number, or with X and Y swapped,
// is an error and not a site a hundred kilometres away.

#include "sites/Datum.h"

#include <QString>
#include <cstddef>
#include <memory>

namespace Sites {

inline constexpr int FirstPlaneZone = 1;
inline constexpr int LastPlaneZone = 19;

// "I" ... "XIX"; empty for a number that is no zone.
QString ZoneNumeral(int zone);

// A zone's number from "9", "IX" or "ix" (full-width forms too); 0 for anything else.
int ZoneNamed(const QString& text);

// One zone's conversion, for one thread at a time.
class PlaneConverter {
public:
    // The zone's number (1 to 19) and its datum; Error() says when PROJ could not make the
    // conversion.
    explicit PlaneConverter(int zone, Datum datum = Datum::Wgs84);
    ~PlaneConverter();
    PlaneConverter(const PlaneConverter&) = delete;
    PlaneConverter& operator=(const PlaneConverter&) = delete;

    // Empty when the conversion stands.
    const QString& Error() const { return FError; }
    int Zone() const { return FZone; }

    // One coordinate; false, with why (when `why` is given), when it lies outside the zone's
    // sensible range or is no finite number.
    bool Convert(double x, double y, double& latitude, double& longitude,
                 QString* why = nullptr) const;

    // Many at once (the same results): ok[i] tells whether latitude[i], longitude[i] stand.
    void Convert(const double* x, const double* y, std::size_t count, double* latitude,
                 double* longitude, bool* ok) const;

private:
    bool InRange(double latitude, double longitude) const;

    int FZone;
    QString FError;
    void* FContext = nullptr;                            // PJ_CONTEXT*, kept out of the header
    void* FOperation = nullptr;                          // PJ*
    double FSouth = 0, FNorth = 0, FWest = 0, FEast = 0; // the area of use, widened
};

} // namespace Sites
