/*
 * Tests set Status, Answer and Silent before the code under test calls out, then read Requests
 * afterwards. Serve collects each connection's bytes until a whole request has arrived, parses it
 * into a TTestHttpRequest, records it, and replies with one fixed response that closes the
 * connection.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for tests of the program's HTTP calls. It
// runs on the test's thread: the blocking client's event loop serves it.
// Every request is recorded; each gets the configured answer.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <string>

struct TTestHttpRequest {
    std::string Method;
    std::string Target;  // path and query as sent
    std::string ContentType;
    QByteArray Body;
};

class TTestHttpServer : public QObject {
public:
    TTestHttpServer()
    {
        // Port 0 lets the system choose a free port; Address reads it back, so tests never
        // hard-code one.
        Server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&Server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop drains
            // them all.
            while (QTcpSocket* socket = Server.nextPendingConnection())
                Serve(socket);
        });
    }

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(Server.serverPort()); }

    int Status = 200;
    QByteArray Answer;
    // When set, connections are accepted and never answered.
    bool Silent = false;
    // Requests are kept in arrival order; tests clear the list themselves between cases.
    QList<TTestHttpRequest> Requests;

private:
    void Serve(QTcpSocket* socket)
    {
        // The buffer is shared by both lambdas of this socket and is deleted only when the socket
        // disconnects.
        auto* buffer = new QByteArray;
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
            delete buffer;
            socket->deleteLater();
        });
        // A request may arrive in pieces, so bytes accumulate until the header end and the whole
        // body are present. For example, a header end at 100 with Content-Length 20 needs 124
        // bytes.
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            TTestHttpRequest request;
            // A request line such as "GET /versioncheck.php?... HTTP/1.1" splits on spaces into
            // the method and the target.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.Method = first.value(0).toStdString();
            request.Target = first.value(1).toStdString();
            qsizetype length = 0;
            for (const QByteArray& line : lines) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                const QByteArray value = line.mid(colon + 1).trimmed();
                // Without a Content-Length header the length stays 0, so the request is complete
                // at the blank line and its body is empty.
                if (name == "content-length")
                    length = value.toLongLong();
                else if (name == "content-type")
                    request.ContentType = value.toStdString();
            }
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.Body = buffer->mid(headerEnd + 4, length);
            Requests.append(request);
            buffer->clear();
            if (Silent)
                return;
            // The reason phrase is always "X", and the response declares its length and
            // Connection: close before the socket is shut.
            socket->write("HTTP/1.1 " + QByteArray::number(Status) + " X\r\nContent-Length: " +
                          QByteArray::number(Answer.size()) + "\r\nConnection: close\r\n\r\n" + Answer);
            socket->disconnectFromHost();
        });
    }

    QTcpServer Server;
};
