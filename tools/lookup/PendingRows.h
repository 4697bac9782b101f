#pragma once
// Finished output rows that wait for their factor: their text is kept with the factor's place
// marked, and the table is read once for all of them, in file order.
//
// Why wait: the records of a large batch are spread over hundreds of megabytes of the table.
// Read once in file order, a million of them cost a few large reads; read block by block, every
// block would go over the same stretch of the file again.

#include "tools/lookup/CsvOutput.h"
#include "tools/lookup/CsvText.h"
#include "tools/lookup/LargeAllocator.h"
#include "tools/lookup/RecordOrder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TolveraUnit {
class TMeshTable;
}

namespace Lookup {

class TPendingRows {
public:
    // The text of the row being written goes here.
    TCsvText& Text() noexcept { return FText; }

    // The row written so far stops where its factor goes. code: the row's half-mesh code when it
    // has a record in the table's range (see TableCode), else 0: the factor stays empty.
    void MarkFactor(int code);
    // The row's text (after the factor) is complete.
    void EndRow();

    // Moves the rows of another set (written apart, for instance on another thread) after these.
    void Append(TPendingRows& part);
    // Forgets every row (and text written without rows).
    void Clear() noexcept;

    bool Empty() const noexcept { return FEnds.empty(); }
    // Enough rows (or text) gathered: write them before taking more.
    bool Full() const noexcept { return FEnds.size() >= MaxRows || FText.Size() >= MaxBytes; }

    // Reads every pending row's factor and writes the rows, in order, to out; then holds none.
    // False (with the system's description) when writing failed.
    bool WriteTo(TolveraUnit::TMeshTable& table, TOutput& out, std::string& error);

private:
    static constexpr std::size_t MaxRows = std::size_t(1) << 20;
    static constexpr std::size_t MaxBytes = std::size_t(96) << 20;

    // Reserves room for a full batch once rows reach a long batch's size.
    void PrepareFor(std::size_t rows);

    TCsvText FText;
    TLargeVector<std::size_t> FSplits;  // per row: where its factor goes in FText
    TLargeVector<std::size_t> FEnds;    // per row: where its text ends
    TLargeVector<std::uint64_t> FOrder; // RecordEntry(code, row), rows with a record only
    TRecordReads FReads;
    TLargeVector<std::uint32_t> FFactorOf; // per row: its record, or NoFactor
};

} // namespace Lookup
