// A damaged or unreachable table 500Mesh.dat, through the window's lookup step (GetMeshArvCore)
// and through the batch reader (TMeshTable, mapped and with positioned reads). For every fault
// the outcome is the open error naming the file, or the code with an empty factor; never a
// factor other than the one the table holds; and the file is closed again on every path.

#include "mesh/GetMeshArv.h"
#include "mesh/MeshTable.h"
#include "rtl/SysUtils.h"
#include "tests/mesh/TestTables.h"
#include "tests/reliability/ReadFaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TolveraUnit;

namespace {

// The documented position and its record; the table holds 1.2345 there.
const QString Lat = QStringLiteral("35.6895");
const QString Lon = QStringLiteral("139.6917");
constexpr int Code = 533945252;
const QString CodeText = QStringLiteral("533945252");
const QString Factor = QStringLiteral("1.2345");

// What one lookup came to.
struct Outcome {
    std::optional<QString> OpenError; // the message of the open error
    std::optional<QString> MeshCode;  // what "MeshCode:" was set to
    std::optional<QString> Factor;    // what "500m Mesh:" was set to

    // The factor as either reader tells it: empty when there is none.
    QString Shown() const { return Factor.value_or(QString()); }
};

Outcome WindowLookup(const QString& path) {
    Outcome outcome;
    try {
        GetMeshArvCore(
            path, Lat, Lon, [&](const QString& code) { outcome.MeshCode = code; },
            [&](const QString& factor) { outcome.Factor = factor; });
    } catch (const EFOpenError& error) {
        outcome.OpenError = error.Message();
    }
    return outcome;
}

Outcome BatchLookup(const QString& path, TMeshTable::TAccess access) {
    Outcome outcome;
    try {
        // A short lock wait: the lock holder below holds the table for good.
        TMeshTable table(path, access, std::chrono::milliseconds(100));
        std::uint16_t record = 0;
        outcome.MeshCode = CodeText;
        outcome.Factor = table.Record(Code, record) ? FactorText(record) : QString();
    } catch (const EFOpenError& error) {
        outcome.OpenError = error.Message();
    }
    return outcome;
}

enum class TReader { Window, BatchMapped, BatchPositioned };

const char* Name(TReader reader) {
    switch (reader) {
    case TReader::Window:
        return "window";
    case TReader::BatchMapped:
        return "batch_mapped";
    case TReader::BatchPositioned:
        return "batch_positioned_reads";
    }
    return "?";
}

Outcome Lookup(TReader reader, const QString& path) {
    switch (reader) {
    case TReader::Window:
        return WindowLookup(path);
    case TReader::BatchMapped:
        return BatchLookup(path, TMeshTable::TAccess::Mapped);
    case TReader::BatchPositioned:
        return BatchLookup(path, TMeshTable::TAccess::PositionedReads);
    }
    return {};
}

// A table of `size` bytes holding 1.2345 for the example code when it reaches that far.
void WriteTable(const QString& path, std::int64_t size) {
    std::vector<std::pair<int, std::uint16_t>> records;
    if (size >= TableOffset(Code) + 2)
        records.emplace_back(Code, 12345);
    ASSERT_TRUE(TestTables::WriteTable(path, size, records));
}

// Every lookup leaves the descriptors as it found them, whatever the fault.
template <typename Param> class TableFixture : public testing::TestWithParam<Param> {
protected:
    virtual TReader Reader() const = 0;

    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(dir.isValid());
        descriptors = TestTables::OpenDescriptorCount();
        ASSERT_GT(descriptors, 0);
    }
    void TearDown() override {
        ReadFaults::Disarm();
        EXPECT_EQ(TestTables::OpenDescriptorCount(), descriptors) << "a descriptor stayed open";
    }

    QString Path() const { return dir.filePath(QStringLiteral("500Mesh.dat")); }
    Outcome Look() const { return Lookup(Reader(), Path()); }
    void ExpectOpenError(const Outcome& outcome, const char* reason) const {
        ASSERT_TRUE(outcome.OpenError.has_value()) << "no open error";
        EXPECT_TRUE(outcome.OpenError->startsWith(
            QStringLiteral("ファイル %1 は開けません。 ").arg(Path())))
            << outcome.OpenError->toStdString();
        EXPECT_TRUE(outcome.OpenError->contains(QLatin1String(reason)))
            << outcome.OpenError->toStdString();
        EXPECT_FALSE(outcome.MeshCode.has_value());
        EXPECT_FALSE(outcome.Factor.has_value());
    }
    void ExpectNoFactor(const Outcome& outcome) const {
        EXPECT_FALSE(outcome.OpenError.has_value()) << outcome.OpenError->toStdString();
        EXPECT_EQ(outcome.MeshCode, CodeText);
        EXPECT_EQ(outcome.Shown(), QString()) << "a factor the table does not hold";
    }

    QTemporaryDir dir;
    int descriptors = 0;
};

// How the table file is broken, and what the user sees: the open error naming the file with the
// system's reason, or the code with an empty factor; never a factor the table does not hold. The
// intact table is a row too, so that a reader that finds nothing at all fails here.
enum class TSeen { TheFactor, OpenError, NoFactor };

struct BrokenTable {
    const char* Name;
    // Breaks the file at `path`. What it returns keeps the file broken while it lives (the other
    // process's lock), or is empty.
    std::shared_ptr<void> (*Break)(const QString& path);
    TSeen Seen;
    const char* Reason = ""; // in the open error's text
};

template <std::int64_t Size> std::shared_ptr<void> TableOf(const QString& path) {
    WriteTable(path, Size);
    return nullptr;
}

const BrokenTable BrokenTables[] = {
    {"intact", TableOf<FullTableSize>, TSeen::TheFactor},
    {"missing", [](const QString&) { return std::shared_ptr<void>(); }, TSeen::OpenError,
     "No such file or directory"},
    {"a_directory",
     [](const QString& path) {
         EXPECT_TRUE(QDir().mkdir(path));
         return std::shared_ptr<void>();
     },
     TSeen::OpenError, "Is a directory"},
    // Refused at once, not waited on for a writer that never comes.
    {"a_fifo",
     [](const QString& path) {
         EXPECT_EQ(::mkfifo(path.toLocal8Bit().constData(), 0644), 0);
         return std::shared_ptr<void>();
     },
     TSeen::OpenError, "not a regular file"},
    {"locked_by_another_process",
     [](const QString& path) -> std::shared_ptr<void> {
         WriteTable(path, FullTableSize);
         auto other = std::make_shared<TestTables::TLockHolder>(path);
         EXPECT_TRUE(other->Holding());
         return other;
     },
     TSeen::OpenError, "in use by another process"},
    {"empty", TableOf<0>, TSeen::NoFactor},
    {"cut_before_the_record", TableOf<TableOffset(Code)>, TSeen::NoFactor},
    // The one byte that is there is no factor.
    {"cut_in_the_record", TableOf<TableOffset(Code) + 1>, TSeen::NoFactor},
};

// Test names and failure messages name the row and the reader, not their bytes.
void PrintTo(const BrokenTable& broken, std::ostream* out) {
    *out << broken.Name;
}
void PrintTo(TReader reader, std::ostream* out) {
    *out << Name(reader);
}

class TableFaults : public TableFixture<std::tuple<TReader, BrokenTable>> {
protected:
    TReader Reader() const override { return std::get<0>(GetParam()); }
};

TEST_P(TableFaults, TheUserSeesWhatTheBrokenFileMeans) {
    const BrokenTable& broken = std::get<1>(GetParam());
    std::shared_ptr<void> keepBroken = broken.Break(Path());
    const Outcome outcome = Look();
    switch (broken.Seen) {
    case TSeen::TheFactor:
        EXPECT_FALSE(outcome.OpenError.has_value()) << outcome.OpenError->toStdString();
        EXPECT_EQ(outcome.MeshCode, CodeText);
        EXPECT_EQ(outcome.Factor, Factor);
        break;
    case TSeen::OpenError:
        ExpectOpenError(outcome, broken.Reason);
        break;
    case TSeen::NoFactor:
        ExpectNoFactor(outcome);
        break;
    }

    // The table is opened afresh for every lookup: once the file is put right (the other process
    // lets go, or the file is written again), the very next lookup finds its factor.
    if (keepBroken) {
        keepBroken.reset();
        EXPECT_EQ(Look().Factor, Factor) << "not usable once the other process lets go";
    }
    QFile::remove(Path());
    QDir().rmdir(Path());
    ASSERT_FALSE(QFileInfo::exists(Path()));
    WriteTable(Path(), FullTableSize);
    EXPECT_EQ(Look().Factor, Factor) << "not usable once put right";
}

INSTANTIATE_TEST_SUITE_P(Readers, TableFaults,
                         testing::Combine(testing::Values(TReader::Window, TReader::BatchMapped,
                                                          TReader::BatchPositioned),
                                          testing::ValuesIn(BrokenTables)),
                         [](const auto& info) {
                             return std::string(Name(std::get<0>(info.param))) + "_" +
                                    std::get<1>(info.param).Name;
                         });

// Two faults that are not in the file itself: the disk, and the user's rights.
class TableAccessFaults : public TableFixture<TReader> {
protected:
    TReader Reader() const override { return GetParam(); }
};

// The readers that read with pread. (A mapped table never calls it: a read error under a
// mapping is a signal, not an error code, and cannot be shown to it this way.)
class TableReadErrors : public TableAccessFaults {};

TEST_P(TableReadErrors, AReadErrorGivesNoFactor) {
    WriteTable(Path(), FullTableSize);
    ASSERT_TRUE(ReadFaults::FailReadsOf(Path()));
    // The double itself: a read of the table fails, a read of another file does not.
    {
        const int fd = ::open(Path().toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        char byte;
        errno = 0;
        EXPECT_EQ(::pread(fd, &byte, 1, 0), -1);
        EXPECT_EQ(errno, EIO);
        ::close(fd);
        ASSERT_EQ(ReadFaults::FailedReads(), 1);
    }
    const Outcome outcome = Look();
    EXPECT_GT(ReadFaults::FailedReads(), 1) << "the lookup did not read through pread";
    ExpectNoFactor(outcome);
    ReadFaults::Disarm();
    EXPECT_EQ(Look().Factor, Factor) << "not usable once the disk recovers";
}

// Root reads whatever the permissions say, so as root the lookup runs in a child process that
// has become the unprivileged user "nobody" first; it reports back through its exit status.
TEST_P(TableAccessFaults, ATableWithoutReadPermissionIsTheOpenError) {
    WriteTable(Path(), FullTableSize);
    ASSERT_EQ(::chmod(Path().toLocal8Bit().constData(), 0), 0);
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ExeOwner | QFile::ExeGroup |
                                                      QFile::ExeOther));
    if (::geteuid() != 0) {
        ExpectOpenError(Look(), "Permission denied");
        ASSERT_EQ(::chmod(Path().toLocal8Bit().constData(), 0644), 0);
        EXPECT_EQ(Look().Factor, Factor) << "not usable once readable";
        return;
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        GTEST_SKIP() << "running as root and there is no user \"nobody\" to become";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
            ::_exit(2);
        const int before = TestTables::OpenDescriptorCount();
        const Outcome outcome = Look();
        const bool expected =
            outcome.OpenError && outcome.OpenError->contains(QLatin1String("Permission denied")) &&
            outcome.OpenError->contains(Path()) && !outcome.MeshCode && !outcome.Factor;
        const bool closed = TestTables::OpenDescriptorCount() == before;
        ::_exit(expected ? (closed ? 0 : 4) : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "running as root without the right to become \"nobody\"";
    EXPECT_NE(WEXITSTATUS(status), 3) << "no permission error for the unprivileged user";
    EXPECT_NE(WEXITSTATUS(status), 4) << "a descriptor stayed open";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, TableAccessFaults,
                         testing::Values(TReader::Window, TReader::BatchMapped,
                                         TReader::BatchPositioned),
                         [](const auto& info) { return std::string(Name(info.param)); });

INSTANTIATE_TEST_SUITE_P(Readers, TableReadErrors,
                         testing::Values(TReader::Window, TReader::BatchPositioned),
                         [](const auto& info) { return std::string(Name(info.param)); });

// Another program cuts the table short while a batch holds it open (the lock is advisory; a
// plain copy over the file does it): in the middle of the record, right before it (in the same
// page), and far before it. The records beyond the new end must not be found, nor read as zeros.
const std::int64_t CutSizes[] = {TableOffset(Code) + 1, TableOffset(Code), 1000};

TEST(TableCutWhileOpen, PositionedReadsFindNothingBeyondTheNewEnd) {
    for (const std::int64_t size : CutSizes) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("500Mesh.dat"));
        ASSERT_TRUE(TestTables::WriteTable(path, FullTableSize, {{Code, 12345}}));
        TMeshTable table(path, TMeshTable::TAccess::PositionedReads);
        std::uint16_t record = 0;
        ASSERT_TRUE(table.Record(Code, record));
        ASSERT_TRUE(QFile::resize(path, size));
        EXPECT_FALSE(table.Record(Code, record));
        // Written again in place: what the file holds now is read.
        ASSERT_TRUE(TestTables::WriteTable(path, FullTableSize, {{Code, 23456}}));
        ASSERT_TRUE(table.Record(Code, record));
        EXPECT_EQ(record, 23456);
    }
}

// The same with the table mapped: a cut within the record's page would show the zeros the system
// puts there (0.0000, a wrong factor), and a cut before that page raises SIGBUS. Each lookup runs
// in a child so that a crash cannot take the test program with it.
TEST(TableCutWhileOpen, MappedReadsFindNothingBeyondTheNewEnd) {
    for (const std::int64_t size : CutSizes) {
        SCOPED_TRACE(size);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("500Mesh.dat"));
        ASSERT_TRUE(TestTables::WriteTable(path, FullTableSize, {{Code, 12345}}));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TMeshTable table(path, TMeshTable::TAccess::Mapped);
            std::uint16_t record = 0;
            if (!table.Record(Code, record) || record != 12345)
                ::_exit(6);
            if (!QFile::resize(path, size))
                ::_exit(7);
            if (table.Record(Code, record))
                ::_exit(5);
            if (!TestTables::WriteTable(path, FullTableSize, {{Code, 23456}}))
                ::_exit(7);
            ::_exit(table.Record(Code, record) && record == 23456 ? 0 : 8);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_FALSE(WIFSIGNALED(status)) << "the batch died of signal " << WTERMSIG(status);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "5: found a record beyond the end; 6, 7: no table; "
                                             "8: not read again once rewritten; "
                                             "1: a sanitizer reported a signal";
    }
}

// A cut that splits a record lying in one of the file's holes: its first byte is still there (a
// zero), its second is not, so the record is not found, however the table knows its holes.
TEST(TableCutWhileOpen, ARecordSplitByTheCutInAHoleIsNotFound) {
    const int inHole = Code + 100000; // 200 KB on: a block of its own, never written
    for (const TMeshTable::TAccess access :
         {TMeshTable::TAccess::Mapped, TMeshTable::TAccess::PositionedReads}) {
        SCOPED_TRACE(static_cast<int>(access));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("500Mesh.dat"));
        ASSERT_TRUE(TestTables::WriteTable(path, FullTableSize, {{Code, 12345}}));
        TMeshTable table(path, access);
        std::uint16_t record = 1;
        ASSERT_TRUE(table.Record(inHole, record));
        EXPECT_EQ(record, 0);
        ASSERT_TRUE(QFile::resize(path, TableOffset(inHole) + 1));
        EXPECT_FALSE(table.Record(inHole, record));
        ASSERT_TRUE(table.Record(Code, record));
        EXPECT_EQ(record, 12345);
    }
}

} // namespace
