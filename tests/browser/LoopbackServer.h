#pragma once
// A small HTTP server on 127.0.0.1 with an ephemeral port, for pages of another origin and for a
// fake address search. Each path answers a fixed body; every request line is recorded.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

class TLoopbackServer : public QObject {
public:
    struct TReply {
        QByteArray ContentType;
        QByteArray Body;
        int Status = 200;
        // Never answered: the request waits until the server goes away.
        bool Held = false;
    };

    TLoopbackServer() {
        connect(&FServer, &QTcpServer::newConnection, this, [this] { Accept(); });
        FServer.listen(QHostAddress::LocalHost, 0);
    }

    bool Listening() const { return FServer.isListening(); }
    quint16 Port() const { return FServer.serverPort(); }
    QString Url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
    }
    // What a path (the part before any "?") answers; other paths answer 404.
    void Serve(const QByteArray& path, TReply reply) { FReplies.insert(path, std::move(reply)); }
    // The targets of the requests so far ("/search?q=..."), in order.
    const QStringList& Requests() const { return FRequests; }

private:
    void Accept() {
        while (QTcpSocket* socket = FServer.nextPendingConnection()) {
            socket->setParent(this);
            auto* buffer = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                if (!buffer->contains("\r\n\r\n"))
                    return;
                const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
                const QByteArray target = line.value(1);
                FRequests << QString::fromLatin1(target);
                const QByteArray path =
                    target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
                const TReply reply = FReplies.value(path, TReply{"text/plain", "not found", 404});
                buffer->clear();
                if (reply.Held)
                    return;
                QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.Status) + " X\r\n";
                answer += "Content-Type: " + reply.ContentType + "\r\n";
                answer += "Access-Control-Allow-Origin: *\r\n";
                answer += "Content-Length: " + QByteArray::number(reply.Body.size()) + "\r\n";
                answer += "Connection: close\r\n\r\n" + reply.Body;
                socket->write(answer);
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
        }
    }

    QTcpServer FServer;
    QHash<QByteArray, TReply> FReplies;
    QStringList FRequests;
};
