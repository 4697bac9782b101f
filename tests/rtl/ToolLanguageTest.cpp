// One language at a time: which language the environment asks for, and the tools run under a
// Japanese and an English locale, their own texts, the window's failure texts and the system's
// error texts all in that one language.

#include "rtl/ToolLanguage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <locale.h>
#include <map>
#include <string>

using ToolText::TLanguage;

namespace {

// Checks the choice of language at two levels: a table of variable settings goes straight to
// ToolText::MessageLanguage, then the command-line tools run as child processes and their output
// is searched for known texts. RunTool gives a child only the locale variables that the test
// lists, so the machine's own settings cannot change a result. The fixtures put the input files in
// a temporary folder; LookupLanguage builds on MkTableLanguage and replaces its sites.csv, so the
// base SetUp has to run first. The two large tables run their cases once under LANG=C and once
// under LANG=ja_JP.UTF-8, and expect the same exit code with different text.
TEST(MessageLanguage, FollowsTheCLibrarysOrderOfVariables) {
    constexpr TLanguage J = TLanguage::Japanese, E = TLanguage::English;
    // A null pointer stands for a variable that is not set and "" for one that is set but empty.
    // The rows need both, because an empty LC_ALL must let LANG decide just as a missing one does.
    struct Case {
        const char *LcAll, *LcMessages, *Lang, *Language;
        TLanguage Expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", nullptr, J},
        {nullptr, nullptr, "ja_JP.eucJP", nullptr, J},
        {nullptr, nullptr, "ja", nullptr, J},
        {nullptr, nullptr, "jam_JM", nullptr, E}, // another language that starts with "ja"
        {nullptr, nullptr, "en_US.UTF-8", nullptr, E},
        {nullptr, nullptr, "de_DE.UTF-8", nullptr, E},
        {nullptr, nullptr, "C", nullptr, E},
        {nullptr, nullptr, "C.UTF-8", nullptr, E},
        {nullptr, nullptr, nullptr, nullptr, E},
        {"C", nullptr, "ja_JP.UTF-8", nullptr, E},           // LC_ALL first
        {"ja_JP.UTF-8", "C", "C", nullptr, J},               // LC_ALL first
        {"", nullptr, "ja_JP.UTF-8", nullptr, J},            // empty is not set
        {nullptr, "ja_JP.UTF-8", "C", nullptr, J},           // LC_MESSAGES before LANG
        {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", nullptr, E}, // LC_MESSAGES before LANG
        {nullptr, nullptr, "en_US.UTF-8", "ja:en", J},       // LANGUAGE's first we speak
        {nullptr, nullptr, "ja_JP.UTF-8", "en_GB:ja", E},    // LANGUAGE's first we speak
        {nullptr, nullptr, "ja_JP.UTF-8", "fr:de", J},       // none we speak: the locale
        {nullptr, nullptr, "C", "ja", E},                    // the C locale ignores LANGUAGE
        {nullptr, nullptr, "POSIX", "ja", E},
    };
    for (const Case& c : cases) {
        const std::map<std::string, const char*> variables{{"LC_ALL", c.LcAll},
                                                           {"LC_MESSAGES", c.LcMessages},
                                                           {"LANG", c.Lang},
                                                           {"LANGUAGE", c.Language}};
        // The map is sorted by name, so the trace reads LANG, LANGUAGE, LC_ALL, LC_MESSAGES. A
        // null pointer must not be added to a std::string, hence the "(unset)".
        std::string trace;
        for (const auto& [name, value] : variables)
            trace += name + "=" + (value ? value : "(unset)") + " ";
        SCOPED_TRACE(trace);
        // The lookup answers as getenv does, with a pointer or null. A name outside the map also
        // reads as unset, so the real environment has no part in the result.
        const TLanguage language = ToolText::MessageLanguage([&](const char* name) {
            const auto found = variables.find(name);
            return found == variables.end() ? nullptr : found->second;
        });
        // Both sides are reduced to "is it Japanese", so a value other than Japanese counts as
        // English here.
        EXPECT_EQ(language == J, c.Expected == J);
    }
}

// Exit stays -1 for a run that did not start, took too long or crashed. No case expects -1, so
// such a run fails its test instead of passing with empty texts.
struct ToolRun {
    int Exit = -1;
    QString Out, Err;
};

// Runs a tool with no locale variables but those given.
ToolRun RunTool(const char* program, const QStringList& arguments, const QStringList& environment) {
    // The child starts from the whole environment of the test, because it may need the rest of it,
    // such as the search paths, to run at all.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // An LC_ALL left over from the caller's shell would outrank the LANG that a case gives, so all
    // four go before the case's own are added.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
        variables.remove(QString::fromLatin1(name));
    // Split at the first "=" only: "A=b=c" sets A to "b=c".
    for (const QString& assignment : environment)
        variables.insert(assignment.section(QLatin1Char('='), 0, 0),
                         assignment.section(QLatin1Char('='), 1));
    QProcess process;
    process.setProcessEnvironment(variables);
    process.start(QString::fromLatin1(program), arguments);
    // Gives up after 60 seconds. The early return destroys the QProcess, which kills a child that
    // is still running.
    if (!process.waitForStarted() || !process.waitForFinished(60000))
        return {};
    ToolRun run;
    // After a crash the exit code has no meaning, so it is replaced by the -1 of a failed run.
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Both streams are read as UTF-8 whatever locale the child had; Japanese in another encoding
    // would not match the expected texts.
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Kana or kanji anywhere in the text.
bool HasJapanese(const QString& text) {
    // Goes through UTF-16 units. The first range holds hiragana and katakana, the second the
    // common kanji. Japanese punctuation such as "、" and full-width brackets lie outside both and
    // do not count by themselves.
    for (const QChar c : text)
        if ((c.unicode() >= 0x3040 && c.unicode() <= 0x30FF) ||
            (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF))
            return true;
    return false;
}

// LANG is enough by itself, since RunTool has removed the three variables that could come before
// it.
const QStringList Japanese{QStringLiteral("LANG=ja_JP.UTF-8")};
const QStringList English{QStringLiteral("LANG=C")};

// GoogleTest makes a new fixture object for a test, so tests do not see each other's files; the
// folder is deleted when dir is destroyed.
class MkTableLanguage : public testing::Test {
protected:
    // A failed ASSERT here is fatal, and GoogleTest then skips the test body, so no tool runs on a
    // missing input file.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile csv(File("sites.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("# CODE, JCODE, AVS, ARV\n5339452511,13101,300,1.5\n5339452512,13101,300,x\n");
    }
    // Only builds a path and creates nothing, so File("missing.csv") serves as the name of a file
    // that is not there.
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(MkTableLanguage, JapaneseUnderAJapaneseLocaleEnglishOtherwise) {
    struct Case {
        const char* Name;
        QStringList Arguments;
        int Exit;
        QString English, Japanese; // on standard error, or output for --help
    };
    const QString table = File("500Mesh.dat");
    const QString missing = File("missing.csv");
    // The exit code tells the kind of trouble in either language: 2 for wrong usage, 4 for an
    // unreadable input file, 1 when a row was bad though the table was written, 3 for a table that
    // fails the check. The texts for files that cannot be read or opened stop at the colon,
    // because the system's reason after it depends on the locales installed.
    const Case cases[] = {
        {"usage error",
         {},
         2,
         QStringLiteral("no open-data file given\nTry 'tolvera-mktable --help'."),
         QStringLiteral("オープンデータのファイルが指定されていません\n'tolvera-mktable --help' "
                        "で詳しい使い方を表示します。")},
        {"unknown rule",
         {"--rule", "median", File("sites.csv")},
         2,
         QStringLiteral("unknown rule median: give centre, max or mean"),
         QStringLiteral("不明な規則 median: centre、max、mean のいずれかを指定してください")},
        {"file error",
         {"-o", table, missing},
         4,
         QStringLiteral("cannot read %1: ").arg(missing),
         QStringLiteral("%1 を読めません: ").arg(missing)},
        {"bad row and summary",
         {"--rule", "max", "-o", table, File("sites.csv")},
         1,
         QStringLiteral("sites.csv:3: ARV 'x' is not a number\ntolvera-mktable: wrote %1 by the "
                        "rule max: ")
             .arg(table),
         QStringLiteral("sites.csv:3: ARV 'x' は数ではありません\ntolvera-mktable: %1 を規則 max "
                        "で書きました: ")
             .arg(table)},
        // The window's own failure text, which the tools print too.
        {"table that cannot be opened",
         {"--check", File("missing.dat")},
         3,
         QStringLiteral("cannot open file %1: ").arg(File("missing.dat")),
         QStringLiteral("ファイル %1 は開けません。 ").arg(File("missing.dat"))},
        {"not a table",
         {"--check", File("sites.csv")},
         3,
         QStringLiteral("%1: not a table: the file holds text").arg(File("sites.csv")),
         QStringLiteral("%1: テーブルではありません: 中身はテキストです").arg(File("sites.csv"))},
        {"help", {"--help"}, 0, QStringLiteral("Usage:\n"), QStringLiteral("使い方:\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The last argument is the environment list from the top of the file; the expected text of
        // the same name is reached as c.English.
        const ToolRun english = RunTool(TOLVERA_MKTABLE_PATH, c.Arguments, English);
        const ToolRun japanese = RunTool(TOLVERA_MKTABLE_PATH, c.Arguments, Japanese);
        // Exit code 0 picks the stream: help goes to standard output, the other cases report on
        // standard error. A new case that ends with 0 is therefore searched on standard output.
        const QString englishText = c.Exit == 0 ? english.Out : english.Err;
        const QString japaneseText = c.Exit == 0 ? japanese.Out : japanese.Err;
        EXPECT_EQ(english.Exit, c.Exit) << english.Err.toStdString();
        EXPECT_EQ(japanese.Exit, c.Exit) << japanese.Err.toStdString();
        EXPECT_TRUE(englishText.contains(c.English)) << englishText.toStdString();
        // Some messages quote a path in the temporary folder, so a Japanese name in that path
        // would also fail this line.
        EXPECT_FALSE(HasJapanese(englishText)) << englishText.toStdString();
        EXPECT_TRUE(japaneseText.contains(c.Japanese)) << japaneseText.toStdString();
        // The Japanese run cannot be tested for having no Latin letters, as tool names, options
        // and paths keep theirs. It is tested for lacking the English message instead.
        EXPECT_FALSE(japaneseText.contains(c.English)) << japaneseText.toStdString();
    }
}

TEST_F(MkTableLanguage, TheSystemsErrorTextInTheSameLanguage) {
    // Only a probe: newlocale returns null when the locale is not installed. The handle is freed
    // unused, since a child process could not share it.
    locale_t japanese = newlocale(LC_MESSAGES_MASK, "ja_JP.UTF-8", static_cast<locale_t>(nullptr));
    if (!japanese)
        GTEST_SKIP() << "the ja_JP.UTF-8 locale is not installed here (scripts/install-deps.sh "
                        "generates it), so the C library has no Japanese error texts to check";
    freelocale(japanese);
    // The input file does not exist, so the C library's text for ENOENT must follow the tool's own
    // message.
    const QStringList arguments{"-o", File("500Mesh.dat"), File("missing.csv")};
    struct Case {
        QStringList Environment;
        const char* Expected;
    };
    // In the fourth row LC_ALL=C beats the Japanese LANG and gives English; in the fifth
    // LC_MESSAGES beats LANG=C and gives Japanese. In the last the tool does not speak "de", so
    // "ja" is the first entry that counts.
    const Case cases[] = {
        {Japanese, "そのようなファイルやディレクトリはありません"},
        {English, "No such file or directory"},
        // Another language of the C library's: the tools speak English, and so does the system.
        {{QStringLiteral("LANG=de_DE.UTF-8")}, "No such file or directory"},
        {{QStringLiteral("LANG=ja_JP.UTF-8"), QStringLiteral("LC_ALL=C")},
         "No such file or directory"},
        {{QStringLiteral("LANG=C"), QStringLiteral("LC_MESSAGES=ja_JP.UTF-8")},
         "そのようなファイルやディレクトリはありません"},
        // LANGUAGE may list a third language first; the system follows the tool's choice.
        {{QStringLiteral("LANG=ja_JP.UTF-8"), QStringLiteral("LANGUAGE=de:ja")},
         "そのようなファイルやディレクトリはありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Environment.join(QLatin1Char(' ')).toStdString());
        const ToolRun run = RunTool(TOLVERA_MKTABLE_PATH, arguments, c.Environment);
        EXPECT_EQ(run.Exit, 4);
        EXPECT_TRUE(run.Err.contains(QString::fromUtf8(c.Expected))) << run.Err.toStdString();
    }
}

// The C library's text for an error number in a language, where it has the locale; else its
// English text (which it then gives in that language too).
QString SystemText(int error, const char* locale) {
    // The whole locale is taken, so the character set comes with the messages. The result is
    // decoded as UTF-8, so the locale named has to use UTF-8 or plain ASCII.
    locale_t messages = newlocale(LC_ALL_MASK, locale, static_cast<locale_t>(nullptr));
    if (!messages)
        return QString::fromUtf8(strerror_l(error, LC_GLOBAL_LOCALE));
    // Copied into a QString before the locale is freed, because the C string need not outlive it.
    const QString text = QString::fromUtf8(strerror_l(error, messages));
    freelocale(messages);
    return text;
}

class LookupLanguage : public MkTableLanguage {
protected:
    void SetUp() override {
        MkTableLanguage::SetUp();
        // WriteOnly empties the existing file, so the base's table rows are gone and only the
        // positions below remain.
        QFile csv(File("sites.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        // One good position, one latitude that is no number, and one latitude of 70, beyond the
        // limit of 46. The summary must therefore say 3 read, 1 looked up, 2 failed.
        csv.write("lat,lon\n35.6895,139.6917\nabc,139\n70,139\n");
    }
    // The tool with an empty data folder: no table is found.
    ToolRun Lookup(const QStringList& arguments, const QStringList& language) const {
        // Without this variable a table in the user's own data folder could be found, and the "no
        // table" note would be missing.
        return RunTool(TOLVERA_LOOKUP_PATH, arguments,
                       language + QStringList{QStringLiteral("XDG_DATA_HOME=") + dir.path()});
    }
};

// Usage, the system's error texts, the summary, the "no table" note, the window's and the mesh
// library's texts in the list's error column: all in one language. The status column's words
// are the same in both.
TEST_F(LookupLanguage, JapaneseUnderAJapaneseLocaleEnglishOtherwise) {
    const QString missing = File("missing.csv");
    const QString sites = File("sites.csv");
    struct Case {
        const char* Name;
        QStringList Arguments;
        int Exit;
        // On standard output and standard error together; the first English text is the one
        // message that the Japanese run must not show.
        QStringList English, Japanese;
    };
    // In the list case the English error for latitude 70 stands in quotes because it holds commas,
    // which separate CSV cells; the Japanese one uses "、" and needs none. In the file error case
    // SystemText falls back to English where the Japanese locale is missing, so that case needs no
    // skip.
    const Case cases[] = {
        {"usage error",
         {},
         2,
         {QStringLiteral("a latitude and a longitude are needed\nTry 'tolvera-lookup --help'.")},
         {QStringLiteral(
             "緯度と経度が必要です\n'tolvera-lookup --help' で詳しい使い方を表示します。")}},
        {"an option's value",
         {"--csv", sites, "--remote", "--fields", "vs30"},
         2,
         {QStringLiteral("--fields takes arv, avs, jcode and jname separated by commas")},
         {QStringLiteral("--fields には arv、avs、jcode、jname をカンマ区切りで指定してください")}},
        {"file error",
         {"--csv", missing},
         4,
         {QStringLiteral("cannot read %1: %2").arg(missing, SystemText(ENOENT, "C"))},
         {QStringLiteral("%1 を読めません: %2").arg(missing, SystemText(ENOENT, "ja_JP.UTF-8"))}},
        {"a list: its error cells, the summary and the no-table note",
         {"--csv", sites},
         1,
         {QStringLiteral("no table found (looked for "),
          QStringLiteral(",,,,,,,error,'abc' is not a valid floating point value\n"),
          QStringLiteral(",,,,,,,error,\"latitude 70, longitude 139 is outside Japan (latitude 20 "
                         "to 46, longitude 122 to 154)\"\n"),
          QStringLiteral(",533945252,,ok,\n"),
          QStringLiteral(
              "tolvera-lookup: rows read: 3, looked up: 1, failed: 2; written as UTF-8, LF\n")},
         {QStringLiteral("テーブルが見つかりません ("),
          QStringLiteral(",,,,,,,error,'abc' は浮動小数点数ではありません\n"),
          QStringLiteral(",,,,,,,error,緯度 70、経度 139 は日本の外です (緯度 20 から 46、経度 122 "
                         "から 154)\n"),
          QStringLiteral(",533945252,,ok,\n"),
          QStringLiteral("tolvera-lookup: 読んだ行: 3、検索できた行: 1、失敗した行: 2; 書き出し: "
                         "UTF-8, LF\n")}},
        {"a position outside Japan",
         {"-35.6895", "139.6917"},
         1,
         {QStringLiteral("is outside Japan (latitude 20 to 46, longitude 122 to 154): a minus sign "
                         "too many?")},
         {QStringLiteral("は日本の外です (緯度 20 から 46、経度 122 から 154): 余分なマイナス記号"
                         "がありませんか?")}},
        {"no table",
         {"35.6895", "139.6917", "--table", sites},
         3,
         {QStringLiteral("%1: not a table: the file holds text").arg(sites)},
         {QStringLiteral("%1: テーブルではありません: 中身はテキストです").arg(sites)}},
        {"help", {"--help"}, 0, {QStringLiteral("Usage:\n")}, {QStringLiteral("使い方:\n")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const ToolRun english = Lookup(c.Arguments, English);
        const ToolRun japanese = Lookup(c.Arguments, Japanese);
        // The streams are joined one after the other, so an expected text must lie wholly within
        // one of them.
        const QString englishText = english.Out + english.Err;
        const QString japaneseText = japanese.Out + japanese.Err;
        EXPECT_EQ(english.Exit, c.Exit) << englishText.toStdString();
        EXPECT_EQ(japanese.Exit, c.Exit) << japaneseText.toStdString();
        // Only standard error must be free of Japanese here; standard output is searched just for
        // the expected texts.
        EXPECT_FALSE(HasJapanese(english.Err)) << english.Err.toStdString();
        for (const QString& text : c.English) {
            EXPECT_TRUE(englishText.contains(text)) << englishText.toStdString();
        }
        for (const QString& text : c.Japanese) {
            EXPECT_TRUE(japaneseText.contains(text)) << japaneseText.toStdString();
        }
        // Only the first English text is tested, because others, such as ",533945252,,ok,", belong
        // to both languages. A new case must put a text that differs between the languages first.
        EXPECT_FALSE(japaneseText.contains(c.English.front())) << japaneseText.toStdString();
    }
}

} // namespace
