// Where a file's holes are, as the batch reader asks: for files with data in many shapes, no
// offset of written data is ever called a hole, and offsets far from any data are.

#include "mesh/FileHoles.h"

#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <unistd.h>
#include <vector>

using namespace TolveraUnit;

namespace {

constexpr std::int64_t Block = 4096;
constexpr std::int64_t FullSize = 786400002; // as the table
constexpr std::int64_t Far = 64 << 10;       // no file system keeps data this far from a write

struct Stretch {
    std::int64_t From, Size;
};

struct Shape {
    const char* Name;
    std::int64_t Size;
    std::vector<Stretch> Written;
};

// The fixed seed gives the same 300 stretches on each run. Starts stop 300000 short of the end and
// sizes stay within 200000, so no stretch grows the file; stretches may overlap.
std::vector<Stretch> Scattered() {
    std::mt19937_64 random(11);
    std::uniform_int_distribution<std::int64_t> at(0, FullSize - 300000), size(1, 200000);
    std::vector<Stretch> written;
    for (int i = 0; i < 300; ++i)
        written.push_back({at(random), size(random)});
    return written;
}

// Across every k-th of the file, wherever a reader splits its work.
std::vector<Stretch> AcrossFractions() {
    std::vector<Stretch> written;
    for (std::int64_t k = 2; k <= 16; ++k) {
        // Each stretch straddles a split point by 5000 bytes on either side. Equal fractions such
        // as 1/2 and 2/4 repeat a stretch, which only writes the same bytes again.
        for (std::int64_t part = 1; part < k; ++part)
            written.push_back({FullSize * part / k - 5000, 10000});
    }
    return written;
}

const Shape Shapes[] = {
    {"NoData", FullSize, {}},
    {"OneRecord", FullSize, {{463490502, 2}}},
    {"Scattered", FullSize, Scattered()},
    {"AcrossFractions", FullSize, AcrossFractions()},
    {"DataAtBothEnds", FullSize, {{0, 2}, {FullSize - 2, 2}}},
    {"EndsInData", 100000, {{90000, 10000}}},
    {"EndsInAHoleAtAnOddSize", 1000001, {{0, 2}}},
    {"SmallAndFull", 20000, {{0, 20000}}},
};

class FileHoles : public testing::TestWithParam<Shape> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const Shape& shape = GetParam();
        const QByteArray path = dir.filePath(QStringLiteral("file")).toLocal8Bit();
        handle = ::open(path.constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        ASSERT_GE(handle, 0);
        // Sets the length without writing, so whatever the stretches below don't touch is left for
        // the file system to keep as a hole.
        ASSERT_EQ(::ftruncate(handle, shape.Size), 0);
        for (const Stretch& s : shape.Written) {
            const std::vector<char> bytes(static_cast<std::size_t>(s.Size), 1);
            ASSERT_EQ(::pwrite(handle, bytes.data(), bytes.size(), s.From), s.Size);
            // Both end blocks count, even when partly written: 10000 bytes at 90000 mark blocks 21
            // to 24.
            for (std::int64_t b = s.From / Block; b <= (s.From + s.Size - 1) / Block; ++b)
                written.insert(b);
        }
        // Offsets at and beside the edges of every stretch, and anywhere.
        for (const Stretch& s : shape.Written) {
            for (const std::int64_t at : {s.From - 1, s.From, s.From + s.Size - 1, s.From + s.Size})
                offsets.push_back(at);
        }
        std::mt19937_64 random(5);
        std::uniform_int_distribution<std::int64_t> anywhere(0, shape.Size - 1);
        for (int i = 0; i < 20000; ++i)
            offsets.push_back(anywhere(random));
        // Edges can fall outside the file, such as -1 for a stretch at 0, or the size itself for
        // one that ends the file. Check needs offsets that lie inside.
        std::erase_if(offsets, [&](std::int64_t at) { return at < 0 || at >= shape.Size; });
    }
    void TearDown() override { ::close(handle); }

    // No written offset is a hole, nor are bytes that reach beyond the end; an offset far from
    // every write is one, where the file system keeps holes at all.
    template <class Holes> void Check(Holes& holes, const std::vector<std::int64_t>& order) {
        for (const std::int64_t at : order) {
            const bool hole = holes.InHole(at, 1);
            ASSERT_FALSE(holes.InHole(at, GetParam().Size - at + 1))
                << "bytes from " << at << " across the end called a hole";
            // Judged by whole blocks: an unwritten byte that shares a block with data must not be
            // called a hole either. Unwritten blocks within Far of data go unchecked, since a file
            // system may allocate more than was written.
            if (written.count(at / Block)) {
                ASSERT_FALSE(hole) << "written data at " << at << " called a hole";
            } else if (KeepsHoles() && FarFromData(at)) {
                ASSERT_TRUE(hole) << at << " lies far from any data";
            }
        }
    }

    bool FarFromData(std::int64_t at) const {
        // One search covers both sides: the first written block from the lower bound on must lie
        // past the upper one. For 100000, blocks 8 to 40 must all be unwritten. Near the start the
        // lower bound is zero or negative, which is harmless as no block is below 0.
        const auto next = written.lower_bound((at - Far) / Block);
        return next == written.end() || *next > (at + Far) / Block;
    }

    static bool KeepsHoles() {
        // Probed once per process, in a temporary directory made the same way as the fixture's.
        // The only byte sits at 512 KiB, so a first data offset above 0 shows that the leading
        // hole is reported; a file system that treats everything as data gives 0.
        static const bool keeps = [] {
            QTemporaryDir probeDir;
            const int fd = ::open(probeDir.filePath(QStringLiteral("probe")).toLocal8Bit(),
                                  O_CREAT | O_RDWR | O_CLOEXEC, 0644);
            const bool sparse = fd >= 0 && ::ftruncate(fd, 1 << 20) == 0 &&
                                ::pwrite(fd, "x", 1, 1 << 19) == 1 && ::lseek(fd, 0, SEEK_DATA) > 0;
            ::close(fd);
            return sparse;
        }();
        return keeps;
    }

    std::vector<std::int64_t> Ascending() const {
        std::vector<std::int64_t> order = offsets;
        std::sort(order.begin(), order.end());
        return order;
    }

    QTemporaryDir dir;
    int handle = -1;
    std::set<std::int64_t> written; // blocks
    // Edges first, then random picks, so unsorted and possibly repeated; this is the any-order
    // pass.
    std::vector<std::int64_t> offsets;
};

TEST_P(FileHoles, AskedAsTheReadsGo) {
    TFileHoles ascending(handle);
    Check(ascending, Ascending());
    // A fresh object, so nothing kept from the ascending pass can affect this one.
    TFileHoles anyOrder(handle);
    Check(anyOrder, offsets);
}

TEST_P(FileHoles, LearnedForTheWholeFile) {
    const THoleMap map(handle, GetParam().Size);
    // Both readers share one map, each with its own pass over it.
    THoleMap::TReader ascending(map);
    Check(ascending, Ascending());
    THoleMap::TReader anyOrder(map);
    Check(anyOrder, offsets);
}

// With nothing learned the answer must be "no hole", at the first byte as well as far into a file.
TEST(FileHoles, AMapNotLearnedKnowsNoHoles) {
    const THoleMap map;
    THoleMap::TReader reader(map);
    EXPECT_FALSE(reader.InHole(0, 1));
    EXPECT_FALSE(reader.InHole(FullSize - 1, 1));
}

// The shape's name becomes part of the test name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, FileHoles, testing::ValuesIn(Shapes),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
