#pragma once
// One position through the window's local lookup, for the command-line tool: the same reading,
// conversion, half-mesh code and table record as the window, with the messages the window would
// show collected as text instead.

#include "mesh/MeshCode.h"
#include "tools/lookup/LargeAllocator.h"
#include "tools/lookup/RecordOrder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TolveraUnit {
class TMeshTable;
}

namespace Lookup {

struct TRow {
    std::string_view LatText;
    std::string_view LonText;

    bool Read = false; // both texts are numbers within the float32 range
    TolveraUnit::TLatLon Position{};
    TolveraUnit::TLatLon Tokyo{};
    bool HasCode = false;
    char Code[TolveraUnit::HalfMeshCodeLength] = {};
    bool HasFactor = false;
    char Factor[6] = {};
    int FactorLength = 0;

    // What the window would have shown in message boxes, joined by "; "; empty when nothing.
    std::string Error;

    // Resets the results (not the texts); keeps the error text's storage for reuse.
    void Clear();
    void AddError(std::string_view message);
};

// The row's half-mesh code as a number, when it has one with a record in the table's range;
// otherwise false, code left as it was.
bool TableCode(const TRow& row, int& code);

// Runs rows through the lookup: reading, conversion, code (several side by side) and, when a
// table is given, the factor (the table's records read in file order). Rows whose Error is
// already set are left alone. Keeps its working storage from call to call, so that a batch
// allocates nothing per line.
class TLookup {
public:
    explicit TLookup(TolveraUnit::TMeshTable* table) : FTable(table) {}
    void Run(TRow* rows, std::size_t count);

private:
    void ReadFactors(TRow* rows);

    TolveraUnit::TMeshTable* FTable;
    std::vector<TolveraUnit::TLatLon> FWgs;
    std::vector<TolveraUnit::TLatLon> FTokyo;
    std::vector<std::size_t> FRowOf;
    std::vector<char> FCodes;
    std::unique_ptr<bool[]> FFlags; // conversions done, then codes computed
    std::size_t FFlagsSize = 0;
    TLargeVector<std::uint64_t> FOrder; // RecordEntry(code, row), in-range codes only
    TRecordReads FReads;
};

} // namespace Lookup
