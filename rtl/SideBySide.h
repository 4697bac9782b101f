#pragma once
// Work over many items split into parts that run side by side, one thread each: the batch's rows
// and the table's records. As many parts as the processor runs threads, up to MaxParts, and at
// least MinPartSize items a part (fewer cost less than starting a thread). For work that is
// slow an item (a tile asked over the network, a map composed), RunWorkers runs workers that
// each take the next item from a queue of their own making.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace SideBySide {

inline constexpr std::size_t MinPartSize = 8192;
inline constexpr std::size_t MaxParts = 8;

// The parts a long run is split into on this processor.
inline std::size_t Parts() {
    static const std::size_t parts =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MaxParts);
    return parts;
}

// Runs work(part, first, end) over [0, count) in at most `parts` parts, all but the first on
// threads of their own; a part that gets no thread is done on this one. An exception of any part
// is rethrown here once every part has ended.
template <class Work> void Run(std::size_t count, std::size_t parts, Work&& work) {
    parts = std::clamp<std::size_t>(count / MinPartSize, 1, parts);
    const auto first = [&](std::size_t part) { return count * part / parts; };
    std::vector<std::exception_ptr> failures(parts);
    const auto guarded = [&](std::size_t part) {
        try {
            work(part, first(part), first(part + 1));
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> others;
    std::size_t started = 1;
    try {
        others.reserve(parts);
        for (; started < parts; ++started)
            others.emplace_back(guarded, started);
    } catch (const std::exception&) {
        // No thread (or no memory for one) to be had: this one does the rest.
    }
    guarded(0);
    for (std::size_t part = started; part < parts; ++part)
        guarded(part);
    for (std::thread& other : others)
        other.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

// Runs work() on `workers` threads, this one among them, and returns when every one has ended;
// each worker takes items until none is left, so fewer workers (no thread to be had) still do all
// of it. An exception of any worker is rethrown here once every worker has ended.
template <class Work> void RunWorkers(std::size_t workers, Work&& work) {
    workers = std::max<std::size_t>(workers, 1);
    std::vector<std::exception_ptr> failures(workers);
    const auto guarded = [&](std::size_t worker) {
        try {
            work();
        } catch (...) {
            failures[worker] = std::current_exception();
        }
    };
    std::vector<std::thread> others;
    try {
        others.reserve(workers - 1);
        for (std::size_t worker = 1; worker < workers; ++worker)
            others.emplace_back(guarded, worker);
    } catch (const std::exception&) {
        // No thread (or no memory for one) to be had: the workers started do the rest.
    }
    guarded(0);
    for (std::thread& other : others)
        other.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace SideBySide
