/*
 * Builds the source text of the page's injected script by filling the placeholders of a template
 * that is compiled in as a Qt resource. ExternalObjectScript works on a copy of that template and
 * puts in the token, the page address, the request marker and the protocol's words. Each goes in
 * as JSON text, which brings its own quotes and escapes, so the template needs none around a
 * placeholder.
 */
#include "browser/ChannelScript.h"

#include "browser/ChannelProtocol.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace TolveraUnit {

namespace {

// The script's text, built into the program from browser/external-channel.js.
const QString& ScriptTemplate() {
    // The resource is read on the first call only. A resource that cannot be opened ends the
    // program through qFatal.
    static const QString text = [] {
        QFile file(QStringLiteral(":/tolvera/external-channel.js"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the program was built without its page channel's script");
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}

// The protocol's words as the script's PROTOCOL object, from ChannelProtocol.h: the one place
// that spells them.
QString ProtocolObject() {
    QJsonObject protocol;
    for (const ChannelProtocol::NamedWord& word : ChannelProtocol::Words) {
        const QString group = QString::fromLatin1(word.Group.data(), word.Group.size());
        // toObject() returns a copy, so the extended group has to be stored back below or its new
        // word would be lost. The entry {"tag", "text", "s"} ends up as PROTOCOL.tag.text === "s".
        QJsonObject words = protocol[group].toObject();
        words[QString::fromLatin1(word.Name.data(), word.Name.size())] =
            QString::fromLatin1(word.Word.data(), word.Word.size());
        protocol[group] = words;
    }
    protocol[QStringLiteral("externalObjectId")] = ChannelProtocol::ExternalObjectId;
    return QString::fromUtf8(QJsonDocument(protocol).toJson(QJsonDocument::Compact));
}

QString JsonString(const QString& text) {
    // A JSON document holds an array or an object, not a bare string, so the text is wrapped in an
    // array and the two brackets are cut off: a"b becomes ["a\"b"], then "a\"b".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString ChannelMarker() {
    return QString::fromLatin1(ChannelProtocol::Marker.data(),
                               static_cast<qsizetype>(ChannelProtocol::Marker.size()));
}

QString ExternalObjectScript(const QString& token, const QUrl& pageUrl) {
    QString script = ScriptTemplate();
    script.replace(QLatin1String("@TOKEN@"), JsonString(token));
    script.replace(QLatin1String("@PAGE@"),
                   JsonString(pageUrl.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded)));
    script.replace(QLatin1String("@MARKER@"), JsonString(ChannelMarker()));
    script.replace(QLatin1String("@PROTOCOL@"), ProtocolObject());
    return script;
}

} // namespace TolveraUnit
