// 取得 end to end: the window against a fake hazard service on the loopback interface and a
// table made by the test beside a stand-in executable path, or in a stand-in user data folder.

#include "tests/app/FormFixture.h"

#include "tests/support/FakeHazardService.h"
#include "tests/support/TempSettings.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

using TestSupport::FakeHazardService;
using TestSupport::FakeReply;
using TolveraUnit::TForm1;

namespace {

// Two bytes for each of 393200001 records: codes 302200001 to 695400001.
constexpr long long kTableBytes = 786400002;

// A full-size sparse table with a few records set.
void WriteTable(const QString& path, std::initializer_list<std::pair<int, std::uint16_t>> records) {
    // ftruncate gives the file its full length without writing data, so a record not listed reads
    // as 0. The fatal assertions need a function that returns void, and a failing one leaves only
    // this helper.
    const int fd = ::open(path.toLocal8Bit().constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kTableBytes), 0);
    for (const auto& [code, value] : records) {
        // Low byte first: 12345 is 0x3039 and is stored as 39 30.
        const unsigned char bytes[2] = {static_cast<unsigned char>(value & 0xff),
                                        static_cast<unsigned char>(value >> 8)};
        // A record's place follows from its code alone: 533945252 is 231745251 records after the
        // first, so its bytes start at offset 463490502.
        ASSERT_EQ(::pwrite(fd, bytes, 2, 2LL * (code - 302200001)), 2);
    }
    ::close(fd);
}

// Sets an environment variable (or removes it, for nullopt) for the life of the object.
class EnvOverride {
public:
    // A variable that was not set leaves FOld empty, which the destructor turns into a removal;
    // one set to an empty text is put back as empty. The name is kept as a pointer and must
    // outlive the object, as a literal does.
    EnvOverride(const char* name, std::optional<QString> value) : FName(name) {
        if (qEnvironmentVariableIsSet(name))
            FOld = qgetenv(name);
        // The value is a path, so it is encoded as file names are.
        Set(value ? std::optional<QByteArray>(QFile::encodeName(*value)) : std::nullopt);
    }
    // Overrides of the same variable may nest: each puts back what it found, so the inner one has
    // to end first, as scopes ensure.
    ~EnvOverride() { Set(FOld); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    void Set(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(FName, *value);
        else
            qunsetenv(FName);
    }
    const char* FName;
    std::optional<QByteArray> FOld;
};

// Runs each test on the one form of the process, with its own folders, service and settings.
// Member order matters: dataHome has to exist before xdgDataHome takes its path, and service
// before settings takes its address. Destruction runs the other way, so the environment is
// restored before the folder it named is deleted.
class LookupCommand : public testing::Test {
protected:
    void SetUp() override {
        form = &TestForm::Start();
        TestForm::Reset();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(dataHome.isValid());
        // Makes dir the program's folder, so a table written to TablePath() lies beside the
        // program.
        Application->SetExeNameForTesting(dir.path() + QStringLiteral("/Tolvera"));
        service.SetHandler(FakeHazardService::ArvByVersion("1.21", "1.35"));
    }
    void Type(const char* latitude, const char* longitude) {
        form->LabeledEdit1->SetText(QString::fromUtf8(latitude));
        form->LabeledEdit2->SetText(QString::fromUtf8(longitude));
    }
    QString TablePath() const { return dir.path() + QStringLiteral("/500Mesh.dat"); }
    QString UserTablePath() const {
        return dataHome.path() + QStringLiteral("/Tolvera/500Mesh.dat");
    }

    TForm1* form = nullptr;
    QTemporaryDir dir;
    // The user's data folder: a user's own table must never take part in these tests.
    QTemporaryDir dataHome;
    EnvOverride xdgDataHome{"XDG_DATA_HOME", dataHome.path()};
    FakeHazardService service;
    TestSupport::TempSettings settings{service.BaseUrl()};
};

TEST_F(LookupCommand, AsksBothModelVersionsThenReadsTheTable) {
    WriteTable(TablePath(), {{533945252, 12345}});
    // Only the V1 reply sets a cookie, so the cookie on the second request can have come from
    // nowhere but the first reply.
    service.SetHandler([](const TestSupport::RecordedRequest& r) {
        if (r.target.rfind("/map/api/sstrct/V1/", 0) == 0)
            return FakeReply::Ok(TestSupport::MeshInfoBody("1.21"))
                .WithHeader("Set-Cookie", "session=abc123; Path=/");
        return FakeReply::Ok(TestSupport::MeshInfoBody("1.35"));
    });
    Type("35.6895", "139.6917");
    form->Button1->Click();

    ASSERT_EQ(service.RequestCount(), 2u);
    const auto requests = service.Requests();
    // Longitude comes first. The numbers are the float32 values nearest to the typed ones, written
    // with 15 significant digits: 139.6917 becomes 139.691696166992.
    EXPECT_EQ(requests[0].requestLine, "GET /map/api/sstrct/V1/meshinfo.gml?position="
                                       "139.691696166992,35.6894989013672&epsg=4326 HTTP/1.1");
    EXPECT_EQ(requests[1].requestLine, "GET /map/api/sstrct/V2/meshinfo.gml?position="
                                       "139.691696166992,35.6894989013672&epsg=4326 HTTP/1.1");
    for (const auto& r : requests) {
        EXPECT_EQ(r.Header("Accept"), "text/html, */*");
        EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
        EXPECT_EQ(r.Header("Accept-Encoding"), "identity");
        EXPECT_EQ(r.HeaderCount("Range"), 0);
        EXPECT_EQ(r.HeaderCount("Authorization"), 0);
    }
    // The first request has no cookie to send. The second returns the name and value without the
    // Path attribute, over the same connection.
    EXPECT_EQ(requests[0].HeaderCount("Cookie"), 0);
    EXPECT_EQ(requests[1].Header("Cookie"), "session=abc123");
    EXPECT_EQ(requests[1].connection, requests[0].connection);

    // The boxes run against the order of asking: V1 is asked first and fills LabeledEdit4, V2
    // fills LabeledEdit3.
    EXPECT_EQ(form->LabeledEdit4->Text(), QStringLiteral("1.21")); // j-SHIS V1:
    EXPECT_EQ(form->LabeledEdit3->Text(), QStringLiteral("1.35")); // j-SHIS V2:
    EXPECT_EQ(form->LabeledEdit5->Text(), QStringLiteral("533945252"));
    // The stored 12345 is shown divided by 10000.
    EXPECT_EQ(form->LabeledEdit6->Text(), QStringLiteral("1.2345"));
    EXPECT_TRUE(TestForm::Boxes().isEmpty());
}

TEST_F(LookupCommand, TheTypedTextsAreNarrowedToFloat32ForTheRequest) {
    // The spaces around the latitude are part of the test: the text still reads as 35.6.
    Type(" 35.6 ", "139.7");
    // No records are listed, yet the file has its full size, so the lookup finds a table to open.
    WriteTable(TablePath(), {});
    form->Button1->Click();
    ASSERT_EQ(service.RequestCount(), 2u);
    EXPECT_EQ(
        service.Requests()[0].target,
        "/map/api/sstrct/V1/meshinfo.gml?position=139.699996948242,35.5999984741211&epsg=4326");
    EXPECT_EQ(form->LabeledEdit4->Text(), QStringLiteral("1.21"));
    EXPECT_EQ(form->LabeledEdit3->Text(), QStringLiteral("1.35"));
}

TEST_F(LookupCommand, AMissingTableIsReportedAfterBothServiceValuesAreShown) {
    Type("35.6", "139.7");
    form->Button1->Click();
    EXPECT_EQ(service.RequestCount(), 2u);
    // The service's values stay on show although the table step fails after them, while the code
    // and the factor both stay empty.
    EXPECT_EQ(form->LabeledEdit4->Text(), QStringLiteral("1.21"));
    EXPECT_EQ(form->LabeledEdit3->Text(), QStringLiteral("1.35"));
    EXPECT_TRUE(form->LabeledEdit5->Text().isEmpty());
    EXPECT_TRUE(form->LabeledEdit6->Text().isEmpty());
    ASSERT_EQ(TestForm::Boxes().size(), 1);
    EXPECT_EQ(TestForm::Boxes()[0].Type, TMsgDlgType::mtError);
    // Only the start is compared here; the reason and the places searched, which follow it, are
    // compared in full in a later test.
    EXPECT_TRUE(TestForm::Boxes()[0].Text.startsWith(
        QStringLiteral("ファイル %1 は開けません。 ").arg(TablePath())))
        << TestForm::Boxes()[0].Text.toStdString();
}

// An installed program's folder is not the user's to write: a table there wins, else the one in
// the user's data folder is read, and one that is there but cannot be opened is reported by its
// own path rather than passed over.
TEST_F(LookupCommand, TheTableBesideTheProgramElseTheOneInTheUsersDataFolder) {
    // A directory under the table's name is an entry that exists but cannot be read as a table.
    // Unlike permission bits, this also holds when the tests run as root.
    enum class Entry { None, Table, Directory };
    struct Case {
        const char* name;
        bool beside;
        Entry user;
        const char* factor; // "500m Mesh:" after 取得
        bool fails;         // the user's table is reported as one that cannot be opened
    } const cases[] = {
        {"beside only", true, Entry::None, "1.0000", false},
        {"beside and the user's", true, Entry::Table, "1.0000", false},
        {"beside, the user's unreadable", true, Entry::Directory, "1.0000", false},
        {"the user's only", false, Entry::Table, "2.5000", false},
        {"the user's unreadable", false, Entry::Directory, "", true},
    };
    ASSERT_TRUE(QDir().mkpath(dataHome.path() + QStringLiteral("/Tolvera")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestForm::Reset();
        // Clears what the previous case left. The user's entry may be a file or a directory, so
        // both removals are tried and the one that does not apply simply fails.
        QFile::remove(TablePath());
        QFile::remove(UserTablePath());
        QDir().rmdir(UserTablePath());
        // The two tables hold different values for the same code, 10000 here and 25000 in the
        // user's, so the factor shown tells which file was read.
        if (c.beside)
            WriteTable(TablePath(), {{533945252, 10000}});
        if (c.user == Entry::Table)
            WriteTable(UserTablePath(), {{533945252, 25000}});
        if (c.user == Entry::Directory) {
            ASSERT_TRUE(QDir().mkdir(UserTablePath()));
        }

        Type("35.6895", "139.6917");
        form->Button1->Click();
        EXPECT_EQ(form->LabeledEdit4->Text(), QStringLiteral("1.21"));
        EXPECT_EQ(form->LabeledEdit6->Text(), QString::fromUtf8(c.factor));
        if (!c.fails) {
            EXPECT_EQ(form->LabeledEdit5->Text(), QStringLiteral("533945252"));
            EXPECT_TRUE(TestForm::Boxes().isEmpty());
        } else {
            // The code is held back too when the table cannot be opened, although it does not come
            // from the table.
            EXPECT_TRUE(form->LabeledEdit5->Text().isEmpty());
            ASSERT_EQ(TestForm::Boxes().size(), 1);
            EXPECT_EQ(TestForm::Boxes()[0].Text.toStdString(),
                      QStringLiteral("ファイル %1 は開けません。 %2 ")
                          .arg(UserTablePath(), qt_error_string(EISDIR))
                          .toStdString());
        }
    }
}

// With no table in either place, the message names both places in the order they were tried; by
// default the user's data folder is ~/.local/share.
TEST_F(LookupCommand, WithNoTableAnywhereTheMessageNamesEveryPlaceLookedIn) {
    const QString homeTable = dataHome.path() + QStringLiteral("/.local/share/Tolvera/500Mesh.dat");
    struct Case {
        const char* name;
        bool xdgSet;
        QString userTable;
    } const cases[] = {
        {"XDG_DATA_HOME", true, UserTablePath()},
        {"HOME", false, homeTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestForm::Reset();
        // HOME is replaced in both cases, so the real home folder stays out of the test and the
        // first case also shows that XDG_DATA_HOME goes before HOME. Both overrides end with the
        // loop pass.
        EnvOverride home("HOME", dataHome.path());
        EnvOverride xdg("XDG_DATA_HOME",
                        c.xdgSet ? std::optional<QString>(dataHome.path()) : std::nullopt);
        Type("35.6895", "139.6917");
        form->Button1->Click();
        EXPECT_EQ(form->LabeledEdit4->Text(), QStringLiteral("1.21"));
        EXPECT_TRUE(form->LabeledEdit5->Text().isEmpty());
        EXPECT_TRUE(form->LabeledEdit6->Text().isEmpty());
        ASSERT_EQ(TestForm::Boxes().size(), 1);
        // The path beside the program stands twice, as the file that failed and as the first place
        // searched; one arg call fills both %1 marks.
        EXPECT_EQ(TestForm::Boxes()[0].Text.toStdString(),
                  QStringLiteral("ファイル %1 は開けません。 %2 (探した場所: %1, %3) ")
                      .arg(TablePath(), qt_error_string(ENOENT), c.userTable)
                      .toStdString());

        // The very next 取得 after the user builds a table finds it.
        TestForm::Reset();
        // WriteTable creates the file but not its folders, and nothing has made them yet.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.userTable).path()));
        WriteTable(c.userTable, {{533945252, 12345}});
        Type("35.6895", "139.6917");
        form->Button1->Click();
        EXPECT_EQ(form->LabeledEdit6->Text(), QStringLiteral("1.2345"));
        EXPECT_TRUE(TestForm::Boxes().isEmpty());
        QFile::remove(c.userTable);
    }
}

TEST_F(LookupCommand, ATableHeldByAnotherProcessFailsTheSameWay) {
    WriteTable(TablePath(), {{533945252, 10000}});
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // The lock has to be held by a second process for the lookup to meet it as it would in use.
    // The pipe tells this process when the lock is taken.
    const pid_t holder = ::fork();
    if (holder == 0) {
        // The child opens the file itself because a flock lock belongs to the open file, not to
        // the path. It leaves through _exit, so the fixture's destructors do not run in the child
        // and delete the folders under the parent.
        const int fd = ::open(TablePath().toLocal8Bit().constData(), O_RDONLY);
        ::flock(fd, LOCK_EX);
        (void)!::write(ready[1], "x", 1);
        ::sleep(30);
        ::_exit(0);
    }
    char c;
    // Blocks until the child has written its byte, which it does after locking; without this the
    // click could reach the table first.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    Type("35.6895", "139.6917");
    form->Button1->Click();
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(form->LabeledEdit4->Text(), QStringLiteral("1.21"));
    // As with a missing table, the service's value is shown and the code is not.
    EXPECT_TRUE(form->LabeledEdit5->Text().isEmpty());
    ASSERT_EQ(TestForm::Boxes().size(), 1);
    EXPECT_TRUE(TestForm::Boxes()[0].Text.startsWith(QStringLiteral("ファイル ")));
}

// Outside the service's area nothing is asked; outside the table's area (in the Tokyo Datum) the
// code's digits would name another square, so there is no code and no factor, and the error box
// says why. -35.6895 would otherwise show a real Tokyo record.
TEST_F(LookupCommand, APositionOutsideTheAreasAsksNothingAndShowsNoCodeButTheReason) {
    WriteTable(TablePath(), {{533945451, 14100}});
    struct Case {
        const char* latitude;
        const char* longitude;
        const char16_t* reason;
    } const cases[] = {
        {"50", "139.7", u"緯度 50、経度 139.7 は 500Mesh.dat の範囲"},
        {"-35.6895", "139.6917", u"マイナスの符号が余分ではありませんか."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latitude);
        TestForm::Reset();
        Type(c.latitude, c.longitude);
        form->Button1->Click();
        EXPECT_EQ(service.RequestCount(), 0u);
        for (TLabeledEdit* result :
             {form->LabeledEdit3, form->LabeledEdit4, form->LabeledEdit5, form->LabeledEdit6})
            EXPECT_TRUE(result->Text().isEmpty()) << result->Name().toStdString();
        ASSERT_EQ(TestForm::Boxes().size(), 1);
        EXPECT_EQ(TestForm::Boxes()[0].Type, TMsgDlgType::mtError);
        EXPECT_TRUE(TestForm::Boxes()[0].Text.contains(QString::fromUtf16(c.reason)))
            << TestForm::Boxes()[0].Text.toStdString();
    }
}

TEST_F(LookupCommand, ServiceFailuresLeaveTheirBoxEmptyWithoutAMessage) {
    // A missing table would raise a box of its own, and the test expects none.
    WriteTable(TablePath(), {});
    // Drops the handler from SetUp, leaving the two queued replies to answer: 404 for V1, the
    // redirect for V2.
    service.SetHandler({});
    service.QueueReply(FakeReply::Status(404, "Not Found"));
    service.QueueReply(FakeReply::Redirect(302, "http://127.0.0.2/elsewhere"));
    Type("35.6", "139.7");
    form->Button1->Click();
    // Exactly two: a failed V1 does not keep V2 from being asked, and neither is tried again.
    EXPECT_EQ(service.RequestCount(), 2u);
    EXPECT_TRUE(form->LabeledEdit4->Text().isEmpty());
    EXPECT_TRUE(form->LabeledEdit3->Text().isEmpty());
    EXPECT_TRUE(TestForm::Boxes().isEmpty());
}

TEST_F(LookupCommand, TextsThatAreNoNumberMakeNoRequest) {
    // "1e39" is written as a number but lies beyond float32, whose largest value is about 3.4e38,
    // so it is refused like the other two.
    for (const char* latitude : {"abc", "", "1e39"}) {
        TestForm::Reset();
        Type(latitude, "139.7");
        form->Button1->Click();
        EXPECT_EQ(TestForm::Boxes().size(), 1);
    }
    // Checked after the loop, so it covers all three texts together.
    EXPECT_EQ(service.RequestCount(), 0u);
}

// The page writes "." whatever the locale: under a locale whose decimal separator is ",", a
// position report still ends in a lookup of that position, and the boxes hold the user's form.
TEST_F(LookupCommand, APositionReportIsLookedUpUnderADecimalCommaLocale) {
    WriteTable(TablePath(), {{533945252, 12345}});
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    form->CaptionChanged(QStringLiteral("p:139.691700,35.689500"));
    EXPECT_EQ(form->LabeledEdit1->Text(), QStringLiteral("35,689500"));
    EXPECT_EQ(form->LabeledEdit2->Text(), QStringLiteral("139,691700"));
    form->Button1->Click();
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(TestForm::Boxes().isEmpty());
    ASSERT_EQ(service.RequestCount(), 2u);
    EXPECT_EQ(service.Requests()[0].target, "/map/api/sstrct/V1/meshinfo.gml?position="
                                            "139.691696166992,35.6894989013672&epsg=4326");
    EXPECT_EQ(form->LabeledEdit4->Text(), QStringLiteral("1.21"));
    EXPECT_EQ(form->LabeledEdit5->Text(), QStringLiteral("533945252"));
    EXPECT_EQ(form->LabeledEdit6->Text(), QStringLiteral("1,2345"));
}

// A service address that the rule refuses is never asked: 取得 asks the default instead (which
// this machine may not reach; the boxes then stay empty, as for any failed request).
TEST_F(LookupCommand, ARefusedServiceAddressIsNeverAsked) {
    WriteTable(TablePath(), {});
    settings.SetServiceBaseUrl(QString::fromStdString(service.BaseUrl()) + QStringLiteral("/%zz"));
    Type("35.6895", "139.6917");
    form->Button1->Click();
    EXPECT_EQ(service.RequestCount(), 0u);
    EXPECT_EQ(form->LabeledEdit5->Text(), QStringLiteral("533945252"));
    settings.SetServiceBaseUrl(QString::fromStdString(service.BaseUrl()));
}

} // namespace
