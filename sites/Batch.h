#pragma once
// What the two batches share: the user's choices, what a run came to, and how the output is
// opened.

#include "sites/Columns.h"
#include "sites/CsvFormat.h"
#include "sites/PlaceRows.h"

#include <QString>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>

namespace Sites {

struct BatchOptions {
    FormatChoice Format;
    ColumnChoice Columns;
    OutputChoice Output;
    PlaceChoice Places;
};

// How a run ended. Every end but Done comes with a message (BatchOutcome::Message); the driver
// decides what exit status each one gives.
enum class BatchEnd : std::uint8_t {
    Done,         // every row read was written
    ReadFailed,   // reading the list failed: the system's description
    WriteFailed,  // writing the output failed: the system's description
    OutOfMemory,  // the run could not have the memory it needed
    NotText,      // the list is no text the program reads: nothing written
    ColumnsUnfit, // the columns named do not fit the list: nothing written
    RowTooLong,   // a row longer than MaxRowBytes: nothing of it or after it was read
    TableCut,     // the table ended before a record it must hold (cut while the run read it):
                  // those rows are errors, the rest of the list was written
    NothingFound, // the service answered "not found" to every request it was asked: a wrong
                  // service address, mostly; the whole list was written
};

struct BatchOutcome {
    std::size_t Rows = 0;       // data rows (the header and empty rows not counted)
    std::size_t LookedUp = 0;   // rows with a code (status ok or no_data)
    std::size_t Failed = 0;     // rows without one (status error)
    std::size_t Unanswered = 0; // rows with a value a service did not give (status unanswered)
    BatchEnd End = BatchEnd::Done;
    QString Message;            // what went wrong, for every End but Done
    bool TableBusy = false;     // some rows got no factor: another process held the table
    std::size_t Unwritable = 0; // characters written as "U+XXXX" (not in the list's encoding)
    CsvFormat Format;           // the list's format as found
    CsvFormat Written;          // the output's

    // Notes how the run ended; the first failure is the one kept.
    void Fail(BatchEnd end, const QString& message) {
        if (End != BatchEnd::Done)
            return;
        End = end;
        Message = message;
    }
    // The same with a description of the C library's (std::strerror, in the message language).
    void Fail(BatchEnd end, const std::string& systemError) {
        Fail(end, QString::fromLocal8Bit(systemError.c_str()));
    }
};

// Opens the output once the list's start has been read and found good (a list refused leaves
// an earlier output alone): the descriptor, or -1 with the system's description in `error`.
using OutputOpener = std::function<int(std::string& error)>;

// Runs a batch's work on a fresh outcome; running out of memory ends it as such.
template <class Outcome, class Work> Outcome RunGuarded(Work&& work) {
    Outcome outcome;
    try {
        work(outcome);
    } catch (const std::bad_alloc&) {
        outcome.End = BatchEnd::Done; // whatever else went wrong, this is what ended the run
        outcome.Fail(BatchEnd::OutOfMemory, std::string(std::strerror(ENOMEM)));
    }
    return outcome;
}

} // namespace Sites
