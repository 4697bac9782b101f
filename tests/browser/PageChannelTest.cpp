// The program's end of window.external, driven with request texts as the injected script sends
// them and with counted stand-in objects behind it.

#include "browser/PageChannel.h"
#include "browser/ChannelProtocol.h"
#include "browser/ChannelScript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <gtest/gtest.h>
#include <map>

using namespace Automation;
using TolveraUnit::TPageChannel;

namespace {

// A scriptable object: properties "Name" and "Count", methods "Make" (a new object), "Echo"
// (its arguments back as text), "Fail" (an exception with a description), "Same" (its first
// argument back); "Silent" fails without a description, "Alien" throws an int.
class TFakeObject : public IDispatch {
public:
    // Raised by the constructor and lowered by the destructor, so the tests can check by exact
    // count that the channel drops objects when it should.
    static inline int Live = 0;
    // The named-argument lists of the calls so far.
    static inline std::vector<QList<DISPID>> Calls;

    // The reference count starts at zero, so a new object has no owner until the first AddRef. A
    // Release before that would wrap the unsigned count round and the object would never be
    // deleted.
    explicit TFakeObject(QString name) : FName(std::move(name)) { ++Live; }
    unsigned long AddRef() override { return ++FRefs; }
    // The remaining count is kept in a local because the object, with FRefs in it, may be gone by
    // the time it is returned.
    unsigned long Release() override {
        const unsigned long left = --FRefs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(unsigned int& count) override {
        count = 0;
        return E_NOTIMPL;
    }
    HRESULT GetTypeInfo(unsigned int, void**) override { return E_NOTIMPL; }
    // Only the first name is looked up, in lower case, so "ECHO" and "Echo" both give 4. Further
    // names keep DISPID_UNKNOWN, and the list must hold at least one name.
    HRESULT GetIDsOfNames(const QStringList& names, QList<DISPID>& ids) override {
        ids = QList<DISPID>(names.size(), DISPID_UNKNOWN);
        const auto it = Ids().find(names.first().toLower());
        if (it == Ids().end())
            return DISP_E_UNKNOWNNAME;
        ids[0] = it->second;
        return S_OK;
    }
    HRESULT Invoke(DISPID id, std::uint16_t flags, const DispParams& params, QVariant* result,
                   ExcepInfo* info) override {
        // Noted before the switch, so that a call which fails or throws is recorded too.
        Calls.push_back(params.NamedArgs);
        switch (id) {
        case 1: // Name
            // A put takes the first argument as text and leaves the result untouched. Without an
            // argument the name becomes empty, since value(0) then gives an invalid variant.
            if (flags & DISPATCH_PROPERTYPUT) {
                FName = params.Args.value(0).toString();
                return S_OK;
            }
            *result = FName;
            return S_OK;
        case 2: // Count
            *result = 7;
            return S_OK;
        case 3: // Make
            *result =
                QVariant::fromValue(DispatchRef::Share(new TFakeObject(QStringLiteral("made"))));
            return S_OK;
        case 4: { // Echo
            QStringList parts;
            // The type name goes in front of each value, so a test sees which C++ type the channel
            // chose and not just the printed number. An invalid variant has no type name and shows
            // as "empty": the arguments 3 and undefined give "int=3;empty=".
            for (const QVariant& v : params.Args)
                parts << QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "empty") +
                             QLatin1Char('=') + v.toString();
            *result = parts.join(QLatin1Char(';'));
            return S_OK;
        }
        // The return code only says that an exception happened; the text travels in info. The page
        // is expected to see the description alone, not the source.
        case 5: // Fail
            info->Source = QStringLiteral("TAutoObjectDispatch");
            info->Description = QStringLiteral("リスト インデックスが範囲を超えています (99)");
            info->Scode = E_FAIL;
            return DISP_E_EXCEPTION;
        // The variant carries a reference to the same object, so no new one is made and Live stays
        // as it was.
        case 6: // Same
            *result = params.Args.value(0);
            return S_OK;
        // A call gives an invalid variant, which reaches the page as {"u":1}; a property read
        // gives an empty reference, which arrives as {"z":1}. One member thus covers both kinds of
        // nothing.
        case 7: // Empty: nothing, and the empty object
            *result = flags & DISPATCH_METHOD ? QVariant() : QVariant::fromValue(DispatchRef());
            return S_OK;
        case 8: // Silent: fails without a description
            info->Scode = E_FAIL;
            return DISP_E_EXCEPTION;
        // An int is not caught by a handler for std::exception, so the channel passes this case
        // only if it catches everything.
        case 9: // Alien: throws what is no exception class of the program's
            throw 42;
        }
        return DISP_E_MEMBERNOTFOUND;
    }
    // Handed to the channel so that it can tell a method from a property without invoking it.
    // "empty" is left out although it can be called: a get on it must reach Invoke as a property
    // read.
    static bool IsMethod(IDispatch&, const QString& name) {
        const QString n = name.toLower();
        return n == QLatin1String("make") || n == QLatin1String("echo") ||
               n == QLatin1String("fail") || n == QLatin1String("same") ||
               n == QLatin1String("silent") || n == QLatin1String("alien");
    }
    const QString& Name() const { return FName; }

protected:
    // Protected, so that code outside cannot delete the object or put it on the stack; it ends
    // through Release.
    ~TFakeObject() override { --Live; }

private:
    // The keys must be lower case, because GetIDsOfNames lowers the name before it looks here, and
    // the numbers must match the case labels in Invoke.
    static const std::map<QString, DISPID>& Ids() {
        static const std::map<QString, DISPID> ids{
            {QStringLiteral("name"), 1},  {QStringLiteral("count"), 2},
            {QStringLiteral("make"), 3},  {QStringLiteral("echo"), 4},
            {QStringLiteral("fail"), 5},  {QStringLiteral("same"), 6},
            {QStringLiteral("empty"), 7}, {QStringLiteral("silent"), 8},
            {QStringLiteral("alien"), 9}};
        return ids;
    }
    QString FName;
    unsigned long FRefs = 0;
};

// Each test gets a fixture of its own, and with it a fresh channel with no document open.
class PageChannelTest : public testing::Test {
protected:
    // The counters are static and outlive a test, so what one test leaves behind would otherwise
    // spoil the next one's counts.
    void SetUp() override {
        TFakeObject::Live = 0;
        TFakeObject::Calls.clear();
    }

    // The factory writes to two fields declared below it, which are initialised after the channel.
    // It must therefore run only when a request needs the external object, not while the channel
    // is being built.
    TPageChannel channel{[this] {
                             ++madeExternals;
                             auto* object = new TFakeObject(QStringLiteral("external"));
                             lastExternal = object;
                             return DispatchRef::Share(object);
                         },
                         &TFakeObject::IsMethod};
    int madeExternals = 0;
    // A plain pointer that holds no reference: the object may be read only while the channel keeps
    // its document open.
    TFakeObject* lastExternal = nullptr;

    // Sends one request the way the page would. The token is filled in unless the request brings
    // its own, while the document name is always set from the argument. The request is a copy, so
    // a caller can send the same one again.
    QJsonObject Send(QJsonObject request, const QString& doc = QStringLiteral("doc-1")) {
        if (!request.contains(QLatin1String("token")))
            request[QStringLiteral("token")] = channel.Token();
        request[QStringLiteral("doc")] = doc;
        const auto reply = channel.Handle(
            QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
        // "refused" is this helper's own key, not a word of the channel. It lets a test tell
        // silence from an answer that carries an error.
        if (!reply)
            return QJsonObject{{QStringLiteral("refused"), true}};
        return QJsonDocument::fromJson(reply->toUtf8()).object();
    }
    // Builds a request without token or document, which Send adds. Id 0 is the external object;
    // without a name the key is left out, so Op("release", 3) gives {"op":"release","id":3}.
    static QJsonObject Op(const char* op, int id = 0, const char* name = nullptr) {
        QJsonObject o{{QStringLiteral("op"), QLatin1String(op)}, {QStringLiteral("id"), id}};
        if (name)
            o[QStringLiteral("name")] = QLatin1String(name);
        return o;
    }
};

TEST_F(PageChannelTest, RefusesRequestsWithoutTheTokenOrDocumentAndMakesNothing) {
    // In turn: no JSON at all, JSON that is not an object, no token, a wrong token, and the right
    // token without a document. Each must be met with silence, not with an error text.
    for (const QString& text :
         {QStringLiteral("not json"), QStringLiteral("[1,2]"),
          QStringLiteral("{\"op\":\"get\",\"id\":0,\"name\":\"Name\",\"doc\":\"d\"}"),
          QStringLiteral(
              "{\"op\":\"get\",\"id\":0,\"name\":\"Name\",\"doc\":\"d\",\"token\":\"x\"}"),
          QStringLiteral("{\"op\":\"get\",\"id\":0,\"name\":\"Name\",\"token\":\"%1\"}")
              .arg(channel.Token())})
        EXPECT_FALSE(channel.Handle(text).has_value()) << text.toStdString();
    // The checks come before the external object is made, so a refused request costs nothing and
    // leaves nothing behind.
    EXPECT_EQ(madeExternals, 0);
    EXPECT_EQ(channel.HeldObjectCount(), 0);
}

TEST_F(PageChannelTest, ReadsWritesAndCallsThroughTheExternalObject) {
    // The name is in lower case here and capitalised below: the page may spell members either way.
    // This first request also makes the external object, so lastExternal is set from here on.
    EXPECT_EQ(Send(Op("get", 0, "name")),
              QJsonDocument::fromJson(R"({"value":{"s":"external"}})").object());
    EXPECT_EQ(Send(Op("get", 0, "Count"))[QStringLiteral("value")]
                  .toObject()[QStringLiteral("n")]
                  .toInt(),
              7);
    QJsonObject put = Op("put", 0, "Name");
    put[QStringLiteral("value")] = QJsonObject{{QStringLiteral("s"), QStringLiteral("新しい名前")}};
    EXPECT_FALSE(Send(put).contains(QLatin1String("error")));
    EXPECT_EQ(lastExternal->Name(), QStringLiteral("新しい名前"));
    // A property put must name its value argument DISPID_PROPERTYPUT, as Automation requires of a
    // put.
    EXPECT_EQ(TFakeObject::Calls.back(), QList<DISPID>{DISPID_PROPERTYPUT});
    // Reading a method's name does not call it; the answer only marks it as a method, so that the
    // script can call it later with arguments.
    EXPECT_TRUE(Send(Op("get", 0, "Echo")).value(QLatin1String("method")).toBool());
    EXPECT_EQ(Send(Op("has", 0, "ECHO"))[QStringLiteral("value")].toObject()[QStringLiteral("b")],
              true);
    EXPECT_EQ(Send(Op("has", 0, "Nope"))[QStringLiteral("value")].toObject()[QStringLiteral("b")],
              false);
    // All the requests above came from one document and so shared one external object.
    EXPECT_EQ(madeExternals, 1);
}

TEST_F(PageChannelTest, ConvertsEveryKindOfScriptValue) {
    // Whole numbers that fit become int, so 3 does, while 2.5 and 4294967296, which is 2 to the
    // power 32, stay double. NaN and the infinities travel as text under "d", because JSON has no
    // number for them.
    QJsonObject call = Op("call", 0, "Echo");
    call[QStringLiteral("args")] =
        QJsonDocument::fromJson(
            R"([{"n":3},{"n":2.5},{"n":4294967296},{"s":"x"},{"b":true},{"u":1},{"d":"NaN"},{"d":"-Infinity"}])")
            .array();
    EXPECT_EQ(Send(call)[QStringLiteral("value")].toObject()[QStringLiteral("s")].toString(),
              QStringLiteral("int=3;double=2.5;double=4294967296;QString=x;bool=true;empty=;"
                             "double=nan;double=-inf"));
    const QJsonObject empty = Send(Op("get", 0, "Empty"));
    EXPECT_EQ(empty[QStringLiteral("value")].toObject(), (QJsonObject{{QStringLiteral("z"), 1}}));
    EXPECT_EQ(Send(Op("call", 0, "Empty"))[QStringLiteral("value")].toObject(),
              (QJsonObject{{QStringLiteral("u"), 1}}));
}

TEST_F(PageChannelTest, FailuresComeBackAsErrorTexts) {
    // The message repeats the name as the page spelled it.
    EXPECT_EQ(Send(Op("get", 0, "Nope"))[QStringLiteral("error")].toString(),
              QStringLiteral("Object doesn't support property or method 'Nope'"));
    EXPECT_EQ(Send(Op("call", 0, "Fail"))[QStringLiteral("error")].toString(),
              QStringLiteral("リスト インデックスが範囲を超えています (99)"));
    // Id 42 was never given out; it gets the same answer as an id that has been released.
    EXPECT_EQ(Send(Op("get", 42, "Name"))[QStringLiteral("error")].toString(),
              QStringLiteral("The object is no longer available"));
    // The channel still answers afterwards.
    EXPECT_EQ(Send(Op("get", 0, "Count"))[QStringLiteral("value")]
                  .toObject()[QStringLiteral("n")]
                  .toInt(),
              7);
}

// Nothing is thrown back into the engine, and the page's Error always says something.
TEST_F(PageChannelTest, EveryFailureIsAnAnswerWithAMessage) {
    // Silent reports a failure with an empty description and Alien throws an int, so in both cases
    // the channel has to supply the text itself.
    const char* const names[] = {"Silent", "Alien"};
    for (const char* name : names) {
        QJsonObject reply;
        EXPECT_NO_THROW(reply = Send(Op("call", 0, name))) << name;
        EXPECT_FALSE(reply[QStringLiteral("error")].toString().isEmpty())
            << name << ": " << QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString();
    }
    // Here the factory throws, before there is any object to call. This channel has its own token,
    // so the request is written out by hand instead of going through Send.
    TPageChannel failing([]() -> DispatchRef { throw 7; }, &TFakeObject::IsMethod);
    std::optional<QString> answer;
    EXPECT_NO_THROW(
        answer = failing.Handle(
            QStringLiteral(R"({"op":"get","id":0,"name":"Name","doc":"d","token":"%1"})")
                .arg(failing.Token())));
    // A failing factory must lead to an answer, not to the silence that a refused request gets.
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(QJsonDocument::fromJson(answer->toUtf8())
                     .object()[QStringLiteral("error")]
                     .toString()
                     .isEmpty());
    EXPECT_EQ(Send(Op("get", 0, "Count"))[QStringLiteral("value")]
                  .toObject()[QStringLiteral("n")]
                  .toInt(),
              7);
}

TEST_F(PageChannelTest, EveryObjectResultIsANewEntryUntilThePageReleasesIt) {
    const int first = Send(Op("call", 0, "Make"))[QStringLiteral("value")]
                          .toObject()[QStringLiteral("o")]
                          .toInt();
    const int second = Send(Op("call", 0, "Make"))[QStringLiteral("value")]
                           .toObject()[QStringLiteral("o")]
                           .toInt();
    EXPECT_NE(first, second);
    // Id 0 belongs to the external object, so a made object must not receive it.
    EXPECT_NE(first, 0);
    // The external object and the two made ones.
    EXPECT_EQ(TFakeObject::Live, 3);
    EXPECT_EQ(Send(Op("get", first, "Name"))[QStringLiteral("value")]
                  .toObject()[QStringLiteral("s")]
                  .toString(),
              QStringLiteral("made"));

    // An object handed back as an argument is the very object.
    QJsonObject same = Op("call", 0, "Same");
    // An argument {"o":id} stands for the object held under that id. Same returns it, and it is
    // entered again under a third id: three objects, but now two entries for the second one.
    same[QStringLiteral("args")] = QJsonArray{QJsonObject{{QStringLiteral("o"), second}}};
    const int third = Send(same)[QStringLiteral("value")].toObject()[QStringLiteral("o")].toInt();
    EXPECT_EQ(TFakeObject::Live, 3);

    // Live falls only when an object's last entry goes: 3 to 2 with the first, still 2 with the
    // second, then 1 with the third. Releasing id 0 changes nothing.
    Send(Op("release", first));
    EXPECT_EQ(TFakeObject::Live, 2);
    Send(Op("release", second));
    EXPECT_EQ(TFakeObject::Live, 2) << "the third entry still holds it";
    Send(Op("release", third));
    EXPECT_EQ(TFakeObject::Live, 1);
    Send(Op("release", 0));
    EXPECT_EQ(TFakeObject::Live, 1) << "the external object lives as long as its document";
    EXPECT_EQ(Send(Op("get", first, "Name"))[QStringLiteral("error")].toString(),
              QStringLiteral("The object is no longer available"));
}

TEST_F(PageChannelTest, EachDocumentGetsItsOwnExternalObjectAndTheOldOneIsReleased) {
    Send(Op("open"), QStringLiteral("doc-1"));
    Send(Op("call", 0, "Make"), QStringLiteral("doc-1"));
    TFakeObject* firstExternal = lastExternal;
    EXPECT_EQ(TFakeObject::Live, 2);

    // Opening another document drops everything the old one held, both its external object and the
    // made one, so Live goes from 2 to 1. The open request alone makes the new external object.
    Send(Op("open"), QStringLiteral("doc-2"));
    EXPECT_EQ(madeExternals, 2);
    EXPECT_NE(lastExternal, firstExternal);
    EXPECT_EQ(TFakeObject::Live, 1);
    // The external object counts as a held object too.
    EXPECT_EQ(channel.HeldObjectCount(), 1);

    // A document that has gone cannot talk again, nor push the current one out.
    EXPECT_TRUE(
        Send(Op("get", 0, "Name"), QStringLiteral("doc-1")).contains(QLatin1String("refused")));
    EXPECT_EQ(madeExternals, 2);
    EXPECT_EQ(Send(Op("get", 0, "Count"), QStringLiteral("doc-2"))[QStringLiteral("value")]
                  .toObject()[QStringLiteral("n")]
                  .toInt(),
              7);

    // Closing releases the external object as well, and the closed document's name is not accepted
    // again afterwards.
    channel.CloseDocument();
    EXPECT_EQ(TFakeObject::Live, 0);
    EXPECT_TRUE(
        Send(Op("get", 0, "Name"), QStringLiteral("doc-2")).contains(QLatin1String("refused")));
}

TEST_F(PageChannelTest, TokensDifferBetweenChannels) {
    // This factory is never run, because no request is sent to the channel.
    TPageChannel other([] { return DispatchRef(); }, &TFakeObject::IsMethod);
    EXPECT_NE(other.Token(), channel.Token());
    EXPECT_GE(channel.Token().size(), 32);
}

// The injected script gets the protocol's words in its PROTOCOL object: every word there is the
// header's, and the script has no word the header lacks.
TEST(ChannelProtocol, TheInjectedScriptSpeaksTheHeadersWords) {
    const QString script = TolveraUnit::ExternalObjectScript(
        QStringLiteral("token"), QUrl(QStringLiteral("file:///opt/page/Tolvera.html")));
    const QString start = QStringLiteral("const PROTOCOL = ");
    // The object is cut out of the script's text, from behind the start text up to the first
    // semicolon that ends a line. It must therefore be written as strict JSON, with no such line
    // end inside it.
    const qsizetype from = script.indexOf(start);
    ASSERT_GE(from, 0) << "the script names its protocol's words in one object";
    const qsizetype to = script.indexOf(QStringLiteral(";\n"), from);
    ASSERT_GT(to, from);
    QJsonParseError error{};
    const QJsonObject protocol =
        QJsonDocument::fromJson(script.mid(from + start.size(), to - from - start.size()).toUtf8(),
                                &error)
            .object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

    // Counts the header's words in each group, for the size checks after the loop.
    std::map<QString, int> wordsPerGroup;
    for (const ChannelProtocol::NamedWord& word : ChannelProtocol::Words) {
        const QString group = QString::fromLatin1(word.Group.data(), word.Group.size());
        const QString name = QString::fromLatin1(word.Name.data(), word.Name.size());
        SCOPED_TRACE((group + '.' + name).toStdString());
        // A missing group or word reads as an empty string here, so it shows up as a mismatch.
        EXPECT_EQ(protocol[group].toObject()[name].toString().toStdString(), word.Word);
        ++wordsPerGroup[group];
    }
    // The default of -1 keeps a missing key from passing for id 0.
    EXPECT_EQ(protocol[QStringLiteral("externalObjectId")].toInt(-1),
              ChannelProtocol::ExternalObjectId);
    // The loop finds header words the script lacks; the sizes find the reverse, a group or word
    // only the script has. The one extra entry is externalObjectId, which is not a group.
    EXPECT_EQ(protocol.size(), static_cast<qsizetype>(wordsPerGroup.size()) + 1);
    for (const auto& [group, count] : wordsPerGroup)
        EXPECT_EQ(protocol[group].toObject().size(), count) << group.toStdString();

    // The marker the program looks for is the one the script is given.
    EXPECT_TRUE(
        script.contains(QStringLiteral("const MARKER = \"\\u0001tolvera-channel\\u0001\";")))
        << "the script starts its requests with the header's marker";
}

} // namespace
