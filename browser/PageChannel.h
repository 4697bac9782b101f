#pragma once
// The program's end of the map page's window.external: it answers the requests of the injected
// script (ChannelScript.h) by calling the dispatch objects the page holds; the protocol the two
// speak is ChannelProtocol.h.
//
// Every page document gets a new external object of its own; every object result becomes a new
// entry in that document's table (id -> dispatch reference), which the page addresses by id. An
// entry is released when the page's proxy for it is collected, and the whole table when the
// document goes away. Which documents may talk at all is decided by the caller (THostPage): this
// class sees only the request text and checks its token.

#include "script_bridge/AutomationTypes.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace TolveraUnit {

// A secret of 256 random bits from the system's source, as text: the channel's token, and the key
// of the map page's requests to the program's scheme.
QString NewPageKey();

class TPageChannel {
public:
    // Makes the external object of a new document.
    using ExternalFactory = std::function<Automation::DispatchRef()>;
    // Whether a name that the object resolves stands for a method (called with arguments)
    // rather than a property or owned component (read by value).
    using MethodTest = std::function<bool(Automation::IDispatch& object, const QString& name)>;

    TPageChannel(ExternalFactory makeExternal, MethodTest isMethod);
    ~TPageChannel();
    TPageChannel(const TPageChannel&) = delete;
    TPageChannel& operator=(const TPageChannel&) = delete;

    // The secret that every request must carry.
    const QString& Token() const { return FToken; }

    // Answers one request (the JSON text after the channel marker). No value means the request is
    // refused and has had no effect: a wrong token, malformed text, or a document that has gone.
    // Every failure of the call itself is an answer: {"error": message}, never an empty message.
    // Only running out of memory while writing the answer can throw.
    std::optional<QString> Handle(const QString& request);

    // The document went away: all its objects are released, and it can no longer talk.
    void CloseDocument();

    // How many objects the current document holds, its external object included.
    int HeldObjectCount() const { return static_cast<int>(FObjects.size()); }

private:
    QJsonObject Dispatch(const QJsonObject& request);
    QJsonObject Get(Automation::IDispatch& object, const QString& name);
    QJsonObject Put(Automation::IDispatch& object, const QString& name, const QJsonValue& value);
    QJsonObject Call(Automation::IDispatch& object, const QString& name, const QJsonValue& args);
    QJsonObject Has(Automation::IDispatch& object, const QString& name);

    // Tagged script values (ChannelProtocol.h) to automation values and back.
    QJsonObject ToScript(const QVariant& value);
    QVariant FromScript(const QJsonValue& value) const;

    ExternalFactory FMakeExternal;
    MethodTest FIsMethod;
    QString FToken;
    QString FDocument;
    QSet<QString> FClosedDocuments;
    QHash<int, Automation::DispatchRef> FObjects;
    int FNextId = 1;
};

} // namespace TolveraUnit
