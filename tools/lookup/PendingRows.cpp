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
void TPendingRows::PrepareFor(std::size_t rows) {
    if (rows < 4096 || FEnds.capacity() >= MaxRows)
        return;
    FText.Preallocate(MaxBytes + (std::size_t(1) << 20));
    FSplits.reserve(MaxRows);
    FEnds.reserve(MaxRows);
    FOrder.reserve(MaxRows);
}

void TPendingRows::MarkFactor(int code) {
    PrepareFor(FEnds.size() + 1);
    if (code != 0)
        FOrder.push_back(RecordEntry(code, FEnds.size()));
    FSplits.push_back(FText.Size());
}

void TPendingRows::EndRow() {
    FEnds.push_back(FText.Size());
}

void TPendingRows::Append(TPendingRows& part) {
    PrepareFor(FEnds.size() + part.FEnds.size());
    const std::size_t base = FText.Size();
    const std::size_t firstRow = FEnds.size();
    FText.Append(std::string_view(part.FText.Data(), part.FText.Size()));
    for (const std::size_t split : part.FSplits)
        FSplits.push_back(base + split);
    for (const std::size_t end : part.FEnds)
        FEnds.push_back(base + end);
    // The row sits in the entry's low 32 bits; rows stay far below 2^32 (MaxRows).
    for (const std::uint64_t entry : part.FOrder)
        FOrder.push_back(entry + firstRow);
    part.Clear();
}

void TPendingRows::Clear() noexcept {
    FText.Clear();
    FSplits.clear();
    FEnds.clear();
    FOrder.clear();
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
    Clear();
    return ok;
}

} // namespace Lookup
