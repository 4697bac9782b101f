#pragma once
// The batch with the hazard service's factors: the local batch's columns plus one column
// "jshis_v<N>" per chosen model version, asked politely (a minimum gap between request starts,
// a few connections at most, bounded retries), written in input order as lines finish, and
// able to take over the finished lines of an earlier, interrupted run.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace TolveraUnit {
class TMeshTable;
}

namespace Lookup {

struct TRemoteSettings {
    std::vector<int> Versions{1, 2};
    std::string BaseUrl;
    // Between the starts of any two requests, retries and all connections included.
    std::chrono::milliseconds Gap{100};
    int Jobs = 1;  // connections, each with its own client, kept alive
    int Tries = 4; // per value, for 503, time-outs and failed connections
    // Before the second try; doubled before each further one.
    std::chrono::milliseconds Backoff{500};
    bool Progress = false; // the progress line on standard error
    // Once set (from a signal handler), no further request starts; the lines not asked yet are
    // written with an error so that a later --resume asks them.
    const std::atomic<bool>* Stop = nullptr;
};

struct TRemoteOutcome {
    std::size_t Rows = 0;
    std::size_t Errors = 0; // lines with a message in the error column
    std::size_t Unanswered =
        0;                    // lines with a value the service did not give (asked again on resume)
    std::size_t Reused = 0;   // lines taken over from the earlier run
    std::size_t Requests = 0; // requests started, retries included
    bool PreviousIgnored = false; // the earlier output has other columns
    bool WriteFailed = false;
    std::string SystemError;
};

// The column names added for the versions, in order: "jshis_v1,jshis_v2".
std::string RemoteColumns(const std::vector<int>& versions);

// `input`: the whole CSV input, read as the local batch reads it. `previous`: the output of an
// earlier run (empty when none); its lines that match the input line at the same place and are
// complete are copied, not asked again. The result goes to the `output` descriptor.
TRemoteOutcome RunRemoteBatch(std::string_view input, std::string_view previous, int output,
                              TolveraUnit::TMeshTable* table, const TRemoteSettings& settings);

} // namespace Lookup
