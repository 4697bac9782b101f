#pragma once
// The options that say how a site list is read and how its places become positions, read alike
// by every tool that takes a list (tolvera-lookup, tolvera-report): the list and its sheet, the
// text's encoding and delimiter, the header row and the position's columns, the address search,
// the Tokyo Datum and the plane coordinates. Each tool's own options stay in its own parser,
// which hands every argument to TakeListOption first.

#include "sites/Batch.h"

#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ToolCommon {

// A command line that cannot be run, found while reading it: the tool says so (with its own
// "Try ... --help") and ends with ExitUsage.
struct UsageRefusal {
    QString Message;
};

[[noreturn]] void UsageError(const QString& message);

// A whole number from `low` to `high`, or a usage error naming the option.
int Bounded(const std::string& text, const char* name, int low, int high);

// Fills an option that may be given once; a usage error the second time.
void Once(std::optional<std::string>& slot, const char* name, std::string value);

struct TListOptions {
    std::optional<std::string> Csv;   // --csv or --list: the list, "-" for standard input
    std::optional<std::string> Sheet; // --sheet: a workbook's sheet, by name or number from 1
    Sites::BatchOptions Batch;        // the format, columns and places chosen
    // --geocode-gap: the address search is no service of ours, never asked faster than this.
    int GeocodeGapMs = 1000;
    bool ListOptionSeen = false; // an option that only a list takes (not --csv itself)
};

// Reads args[i] when it is an option of a list, and its value (i then names the value); false,
// with nothing read, for any other argument. A value the option does not take throws
// UsageRefusal.
bool TakeListOption(const std::vector<std::string>& args, std::size_t& i, TListOptions& list);

// The checks that need the whole command line: --lat and --lon go together. Throws UsageRefusal.
void CheckListOptions(const TListOptions& list);

// How a tool asks the address search for a list's places: its pace, retries, stop flag and
// notices, on top of the list options.
struct TPlaceAsking {
    int GapMs = 100; // the tool's gap between requests to any service
    int Tries = 4;
    int BackoffMs = 500;
    const std::atomic<bool>* Stop = nullptr;
    std::function<void(const QString&)> Say;
    void (*Asking)() = nullptr; // called once the search is about to be asked
};

// The batch's options of the list with the places' settings: the address search of the user's
// settings, its pace (never faster than the list's --geocode-gap nor the tool's gap), retries,
// the user's cache, and a progress line on standard error when it is a terminal.
Sites::BatchOptions BatchWithPlaces(const TListOptions& list, const TPlaceAsking& asking);

} // namespace ToolCommon
