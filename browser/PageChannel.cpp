/*
 * Answers the page's requests by carrying them out on the program's dispatch objects. Handle
 * checks the token and the document, switches to a new document when one appears, and passes the
 * message to Dispatch, which finds the object by its id and runs the operation. FromScript turns
 * the page's tagged values into variants and ToScript turns results back. Both share the table
 * FObjects: an object returned to the page is entered there under a new id, and stays until the
 * page releases it or CloseDocument empties the table. A failure while carrying out a request
 * becomes an error reply, while a refused request yields no reply.
 */
#include "browser/PageChannel.h"

#include "browser/ChannelProtocol.h"
#include "rtl/SysUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <cmath>
#include <limits>

namespace TolveraUnit {

using namespace Automation;
namespace Field = ChannelProtocol::Field;
namespace Op = ChannelProtocol::Op;
namespace Reply = ChannelProtocol::Reply;
namespace Tag = ChannelProtocol::Tag;

namespace {

// A protocol word as a key or for comparison.
QString Key(std::string_view word) {
    return QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
}
// Makes a view without copying, for lookups and comparisons. This holds because the protocol's
// words are constants that live as long as the program; Key makes an owned string instead.
QLatin1String Word(std::string_view word) {
    return QLatin1String(word.data(), static_cast<qsizetype>(word.size()));
}

// A failure that page script receives as a thrown Error with this message.
struct TScriptError {
    QString Message;
};

// Chooses the message the page sees for a failed status. Only DISP_E_EXCEPTION uses the
// description in info, so Resolve can pass an empty one.
QString FailureText(HRESULT status, const ExcepInfo& info, const QString& name) {
    switch (status) {
    case DISP_E_EXCEPTION:
        // A failure without a message of its own still tells the page what failed.
        if (!info.Description.isEmpty())
            return info.Description;
        return QStringLiteral("'%1' failed").arg(name);
    case DISP_E_UNKNOWNNAME:
        return QStringLiteral("Object doesn't support property or method '%1'").arg(name);
    case DISP_E_MEMBERNOTFOUND:
        return QStringLiteral("Member not found: '%1'").arg(name);
    case DISP_E_BADPARAMCOUNT:
        return QStringLiteral("Wrong number of arguments for '%1'").arg(name);
    default:
        // The cast to unsigned prints a failure code as its eight hex digits instead of a negative
        // number, for example 0x80020005. The name is filled in last, so a percent sign within it
        // is not taken for a placeholder.
        return QStringLiteral("Automation error 0x%1 for '%2'")
            .arg(static_cast<quint32>(status), 8, 16, QLatin1Char('0'))
            .arg(name);
    }
}

DISPID Resolve(IDispatch& object, const QString& name) {
    QList<DISPID> ids;
    const HRESULT status = object.GetIDsOfNames(QStringList{name}, ids);
    // Success with an empty id list counts as an unknown name, so first() below is never called on
    // an empty list.
    if (status != S_OK || ids.isEmpty())
        throw TScriptError{FailureText(status == S_OK ? DISP_E_UNKNOWNNAME : status, {}, name)};
    return ids.first();
}

QVariant Invoke(IDispatch& object, const QString& name, std::uint16_t flags,
                const DispParams& params) {
    const DISPID id = Resolve(object, name);
    QVariant result;
    ExcepInfo info;
    // Every status but S_OK is a failure here, other success codes included.
    const HRESULT status = object.Invoke(id, flags, params, &result, &info);
    if (status != S_OK)
        throw TScriptError{FailureText(status, info, name)};
    return result;
}

// What the page's call throws: an Error with this message, never an empty one.
QJsonObject ErrorReply(const QString& message) {
    return QJsonObject{
        {Key(Reply::Error),
         message.isEmpty() ? QStringLiteral("The program could not answer the request") : message}};
}

// The tagged undefined value, which also serves as the answer of operations that have no result.
QJsonObject Empty() {
    return QJsonObject{{Key(Tag::Undefined), 1}};
}

} // namespace

QString NewPageKey() {
    QString token;
    // Four 64-bit numbers from the system's random source, each written in base 36 without
    // padding: at most 13 digits apiece, so up to 52 digits and lowercase letters.
    for (int i = 0; i < 4; ++i)
        token += QString::number(QRandomGenerator::system()->generate64(), 36);
    return token;
}

TPageChannel::TPageChannel(ExternalFactory makeExternal, MethodTest isMethod)
    : FMakeExternal(std::move(makeExternal)), FIsMethod(std::move(isMethod)), FToken(NewPageKey()) {
}

TPageChannel::~TPageChannel() {
    // Closing here, while the members still exist, lets code run by an object's release still
    // reach a whole channel.
    CloseDocument();
}

// Drops the objects of the current document and remembers its name, so that a late request from it
// is refused by Handle instead of opening it again. A second call finds no name and an empty
// table, and changes nothing.
void TPageChannel::CloseDocument() {
    if (!FDocument.isEmpty())
        FClosedDocuments.insert(FDocument);
    FDocument.clear();
    // Released outside the table: a release may run code that asks the channel again.
    QHash<int, DispatchRef> objects;
    objects.swap(FObjects);
    objects.clear();
}

// Returns nullopt for a refused request and JSON text for every other one, failures included. The
// refusals come before any state changes, so a refused request cannot close the current document.
std::optional<QString> TPageChannel::Handle(const QString& request) {
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(request.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonObject message = json.object();
    const QString document = message.value(Word(Field::Document)).toString();
    // A missing or non-string field reads as an empty string. It cannot match the token, which has
    // at least four characters, and an empty document name is refused outright.
    if (message.value(Word(Field::Token)).toString() != FToken || document.isEmpty() ||
        FClosedDocuments.contains(document))
        return std::nullopt;

    QJsonObject reply;
    try {
        // Any operation under a new document name makes the switch, not just open. The old table
        // is emptied first, so the new document starts with the external object alone.
        if (document != FDocument) {
            // A new page document: the one before it is gone.
            CloseDocument();
            FDocument = document;
            DispatchRef external = FMakeExternal();
            if (!external)
                throw TScriptError{QStringLiteral("The program has no external object")};
            FObjects.insert(ChannelProtocol::ExternalObjectId, external);
        }
        reply = Dispatch(message);
    } catch (const TScriptError& e) {
        reply = ErrorReply(e.Message);
    } catch (const Exception& e) {
        reply = ErrorReply(e.Message());
    } catch (const std::exception& e) {
        reply = ErrorReply(QString::fromUtf8(e.what()));
    } catch (...) {
        // An exception of unknown type has no text to pass on; ErrorReply puts its general message
        // in place of the empty one.
        reply = ErrorReply(QString());
    }
    return QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

QJsonObject TPageChannel::Dispatch(const QJsonObject& request) {
    const QString op = request.value(Word(Field::Op)).toString();
    // Handle has already switched documents by now, so open only needs an answer.
    if (op == Word(Op::Open))
        return QJsonObject{{Key(Reply::Value), Empty()}};

    // A missing or non-integer id becomes -1 and not 0, so it is not mistaken for the external
    // object.
    const int id = request.value(Word(Field::Id)).toInt(-1);
    if (op == Word(Op::Release)) {
        // The external object lives as long as its document.
        if (id != ChannelProtocol::ExternalObjectId) {
            // take() removes the entry before the reference is dropped at the end of this block,
            // so code run by the release finds the id already gone. An id that is not in the table
            // is ignored, and the answer is the same.
            const DispatchRef released = FObjects.take(id);
            Q_UNUSED(released);
        }
        return QJsonObject{{Key(Reply::Value), Empty()}};
    }

    // Held here for the whole call: whatever the call does, the object outlives it.
    const DispatchRef object = FObjects.value(id);
    if (!object)
        throw TScriptError{QStringLiteral("The object is no longer available")};
    const QString name = request.value(Word(Field::Name)).toString();
    if (op == Word(Op::Has))
        return Has(*object.get(), name);
    if (op == Word(Op::Get))
        return Get(*object.get(), name);
    if (op == Word(Op::Put))
        return Put(*object.get(), name, request.value(Word(Field::Value)));
    if (op == Word(Op::Call))
        return Call(*object.get(), name, request.value(Word(Field::Args)));
    throw TScriptError{QStringLiteral("Unknown request '%1'").arg(op)};
}

QJsonObject TPageChannel::Has(IDispatch& object, const QString& name) {
    QList<DISPID> ids;
    // Unlike the other operations, a name that does not resolve is an ordinary answer here: false,
    // not an error.
    const bool known = object.GetIDsOfNames(QStringList{name}, ids) == S_OK;
    return QJsonObject{{Key(Reply::Value), QJsonObject{{Key(Tag::Boolean), known}}}};
}

QJsonObject TPageChannel::Get(IDispatch& object, const QString& name) {
    // Resolved first only for its error: an unknown name throws before FIsMethod is asked. A
    // method is reported without being run; the page runs it with a separate call request.
    Resolve(object, name);
    if (FIsMethod(object, name))
        return QJsonObject{{Key(Reply::Method), true}};
    return QJsonObject{
        {Key(Reply::Value), ToScript(Invoke(object, name, DISPATCH_PROPERTYGET, {}))}};
}

QJsonObject TPageChannel::Put(IDispatch& object, const QString& name, const QJsonValue& value) {
    DispParams params;
    params.Args = {FromScript(value)};
    // By the rule of IDispatch, the new value of a property put is an argument named
    // DISPID_PROPERTYPUT.
    params.NamedArgs = {DISPID_PROPERTYPUT};
    Invoke(object, name, DISPATCH_PROPERTYPUT, params);
    return QJsonObject{{Key(Reply::Value), Empty()}};
}

QJsonObject TPageChannel::Call(IDispatch& object, const QString& name, const QJsonValue& args) {
    DispParams params;
    // The arguments keep the page's order, so f(1, 2) gives Args {1, 2}. If args is missing or no
    // array, the call has none. FromScript throws on an object that has gone, before the member is
    // invoked.
    for (const QJsonValue& arg : args.toArray())
        params.Args.append(FromScript(arg));
    return QJsonObject{
        {Key(Reply::Value), ToScript(Invoke(object, name, DISPATCH_METHOD, params))}};
}

QJsonObject TPageChannel::ToScript(const QVariant& value) {
    if (!value.isValid())
        return Empty();
    if (value.metaType() == QMetaType::fromType<DispatchRef>()) {
        const DispatchRef object = value.value<DispatchRef>();
        if (!object)
            return QJsonObject{{Key(Tag::Null), 1}};
        // An object gets a new id each time it is returned, even if the table already holds it.
        // Each id has its own reference, so releasing one leaves the others usable.
        const int id = FNextId++;
        FObjects.insert(id, object);
        return QJsonObject{{Key(Tag::Object), id}};
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QJsonObject{{Key(Tag::Boolean), value.toBool()}};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double: {
        // Script numbers are doubles, so integers beyond 2^53 may be rounded: 9007199254740993
        // arrives as 9007199254740992.
        const double number = value.toDouble();
        if (std::isfinite(number))
            return QJsonObject{{Key(Tag::Number), number}};
        return QJsonObject{{Key(Tag::OtherNumber), std::isnan(number) ? QStringLiteral("NaN")
                                                   : number > 0       ? QStringLiteral("Infinity")
                                                                : QStringLiteral("-Infinity")}};
    }
    default:
        // Strings, and other types that QVariant can convert to one, travel as text. What has no
        // text form reaches the page as undefined.
        if (value.canConvert<QString>())
            return QJsonObject{{Key(Tag::Text), value.toString()}};
        return Empty();
    }
}

// Reads one tagged value. A value that is no object, or has none of the known tags, falls through
// to the invalid variant at the end, which stands for undefined just as in ToScript.
QVariant TPageChannel::FromScript(const QJsonValue& value) const {
    const QJsonObject tagged = value.toObject();
    if (tagged.contains(Word(Tag::Text)))
        return tagged.value(Word(Tag::Text)).toString();
    if (tagged.contains(Word(Tag::Boolean)))
        return tagged.value(Word(Tag::Boolean)).toBool();
    if (tagged.contains(Word(Tag::Number))) {
        // The range is tested before the cast because converting a double outside int's range is
        // undefined behaviour. So 5 becomes the int 5, while 1.5 and 2147483648 stay doubles.
        const double number = tagged.value(Word(Tag::Number)).toDouble();
        // Whole numbers in the integer range travel as integers, as a script engine hands them.
        if (number == std::trunc(number) && number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max())
            return static_cast<int>(number);
        return number;
    }
    if (tagged.contains(Word(Tag::OtherNumber))) {
        const QString text = tagged.value(Word(Tag::OtherNumber)).toString();
        if (text == QLatin1String("Infinity"))
            return std::numeric_limits<double>::infinity();
        if (text == QLatin1String("-Infinity"))
            return -std::numeric_limits<double>::infinity();
        // Any text other than the two infinities reads as NaN.
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Null is an empty object reference, which ToScript turns back into null; this keeps it
    // distinct from undefined, the invalid variant.
    if (tagged.contains(Word(Tag::Null)))
        return QVariant::fromValue(DispatchRef());
    if (tagged.contains(Word(Tag::Object))) {
        // Only ids in the current document's table resolve, so the page can pass on just the
        // objects it was given, the external object among them.
        const DispatchRef object = FObjects.value(tagged.value(Word(Tag::Object)).toInt(-1));
        if (!object)
            throw TScriptError{QStringLiteral("The object is no longer available")};
        return QVariant::fromValue(object);
    }
    return QVariant();
}

} // namespace TolveraUnit
