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
        FOrder.push_back(RecordEntry(code, FEnds.size()));
    FSplits.push_back(FText.Size());
}

void TPendingRows::EndRow() {
    FEnds.push_back(FText.Size());
}

bool TPendingRows::WriteTo(TolveraUnit::TMeshTable& table, TOutput& out, std::string& error) {
    FFactorOf.assign(FEnds.size(), NoFactor);
    FReads.Read(table, FOrder,
                [this](std::size_t row, std::uint16_t record) { FFactorOf[row] = record; });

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
