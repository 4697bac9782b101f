// SideBySide::Run: every item is worked on exactly once, by the part its range names, whatever
// the count and the number of parts; a failure in any part reaches the caller after all ended.
// SideBySide::RunWorkers: the workers share a queue to its end, each on a thread of its own.

#include "rtl/SideBySide.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Callbacks running side by side leave their traces in shared atomic counters and in one range
// slot per part, and the checks read these after the call has returned or thrown. The split cases
// feed a parameterized test, while the failure tests count the callbacks that got to their end. A
// count read after the exception therefore also shows that the call waited for the others.
struct SplitCase {
    std::size_t Count;
    std::size_t Parts;
    std::size_t ExpectedParts;
};

class SideBySideSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(SideBySideSplit, EveryItemOnceInOrderedContiguousParts) {
    const SplitCase c = GetParam();
    // One element more than the count, so a count of 0 still has an array; make_unique starts the
    // counters at zero.
    auto seen = std::make_unique<std::atomic<int>[]>(c.Count + 1);
    std::vector<std::pair<std::size_t, std::size_t>> ranges(c.Parts + 1, {0, 0});
    std::atomic<std::size_t> calls = 0;
    SideBySide::Run(c.Count, c.Parts, [&](std::size_t part, std::size_t first, std::size_t end) {
        // Guards the write below against an index outside the vector. A failed ASSERT leaves just
        // this lambda, before the call is counted.
        ASSERT_LT(part, ranges.size());
        ranges[part] = {first, end};
        ++calls;
        for (std::size_t i = first; i < end; ++i)
            ++seen[i];
    });
    EXPECT_EQ(calls, c.ExpectedParts);
    for (std::size_t i = 0; i < c.Count; ++i)
        ASSERT_EQ(seen[i], 1) << "item " << i;
    // Starting at 0, joining end to start and finishing at the count together leave no gap or
    // overlap.
    EXPECT_EQ(ranges[0].first, 0u);
    for (std::size_t part = 1; part < c.ExpectedParts; ++part)
        EXPECT_EQ(ranges[part].first, ranges[part - 1].second) << "part " << part;
    EXPECT_EQ(ranges[c.ExpectedParts - 1].second, c.Count);
}

constexpr std::size_t Min = SideBySide::MinPartSize;

// The expected parts are the count divided by Min, rounded down, then held between 1 and the parts
// asked for: 2 * Min - 1 gives 1, 3 * Min + 7 gives 3 of 8, and 10 * Min + 3 is capped at 4.
INSTANTIATE_TEST_SUITE_P(Counts, SideBySideSplit,
                         testing::Values(SplitCase{0, 4, 1}, SplitCase{1, 4, 1},
                                         SplitCase{Min - 1, 4, 1}, SplitCase{2 * Min - 1, 4, 1},
                                         SplitCase{2 * Min, 4, 2}, SplitCase{10 * Min + 3, 4, 4},
                                         SplitCase{10 * Min + 3, 1, 1},
                                         SplitCase{3 * Min + 7, 8, 3}));

TEST(SideBySide, AFailureInAnyPartReachesTheCallerAfterEveryPartEnded) {
    for (std::size_t failing = 0; failing < 4; ++failing) {
        SCOPED_TRACE(failing);
        std::atomic<int> ended = 0;
        // With 4 * Min items each of the four parts gets work, so one throws and three reach the
        // increment.
        EXPECT_THROW(SideBySide::Run(4 * Min, 4,
                                     [&](std::size_t part, std::size_t, std::size_t) {
                                         if (part == failing)
                                             throw std::runtime_error("part failed");
                                         ++ended;
                                     }),
                     std::runtime_error);
        EXPECT_EQ(ended, 3);
    }
}

TEST(SideBySide, WorkersShareTheQueueAndAFailureReachesTheCallerAfterAllEnded) {
    // Asking for 0 workers still runs one, as the check of started expects.
    for (const std::size_t workers : {0u, 1u, 3u, 8u}) {
        SCOPED_TRACE(workers);
        constexpr std::size_t Items = 1000;
        std::atomic<std::size_t> next = 0, started = 0;
        auto seen = std::make_unique<std::atomic<int>[]>(Items);
        SideBySide::RunWorkers(workers, [&] {
            ++started;
            // The atomic increment hands each index to one worker; a worker stops at its first
            // index past the end.
            for (std::size_t i = next++; i < Items; i = next++)
                ++seen[i];
        });
        EXPECT_EQ(started, std::max<std::size_t>(workers, 1));
        for (std::size_t i = 0; i < Items; ++i)
            ASSERT_EQ(seen[i], 1) << "item " << i;
    }
    std::atomic<int> ended = 0, calls = 0;
    EXPECT_THROW(SideBySide::RunWorkers(4,
                                        [&] {
                                            // Whichever worker comes first draws 0 and throws, so
                                            // the test does not depend on thread order.
                                            if (calls++ == 0)
                                                throw std::runtime_error("worker failed");
                                            ++ended;
                                        }),
                 std::runtime_error);
    EXPECT_EQ(ended, 3);
}

} // namespace
