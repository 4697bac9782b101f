#include "tools/lookup/PendingRows.h"

#include "mesh/MeshTable.h"
#include "tools/lookup/RecordOrder.h"

#include <memory>
#include <string_view>

namespace Lookup {

namespace {

constexpr std::uint32_t NoFactor = 0xffffffffu;

} // namespace

// Room for a full batch, reserved once a batch is long: what is never touched costs nothing, and
// nothing is copied as the arrays grow. (A short batch grows them as it goes.)
void TPendingRows::Prepare() {
    FText.Preallocate(MaxBytes + (std::size_t(1) << 20));
    FSplits.reserve(MaxRows);
    FEnds.reserve(MaxRows);
    FOrder.reserve(MaxRows);
}

void TPendingRows::MarkFactor(int code) {
    if (FEnds.size() == 4096 && FEnds.capacity() < MaxRows)
        Prepare();
    if (code != 0)
        FOrder.push_back(std::uint64_t(code - TolveraUnit::FirstTableCode) << 32 | FEnds.size());
    FSplits.push_back(FText.Size());
}

void TPendingRows::EndRow() {
    FEnds.push_back(FText.Size());
}

bool TPendingRows::WriteTo(TolveraUnit::TMeshTable& table, TOutput& out, std::string& error) {
    SortByRecord(FOrder, FScratch, FCounts);
    const std::size_t n = FOrder.size();
    FCodes.resize(n);
    FRecords.resize(n);
    if (FFoundSize < n) {
        FFound = std::make_unique_for_overwrite<bool[]>(n);
        FFoundSize = n;
    }
    for (std::size_t k = 0; k < n; ++k)
        FCodes[k] = static_cast<int>(FOrder[k] >> 32) + TolveraUnit::FirstTableCode;
    table.Records(FCodes.data(), n, FRecords.data(), FFound.get());
    FFactorOf.assign(FEnds.size(), NoFactor);
    for (std::size_t k = 0; k < n; ++k) {
        if (FFound[k])
            FFactorOf[FOrder[k] & 0xffffffffu] = FRecords[k];
    }

    bool ok = true;
    std::size_t start = 0;
    const char* text = FText.Data();
    for (std::size_t r = 0; r < FEnds.size() && ok; ++r) {
        TCsvText& o = out.Text();
        o.Append(std::string_view(text + start, FSplits[r] - start));
        if (FFactorOf[r] != NoFactor) {
            char factor[6];
            const int length =
                TolveraUnit::FactorDigits(static_cast<std::uint16_t>(FFactorOf[r]), factor);
            o.Append(std::string_view(factor, static_cast<std::size_t>(length)));
        }
        o.Append(std::string_view(text + FSplits[r], FEnds[r] - FSplits[r]));
        start = FEnds[r];
        ok = out.FlushIfFull(error);
    }
    FText.Clear();
    FSplits.clear();
    FEnds.clear();
    FOrder.clear();
    return ok;
}

} // namespace Lookup
