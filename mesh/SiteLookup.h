#pragma once
// Many sites at once, as the command-line tools and the Python module look them up: WGS 84
// positions held as float32 in; for each, its Tokyo Datum position, its half-mesh code and, with
// a table, the table's factor, or why there is none.
//
// The arithmetic is the window's (WgsToTokyo, HalfMeshCode, the table's records: the batch forms
// of MeshCode.h give the same bits), so every code agrees with the window digit for digit. One
// rule is the batch's own: a position outside Japan, the hazard service's area, gets no code at
// all, and a message that says so and names the likely mistake. (The window computes a code for
// any position; in a list of sites, a code in the Pacific hides a typing error.)

#include "mesh/MeshCode.h"
#include "mesh/RecordOrder.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace TolveraUnit {
class TMeshTable;
}

namespace Mesh {

using TolveraUnit::TLatLon;

// Japan as the hazard service covers it: latitude 20 to 46, longitude 122 to 154, both ends
// included. NaN is outside.
bool InJapan(float latitude, float longitude);

// The likely mistake behind a position outside Japan: the position with its signs dropped, or
// with latitude and longitude swapped (or both), lies inside.
enum class PositionSlip { None, MinusSign, Swapped, SwappedAndMinusSign };
PositionSlip LikelySlip(float latitude, float longitude);

// "latitude -35.6895, longitude 139.6917 is outside Japan (...): a minus sign too many?": the
// area, and the hint of LikelySlip.
QString OutsideJapanMessage(float latitude, float longitude);

// The shortest text that reads back as the same float32 ("." always).
QString FloatText(float value);

enum class SiteStatus : std::uint8_t {
    Located,      // Tokyo position and code; no table was read
    Factor,       // ... and the table's record for the code (not 0)
    NoData,       // ... and the table holds no data for it: a record of 0, or a code outside
                  // the table's range
    TableCut,     // ... but the table ended before the code's record: it was cut (or rewritten)
                  // after it was opened whole, and no factor can be told
    OutsideJapan, // no code: OutsideJapanMessage
    Fault, // no code: the conversion or the code faulted (SiteMessage gives the window's text)
};

struct Site {
    TLatLon Tokyo{};          // with a code only
    std::uint32_t Code = 0;   // the half-mesh code as a number; 0 without one
    std::uint16_t Record = 0; // with SiteStatus::Factor: the factor x 10000
    SiteStatus Status = SiteStatus::OutsideJapan;
};

inline bool HasCode(const Site& site) {
    return site.Status <= SiteStatus::TableCut;
}

// The 9 digits of a code, zero-padded (no terminator).
void CodeDigits(std::uint32_t code, char out[TolveraUnit::HalfMeshCodeLength]) noexcept;

// Why a site has no code: OutsideJapanMessage, or the fault's text as the window shows it.
// Empty for a site with a code.
QString SiteMessage(const TLatLon& position, const Site& site);

// Positions to sites: Tokyo Datum position and code, no factor. Keeps its working storage from
// call to call, so that a batch allocates nothing per site.
class SiteLocator {
public:
    void Locate(const TLatLon* positions, std::size_t count, Site* sites);

    // The same for callers that keep each result in an array of its own (the Python module):
    // status[i] is Located, OutsideJapan or Fault; codes[i] the code, 0 without one; tokyo[i]
    // (when tokyo is given) the Tokyo Datum position, meaningful only with a code. The arrays
    // must not overlap.
    void LocateCodes(const TLatLon* positions, std::size_t count, std::uint32_t* codes,
                     SiteStatus* status, TLatLon* tokyo);

private:
    std::vector<TLatLon> FWgs;
    std::vector<TLatLon> FTokyo;
    std::vector<std::uint32_t> FCodeValues;
    std::vector<SiteStatus> FStatus;
    std::unique_ptr<std::uint8_t[]> FInside;
    std::unique_ptr<bool[]> FConverted;
    std::unique_ptr<bool[]> FCoded;
    std::size_t FFlagsSize = 0;
};

// The table's factor for every site that has a code: SiteStatus Factor, NoData or TableCut. The
// records of all the sites are read in one pass over the table in file order (the longer the batch,
// the fewer the reads per site). Keeps its working storage from call to call.
class FactorReader {
public:
    // False when another process held the table's lock throughout the lock wait: no site changed.
    bool Read(TolveraUnit::TMeshTable& table, Site* sites, std::size_t count) {
        return Read(table, count, [sites](std::size_t i) -> Site& { return sites[i]; });
    }

    // The same for sites kept elsewhere: siteAt(i) is the i-th of count.
    template <class SiteAt>
    bool Read(TolveraUnit::TMeshTable& table, std::size_t count, SiteAt&& siteAt) {
        FEntries.clear();
        for (std::size_t i = 0; i < count; ++i) {
            const Site& site = siteAt(i);
            const int code = static_cast<int>(site.Code);
            if (HasCode(site) && TolveraUnit::InTableRange(code))
                FEntries.push_back(RecordEntry(code, i));
        }
        const bool read = FReads.Read(table, FEntries, [&](std::size_t i, std::uint16_t record) {
            Site& site = siteAt(i);
            site.Record = record;
            site.Status = record == 0 ? SiteStatus::NoData : SiteStatus::Factor;
        });
        if (!read)
            return false;
        // A code outside the table's range: no data. A code in range whose record was not read
        // lies beyond the end of a table cut while it was held.
        for (std::size_t i = 0; i < count; ++i) {
            Site& site = siteAt(i);
            if (site.Status == SiteStatus::Located)
                site.Status = TolveraUnit::InTableRange(static_cast<int>(site.Code))
                                  ? SiteStatus::TableCut
                                  : SiteStatus::NoData;
        }
        return true;
    }

private:
    std::vector<std::uint64_t> FEntries;
    RecordReads FReads;
};

// Locate and, with a table, Read, for callers with a few positions at a time. False as Read.
bool LookUpSites(const TLatLon* positions, std::size_t count, TolveraUnit::TMeshTable* table,
                 Site* sites);

} // namespace Mesh
