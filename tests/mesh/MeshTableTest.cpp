// The local table: the window's lookup step (GetMeshArvCore) on sparse tables made here, the
// batch reader, and the factor's text.

#include "mesh/MeshTable.h"
#include "mesh/GetMeshArv.h"

#include "mesh/MeshCode.h"
#include "mesh/TableArea.h"
#include "mesh/TableFile.h"
#include "rtl/Dialogs.h"
#include "rtl/SysUtils.h"
#include "tests/mesh/TestTables.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <random>
#include <thread>

using namespace TolveraUnit;
using TestTables::WriteTable;

namespace {

// The documented position: code 533945252, record 231745251 at byte offset 463490502.
constexpr char TokyoLat[] = "35.6895";
constexpr char TokyoLon[] = "139.6917";
constexpr int TokyoCode = 533945252;

// What the form's two boxes would show; nullopt for a box the step never set.
struct Boxes {
    std::optional<QString> MeshCode;
    std::optional<QString> Factor;
    int Sets = 0;
};

class MeshTable : public testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        previous = Dialogs::SetMessagePresenter(
            [this](const TMessageRequest& request) { shown.push_back(request.Text); });
        // As the window reports the mesh routines' faults.
        previousReporter =
            SetFaultReporter([](const QString& message) { Dialogs::ShowMessage(message); });
        descriptors = TestTables::OpenDescriptorCount();
    }
    void TearDown() override {
        // Whatever path a lookup took, the table is closed again.
        EXPECT_EQ(TestTables::OpenDescriptorCount(), descriptors);
        SetFaultReporter(previousReporter);
        Dialogs::SetMessagePresenter(previous);
        QLocale::setDefault(QLocale::c());
    }

    QString Path() const { return dir.filePath(QStringLiteral("500Mesh.dat")); }

    Boxes Look(const QString& lat, const QString& lon) {
        Boxes boxes;
        GetMeshArvCore(
            Path(), lat, lon,
            [&](const QString& code) {
                boxes.MeshCode = code;
                ++boxes.Sets;
            },
            [&](const QString& factor) {
                boxes.Factor = factor;
                ++boxes.Sets;
            });
        return boxes;
    }
    Boxes Look(const char* lat, const char* lon) {
        return Look(QString::fromLatin1(lat), QString::fromLatin1(lon));
    }

    QTemporaryDir dir;
    std::vector<QString> shown;
    TMessagePresenter previous;
    TFaultReporter previousReporter;
    int descriptors = 0;
};

TEST_F(MeshTable, RecordAddressing) {
    EXPECT_EQ(TableOffset(TokyoCode), 463490502);
    EXPECT_EQ(TableOffset(FirstTableCode), 0);
    EXPECT_EQ(TableOffset(LastTableCode), 786400000);
    EXPECT_EQ(FullTableSize, 786400002);
    EXPECT_FALSE(InTableRange(FirstTableCode - 1));
    EXPECT_FALSE(InTableRange(LastTableCode + 1));
}

TEST_F(MeshTable, StoredValuesShowWithFourDecimals) {
    const std::pair<std::uint16_t, const char*> cases[] = {
        {0, "0.0000"}, {10000, "1.0000"}, {12345, "1.2345"}, {65535, "6.5535"}, {7, "0.0007"}};
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(WriteTable(Path(), FullTableSize, {{TokyoCode, value}}));
        const Boxes boxes = Look(TokyoLat, TokyoLon);
        EXPECT_EQ(boxes.MeshCode, QStringLiteral("533945252"));
        EXPECT_EQ(boxes.Factor, QLatin1String(text));
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(MeshTable, NumbersFollowTheLocalesDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(WriteTable(Path(), FullTableSize, {{TokyoCode, 12345}}));
    const Boxes boxes = Look("35,6895", "139,6917");
    EXPECT_EQ(boxes.MeshCode, QStringLiteral("533945252"));
    EXPECT_EQ(boxes.Factor, QStringLiteral("1,2345"));
}

TEST_F(MeshTable, FirstAndLastRecordsOfTheRange) {
    ASSERT_TRUE(WriteTable(Path(), FullTableSize,
                           {{FirstTableCode, 11111}, {LastTableCode, 22222}, {TokyoCode, 3}}));
    // WGS 84 positions whose Tokyo Datum positions lie in the first half square of 20 N 122 E
    // and of 46 N 154 E.
    Boxes first = Look("20.006594", "122.001988");
    EXPECT_EQ(first.MeshCode, QStringLiteral("302200001"));
    EXPECT_EQ(first.Factor, QStringLiteral("1.1111"));
    Boxes last = Look("46.004372", "153.998133");
    EXPECT_EQ(last.MeshCode, QStringLiteral("695400001"));
    EXPECT_EQ(last.Factor, QStringLiteral("2.2222"));
}

// Outside the table's area the code's digits wrap around and name another square, often a real
// one in Japan: no code and no factor are shown, and the reason (EOutsideTableArea) leaves the
// step after the table was closed. No dialog of the mesh routines appears: they are not run.
TEST_F(MeshTable, OutsideTheTablesAreaThereIsNoCodeAndTheStepSaysWhy) {
    // -35.6895, 139.6917 would otherwise read this real Tokyo record (code 533945451).
    ASSERT_TRUE(WriteTable(Path(), FullTableSize, {{LastTableCode, 22222}, {533945451, 14100}}));
    struct Case {
        const char* Lat;
        const char* Lon;
        const char16_t* Says;
    } const cases[] = {
        {"-35.6895", "139.6917", u"マイナスの符号が余分ではありませんか"},
        {"139.6917", "35.6895", u"緯度と経度が入れ替わっていませんか"},
        {"-139.6917", "35.6895", u"緯度と経度が入れ替わり、マイナスの符号が余分ではありませんか"},
        // The south-east half beside the last record (code 695400002).
        {"46.004372", "154.004133", u"の外です"},
        // 70 degrees: a code beginning with 05.
        {"70.01", "139.7", u"の外です"},
        // A Tokyo longitude between 90 and 99 degrees: a minus sign inside the code.
        {"35", "95", u"の外です"},
        // A longitude whose truncation does not fit: HalfMeshCode's invalid operation.
        {"35.6895", "1e+19", u"の外です"},
        {"19.99", "139.7", u"の外です"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lat);
        std::optional<QString> code, factor;
        QString message;
        try {
            GetMeshArvCore(
                Path(), QString::fromLatin1(c.Lat), QString::fromLatin1(c.Lon),
                [&](const QString& text) { code = text; },
                [&](const QString& text) { factor = text; });
        } catch (const EOutsideTableArea& outside) {
            message = outside.Message();
        }
        EXPECT_EQ(code, QString());
        EXPECT_EQ(factor, QString());
        EXPECT_TRUE(message.startsWith(QStringLiteral("緯度 %1、経度 %2 は 500Mesh.dat の範囲")
                                           .arg(QLatin1String(c.Lat), QLatin1String(c.Lon))))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(QString::fromUtf16(c.Says))) << message.toStdString();
    }
    EXPECT_TRUE(shown.empty());
}

// The area's edges on the Tokyo Datum position, as float32: 20 N and 122 E are in, and so is the
// last record's half square north-east of 46 N, 154 E; a float32 step further is out.
TEST_F(MeshTable, TheTablesAreaEndsWithTheFirstAndTheLastRecordsHalfSquares) {
    const float north = 46.0f + 15.0f / 3600.0f, east = 154.0f + 22.5f / 3600.0f;
    auto below = [](float v) { return std::nextafter(v, -1000.0f); };
    auto above = [](float v) { return std::nextafter(v, 1000.0f); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float Lat, Lon;
        bool In;
    } const cases[] = {
        {20.0f, 122.0f, true},
        {below(20.0f), 130.0f, false},
        {30.0f, below(122.0f), false},
        {46.0f, 154.0f, true},
        {below(north), below(east), true},
        {above(north), 140.0f, false},
        {30.0f, above(east), false},
        {-35.686f, 139.695f, false},
        {nan, 139.0f, false},
        {35.0f, nan, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InTableArea({c.Lat, c.Lon}), c.In) << c.Lat << ", " << c.Lon;
}

TEST_F(MeshTable, ErrorsAfterTheOpenAreSwallowed) {
    ASSERT_TRUE(WriteTable(Path(), FullTableSize, {{TokyoCode, 1}}));
    struct Case {
        const char* Lat;
        const char* Lon;
    };
    // No number, and numbers beyond the float32 range: nothing is set, nothing is shown.
    const Case silent[] = {
        {"abc", "139.6917"}, {"35.6895", ""}, {"1e39", "139.6917"}, {"35.6895", "-1e39"}};
    for (const Case& c : silent) {
        SCOPED_TRACE(c.Lat);
        const Boxes boxes = Look(c.Lat, c.Lon);
        EXPECT_EQ(boxes.Sets, 0);
    }
    EXPECT_TRUE(shown.empty());
}

// A table that ends before the record: the factor box stays empty (no bytes that were never
// read are shown).
TEST_F(MeshTable, AShortTableLeavesTheFactorEmpty) {
    const std::int64_t offset = TableOffset(TokyoCode);
    const std::int64_t sizes[] = {0, offset, offset + 1};
    for (const std::int64_t size : sizes) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(WriteTable(Path(), size, {}));
        const Boxes boxes = Look(TokyoLat, TokyoLon);
        EXPECT_EQ(boxes.MeshCode, QStringLiteral("533945252"));
        EXPECT_EQ(boxes.Factor, QString());
    }
    // Just long enough.
    ASSERT_TRUE(WriteTable(Path(), offset + 2, {{TokyoCode, 4321}}));
    EXPECT_EQ(Look(TokyoLat, TokyoLon).Factor, QStringLiteral("0.4321"));
}

TEST_F(MeshTable, AMissingTableRaisesTheOpenErrorBeforeAnythingIsSet) {
    bool raised = false;
    Boxes boxes;
    try {
        boxes = Look(TokyoLat, TokyoLon);
    } catch (const EFOpenError& error) {
        raised = true;
        EXPECT_EQ(error.Message(), QStringLiteral("ファイル %1 は開けません。 %2 ")
                                       .arg(Path(), QString::fromLocal8Bit(std::strerror(ENOENT))));
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(boxes.Sets, 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(MeshTable, ARelativePathIsNamedInFull) {
    try {
        TTableFile file(QStringLiteral("no-such-dir/500Mesh.dat"));
        ADD_FAILURE() << "opened a missing file";
    } catch (const EFOpenError& error) {
        EXPECT_TRUE(error.Message().contains(
            QDir::current().absoluteFilePath(QStringLiteral("no-such-dir/500Mesh.dat"))));
    }
}

TEST_F(MeshTable, ATableHeldByAnotherLookupFailsTheOpen) {
    ASSERT_TRUE(WriteTable(Path(), FullTableSize, {{TokyoCode, 10000}}));
    {
        TestTables::TLockHolder other(Path());
        ASSERT_TRUE(other.Holding());
        Boxes boxes;
        EXPECT_THROW(boxes = Look(TokyoLat, TokyoLon), EFOpenError);
        EXPECT_EQ(boxes.Sets, 0);
        EXPECT_THROW(TMeshTable table(Path()), EFOpenError);
    }
    // Released: the window's lookup works again, also while a batch holds the table open: the
    // batch locks it only while it reads.
    EXPECT_EQ(Look(TokyoLat, TokyoLon).Factor, QStringLiteral("1.0000"));
    TMeshTable batch(Path());
    EXPECT_EQ(Look(TokyoLat, TokyoLon).Factor, QStringLiteral("1.0000"));
    std::uint16_t record = 0;
    EXPECT_TRUE(batch.Record(TokyoCode, record));
    EXPECT_EQ(Look(TokyoLat, TokyoLon).Factor, QStringLiteral("1.0000"));
}

// A batch's read waits for a lookup that holds the lock (briefly, as the window does), and gives
// up, finding nothing, when the lock stays held beyond its wait.
TEST_F(MeshTable, ABatchReadWaitsBrieflyForTheLock) {
    ASSERT_TRUE(WriteTable(Path(), FullTableSize, {{TokyoCode, 10000}}));
    TMeshTable batch(Path(), TMeshTable::TAccess::Mapped, std::chrono::milliseconds(300));
    std::uint16_t record = 0;
    {
        TestTables::TLockHolder other(Path());
        ASSERT_TRUE(other.Holding());
        EXPECT_FALSE(batch.Record(TokyoCode, record)) << "read while another held the lock";
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            other.Release();
        });
        // The wait outlasts the holder: the read goes ahead once the lock is free.
        TMeshTable patient(Path(), TMeshTable::TAccess::Mapped, std::chrono::seconds(60));
        EXPECT_TRUE(patient.Record(TokyoCode, record));
        release.join();
    }
    EXPECT_TRUE(batch.Record(TokyoCode, record));
    EXPECT_EQ(record, 10000);
}

TEST_F(MeshTable, ADirectoryIsNoTable) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("500Mesh.dat")));
    EXPECT_THROW(Look(TokyoLat, TokyoLon), EFOpenError);
}

// The tool writes factors with "." itself; it must be the window's text digit for digit.
TEST(FactorText, FileDigitsAreTheWindowsTextForEveryRecord) {
    QLocale::setDefault(QLocale::c());
    for (int value = 0; value <= 65535; ++value) {
        char digits[6];
        const int length = FactorDigits(static_cast<std::uint16_t>(value), digits);
        ASSERT_EQ(QString::fromLatin1(digits, length),
                  FactorText(static_cast<std::uint16_t>(value)))
            << value;
    }
}

class BatchTable : public MeshTable, public testing::WithParamInterface<TMeshTable::TAccess> {};

TEST_P(BatchTable, ReadsWhatTheWindowReads) {
    // Records clustered (as one region's codes are) and scattered, in a table cut short.
    std::mt19937 random(3);
    std::vector<std::pair<int, std::uint16_t>> records;
    std::uniform_int_distribution<int> anywhere(FirstTableCode, LastTableCode);
    std::uniform_int_distribution<int> nearby(0, 5000);
    std::uniform_int_distribution<int> value(0, 65535);
    for (int i = 0; i < 300; ++i)
        records.push_back({anywhere(random), std::uint16_t(value(random))});
    for (int i = 0; i < 300; ++i)
        records.push_back({TokyoCode + nearby(random), std::uint16_t(value(random))});
    const int lastInFile = 690000000;
    std::erase_if(records, [&](const auto& r) { return r.first > lastInFile; });
    ASSERT_TRUE(WriteTable(Path(), TableOffset(lastInFile) + 2, records));

    std::vector<int> codes = {FirstTableCode - 1, FirstTableCode,    lastInFile, lastInFile + 1,
                              LastTableCode,      LastTableCode + 1, -5};
    for (const auto& r : records)
        codes.push_back(r.first);
    for (int i = 0; i < 6000; ++i)
        codes.push_back(anywhere(random)); // mostly zero records, in the file's holes
    std::sort(codes.begin(), codes.end());

    QFile file(Path()); // takes no lock
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // All in one call, and in calls of a few hundred codes (which ask for the holes they pass
    // rather than learning the whole file's).
    for (const std::size_t call : {codes.size(), std::size_t(500)}) {
        SCOPED_TRACE(call);
        TMeshTable table(Path(), GetParam());
        std::vector<std::uint16_t> values(codes.size());
        auto found = std::make_unique<bool[]>(codes.size());
        for (std::size_t first = 0; first < codes.size(); first += call) {
            const std::size_t n = std::min(call, codes.size() - first);
            table.Records(codes.data() + first, n, values.data() + first, found.get() + first);
        }
        for (std::size_t i = 0; i < codes.size(); ++i) {
            SCOPED_TRACE(codes[i]);
            QByteArray bytes;
            if (InTableRange(codes[i]) && file.seek(TableOffset(codes[i])))
                bytes = file.read(2);
            ASSERT_EQ(found[i], bytes.size() == 2);
            if (found[i]) {
                EXPECT_EQ(values[i], std::uint8_t(bytes[0]) | std::uint8_t(bytes[1]) << 8);
            }
        }
    }
}

// Another program writes a record into one of the file's holes while a batch holds the table
// (the lock is advisory): what the batch learned of the holes before does not hide it.
TEST_P(BatchTable, ARecordWrittenIntoAHoleWhileHeldIsRead) {
    ASSERT_TRUE(WriteTable(Path(), FullTableSize, {{FirstTableCode, 1}}));
    std::vector<int> codes;
    for (int i = 0; i < 8000; ++i)
        codes.push_back(FirstTableCode + i * 40000); // a long call: the holes are learned
    TMeshTable table(Path(), GetParam());
    std::vector<std::uint16_t> values(codes.size());
    auto found = std::make_unique<bool[]>(codes.size());
    ASSERT_TRUE(table.Records(codes.data(), codes.size(), values.data(), found.get()));
    ASSERT_TRUE(found[4000]);
    ASSERT_EQ(values[4000], 0);

    QFile file(Path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(TableOffset(codes[4000])));
    ASSERT_EQ(file.write("\x39\x30", 2), 2);
    file.close();
    ASSERT_TRUE(table.Records(codes.data(), codes.size(), values.data(), found.get()));
    EXPECT_TRUE(found[4000]);
    EXPECT_EQ(values[4000], 12345);
    std::uint16_t record = 0;
    EXPECT_TRUE(table.Record(codes[4000], record));
    EXPECT_EQ(record, 12345);
}

INSTANTIATE_TEST_SUITE_P(Access, BatchTable,
                         testing::Values(TMeshTable::TAccess::Mapped,
                                         TMeshTable::TAccess::PositionedReads));

} // namespace
