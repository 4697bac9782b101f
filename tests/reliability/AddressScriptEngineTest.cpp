// The address-search script under a real JavaScript engine (node): for every address, the
// script is exactly one call of codeAddress whose only argument is exactly the typed text,
// code unit for code unit. The addresses: hand-picked hostile ones, the fuzz seeds, and a few
// thousand random ones drawn mostly from the characters that need care.

#include "browser/AddressScript.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

namespace {

// Takes raw code units, so a case can hold an unpaired surrogate, a NUL or a noncharacter exactly
// as given: Units({0xD800}) is a one-unit string that is not valid UTF-16.
QString Units(std::initializer_list<char16_t> units) {
    QString s;
    for (const char16_t u : units)
        s += QChar(u);
    return s;
}

// The surrogate cases cover a lone high half, a lone low half, the two halves in reverse order,
// and a whole pair followed by a lone high half. The last case is 10,000 quotes, so every unit of
// a long text needs escaping.
std::vector<QString> HandPicked() {
    return {
        QString(),
        QStringLiteral("東京都新宿区西新宿2-8-1"),
        QStringLiteral("\""),
        QStringLiteral("\\"),
        QStringLiteral("\\\""),
        QStringLiteral("\"); alert(1); (\""),
        QStringLiteral("\"+codeAddress(\"x\")+\""),
        QStringLiteral("a\nb\rc\td"),
        QStringLiteral("</script><script>alert(1)</script>"),
        QStringLiteral("${alert(1)}`'"),
        QStringLiteral("*/ // <!-- -->"),
        Units({u'a', 0x2028, u'b', 0x2029, u'c'}),
        Units({0x0000, 0x0001, 0x001F, 0x007F, 0x0085, 0x00A0}),
        Units({0xD800}),
        Units({0xDC00}),
        Units({0xDC00, 0xD800}),
        Units({0xD83D, 0xDDFE, 0xD83D}),
        Units({0xFEFF, 0xFFFE, 0xFFFF}),
        Units({0xFEFF, 0x989D, 0x0661}),
        QStringLiteral("\\u0041\\x41\\101"),
        QString(10000, QChar(u'"')),
    };
}

// Fuzz seeds: UTF-16 code units, little-endian.
std::vector<QString> Seeds() {
    std::vector<QString> seeds;
    const QDir dir(QStringLiteral(TOLVERA_SOURCE_DIR "/fuzz/corpus/address_script"));
    // A missing or empty folder yields no names and so no seeds; the test that uses them asserts
    // that at least one was found.
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        QString s;
        // The bound i + 1 drops an odd last byte: five bytes give two units. The bytes go through
        // unsigned char because a negative char would set the upper bits of the result; 0x28 0x20
        // becomes 0x2028.
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            s += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
        seeds.push_back(s);
    }
    return seeds;
}

std::vector<QString> Random(int count) {
    const char16_t careful[] = {u'"',   u'\\',  u'\'',  u'`',   u'$',   u'{',   u'}',   u'\n',
                                u'\r',  u'\t',  0x0000, 0x0008, 0x000B, 0x000C, 0x001F, 0x007F,
                                0x2028, 0x2029, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFEFF, u'/',
                                u'<',   u'>',   u'u',   u'x',   u'0',   u'日',  u'本'};
    // The seed is fixed, so with the same standard library a failing address comes back under the
    // same number on the next run.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(careful)) - 1);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> any(0, 0xFFFF);
    std::vector<QString> out;
    for (int i = 0; i < count; ++i) {
        QString s;
        // About seven units in ten come from the careful list and the others from the whole 16-bit
        // range, surrogates included. A length of 0 is possible, so empty texts occur too.
        for (int n = length(random); n > 0; --n)
            s += QChar(
                static_cast<char16_t>(kind(random) < 7 ? careful[pick(random)] : any(random)));
        out.push_back(s);
    }
    return out;
}

// Either Lines holds the checker's verdicts in the order of the cases, or the run failed and Lines
// is empty. Callers look at Error and the number of Lines before they index.
struct Verdicts {
    QStringList Lines;
    QString Error;
};

// Runs the checker on (script, expected text) pairs.
Verdicts Check(const QString& node, const std::vector<std::pair<QString, QString>>& cases) {
    QTemporaryDir dir;
    QJsonArray array;
    for (const auto& [script, expected] : cases) {
        QJsonArray units;
        // The expected text travels as numbers because the JSON file is UTF-8, which has no form
        // for an unpaired surrogate; as a string it could arrive changed.
        for (const QChar c : expected)
            units.append(static_cast<int>(c.unicode()));
        array.append(
            QJsonObject{{QStringLiteral("script"), script}, {QStringLiteral("expected"), units}});
    }
    QFile file(dir.filePath(QStringLiteral("cases.json")));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(array).toJson(QJsonDocument::Compact)) < 0)
        return {{}, QStringLiteral("cannot write the cases")};
    // Closing flushes what QFile still buffers, so node reads the whole file. The temporary folder
    // lasts until this function returns, after the process has ended.
    file.close();

    QProcess process;
    process.start(node, {QStringLiteral(TOLVERA_RELIABILITY_DIR "/check-address-scripts.js"),
                         file.fileName()});
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {{}, QString::fromUtf8(process.readAllStandardError())};
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Output ending in a newline splits into an extra empty string, which would hide the closing
    // count.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The closing line shows that the checker reached the end: for two cases it must be "checked
    // 2". It is then removed, so that only verdicts remain.
    if (lines.isEmpty() || lines.last() != QStringLiteral("checked %1").arg(cases.size()))
        return {{}, QStringLiteral("the checker did not check every case")};
    lines.removeLast();
    return {lines, {}};
}

class AddressScriptEngine : public testing::Test {
protected:
    void SetUp() override {
        node = QStandardPaths::findExecutable(QStringLiteral("node"));
        // A skip in SetUp also keeps the test body from running, so Check never gets an empty
        // program path.
        if (node.isEmpty())
            GTEST_SKIP() << "node is not installed (make deps installs it)";
    }
    QString node;
};

TEST_F(AddressScriptEngine, EveryScriptIsOneCallWithTheTypedText) {
    std::vector<QString> addresses = HandPicked();
    for (const QString& s : Seeds())
        addresses.push_back(s);
    // Without this, a wrong seed path would go unnoticed, as the other addresses would still pass.
    ASSERT_GT(addresses.size(), HandPicked().size()) << "no fuzz seeds found";
    for (const QString& s : Random(3000))
        addresses.push_back(s);

    std::vector<std::pair<QString, QString>> cases;
    for (const QString& address : addresses)
        cases.emplace_back(TolveraUnit::AddressSearchScript(address), address);
    const Verdicts verdicts = Check(node, cases);
    ASSERT_TRUE(verdicts.Error.isEmpty()) << verdicts.Error.toStdString();
    ASSERT_EQ(verdicts.Lines.size(), static_cast<qsizetype>(cases.size()));
    // Verdict i belongs to case i, so the message can name the address and show its script.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(verdicts.Lines[static_cast<qsizetype>(i)], QStringLiteral("ok"))
            << "address #" << i << ": " << cases[i].first.toStdString();
    }
}

// The checker itself tells a wrong script from a right one.
TEST_F(AddressScriptEngine, TheCheckerRefusesWhatIsNotExactlyTheCall) {
    // Some of these are close to right: the raw line feed inside the quotes is a syntax error in
    // JavaScript, the escaped pair has one unit more than the lone 0xD800 expected, and a call
    // without an argument is not a call with an empty text.
    const std::vector<std::pair<QString, QString>> wrong = {
        {QStringLiteral("codeAddress(\"a\", \"b\")"), QStringLiteral("a")},
        {QStringLiteral("codeAddress(\"a\"); codeAddress(\"a\")"), QStringLiteral("a")},
        {QStringLiteral("codeAddress(\"a\") + 1"), QStringLiteral("a")},
        {QStringLiteral("codeAddress(\"a\"), 0"), QStringLiteral("a")},
        {QStringLiteral("codeAddress(\"ab\")"), QStringLiteral("a")},
        {QStringLiteral("codeAddress(\"a\nb\")"), QStringLiteral("a\nb")},
        {QStringLiteral("codeAddress(\"\\uD800\\uDC00\")"), Units({0xD800})},
        {QStringLiteral("alert(1)"), QStringLiteral("a")},
        {QStringLiteral("codeAddress()"), QString()},
    };
    const Verdicts verdicts = Check(node, wrong);
    ASSERT_TRUE(verdicts.Error.isEmpty()) << verdicts.Error.toStdString();
    ASSERT_EQ(verdicts.Lines.size(), static_cast<qsizetype>(wrong.size()));
    for (std::size_t i = 0; i < wrong.size(); ++i)
        EXPECT_TRUE(verdicts.Lines[static_cast<qsizetype>(i)].startsWith(QLatin1String("bad: ")))
            << wrong[i].first.toStdString();
    // A right script must pass as well, or a checker that refuses everything would satisfy the
    // loop above. Its escapes decode to four units: a, a quote, a backslash and 0x2028.
    const Verdicts right = Check(node, {{QStringLiteral("codeAddress(\"a\\\"\\\\\\u2028\")"),
                                         Units({u'a', u'"', u'\\', 0x2028})}});
    ASSERT_TRUE(right.Error.isEmpty()) << right.Error.toStdString();
    EXPECT_EQ(right.Lines, QStringList{QStringLiteral("ok")});
}

} // namespace
