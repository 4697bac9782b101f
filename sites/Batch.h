#pragma once
// What the two batches share: the user's choices, what a run came to, and how the output is
// opened.

#include "sites/Columns.h"
#include "sites/CsvFormat.h"

#include <QString>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <string>

namespace Sites {

struct BatchOptions {
    FormatChoice Format;
    ColumnChoice Columns;
    OutputChoice Output;
};

struct BatchOutcome {
    std::size_t Rows = 0;     // data rows (the header and empty rows not counted)
    std::size_t LookedUp = 0; // rows with a code (status ok or no_data)
    std::size_t Failed = 0;   // rows without one (status error)
    bool ReadFailed = false;
    bool WriteFailed = false;
    std::string SystemError;    // the system's description when reading or writing failed
    QString InputError;         // the input is no text the program reads: nothing written
    QString ColumnError;        // the columns named do not fit the list: nothing written
    bool TableBusy = false;     // some rows got no factor: another process held the table
    std::size_t Unwritable = 0; // characters written as "U+XXXX" (not in the list's encoding)
    CsvFormat Format;           // the list's format as found
    CsvFormat Written;          // the output's
};

// Opens the output once the list's start has been read and found good (a list refused leaves
// an earlier output alone): the descriptor, or -1 with the system's description in `error`.
using OutputOpener = std::function<int(std::string& error)>;

// Runs a batch's work on a fresh outcome; running out of memory ends it as a failed write.
template <class Outcome, class Work> Outcome RunGuarded(Work&& work) {
    Outcome outcome;
    try {
        work(outcome);
    } catch (const std::bad_alloc&) {
        outcome.WriteFailed = true;
        outcome.SystemError = std::strerror(ENOMEM);
    }
    return outcome;
}

} // namespace Sites
