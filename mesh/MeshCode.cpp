/*
 * Runs the shared steps of MeshLanes.h for one position at a time. The datum conversion and the
 * half-mesh code each have a form that returns false with the fault's text, and a window form that
 * calls it and sends that text to the one shared reporter. The code is computed from Tokyo Datum
 * degrees, so the conversion comes first.
 */
#include "mesh/MeshCode.h"

#include "mesh/MeshLanes.h"

#include <utility>

namespace TolveraUnit {

using namespace MeshSteps;

namespace {

// Set by the window before any lookup runs; the user-interface thread is the only one that uses
// the reporting routines.
TFaultReporter faultReporter;

void Report(const QString& message) {
    if (faultReporter)
        faultReporter(message);
}

} // namespace

TFaultReporter SetFaultReporter(TFaultReporter reporter) {
    return std::exchange(faultReporter, std::move(reporter));
}

void WgsToTokyo(const TLatLon& Source, TLatLon& Dest) {
    QString error;
    if (!TryWgsToTokyo(Source, Dest, &error))
        Report(error);
}

bool TryWgsToTokyo(const TLatLon& Source, TLatLon& Dest, QString* error) noexcept {
    try {
        // Longitude is stored before latitude, so a latitude overflow leaves Dest with the
        // converted longitude and the source latitude.
        WgsToTokyoSteps(Source, Dest);
        return true;
    } catch (const Exception& fault) {
        CopyFaultText(fault, error);
        return false;
    }
}

bool DivRem(float Dividend, float Divisor, int& Quotient, float& Remainder) {
    return DivRemSteps(Dividend, Divisor, Quotient, Remainder);
}

QString ZeroPad(int Value, int Width) {
    if (Width <= 0)
        return QString();
    try {
        // ZeroPadInto overwrites all Width characters and adds no terminator.
        QByteArray text(Width, '0');
        ZeroPadInto(Value, Width, text.data());
        return QString::fromLatin1(text);
    } catch (...) {
        return QString();
    }
}

QString HalfMeshCode(float Latitude, float Longitude) {
    char digits[HalfMeshCodeLength];
    QString error;
    if (!HalfMeshCodeDigits(Latitude, Longitude, digits, &error)) {
        Report(error);
        return QString();
    }
    return QString::fromLatin1(digits, HalfMeshCodeLength);
}

bool HalfMeshCodeDigits(float Latitude, float Longitude, char out[HalfMeshCodeLength],
                        QString* error) noexcept {
    TLaneFaults<1> faults;
    // Latitude 35.75 is 2145 minutes: 53 remainder 25, then 5 remainder 0. Longitude 139.75 gives
    // 39, then 45 minutes / 7.5 = 6. The code is 533956001.
    HalfMeshLanes<1>(&Latitude, &Longitude, out, faults);
    if (!faults.Has(0))
        return true;
    faults.CopyText(0, error);
    return false;
}

} // namespace TolveraUnit
