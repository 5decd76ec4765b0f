/*
 * Answers HTTP requests from a table of prepared answers, driven by the event loop of the thread
 * that owns the server. Each connection collects bytes in its own buffer until a whole request is
 * in, records it, emits requested() and then writes the answer for that exact path. The body goes
 * out either byte by byte on a timer or in pieces as the socket drains, and the connection is
 * closed after it.
 */
#include "HttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace velmara::test {

HttpServer::HttpServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    m_server->listen(QHostAddress::LocalHost);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            auto *buffer = new QByteArray;
            // The buffer belongs to the connection and is freed here, together with the socket.
            connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Request request;
                // Splitting at the line feed leaves a carriage return, which trimmed() removes.
                // "GET /feed HTTP/1.1" gives the method GET and the path /feed; a query string
                // would stay part of the path.
                const QList<QByteArray> lines = buffer->left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.path = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines.at(i).indexOf(':');
                    if (colon > 0)
                        request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
                }
                const qsizetype length = request.headers.value("content-length").toLongLong();
                // The 4 is the blank line after the headers: with end at 40 and a length of 10, 54
                // bytes are needed. Until then nothing is consumed, and the next readyRead parses
                // again from the start. A missing length counts as 0.
                if (buffer->size() < end + 4 + length)
                    return;
                request.body = buffer->mid(end + 4, length);
                buffer->remove(0, end + 4 + length);
                m_requests.append(request);
                // Copied before the signal, so a slot that calls answer() changes the next
                // request, not this one.
                const Answer answer = m_answers.value(request.path, Answer{404, "not here", "text/plain"});
                Q_EMIT requested();
                if (answer.silent)
                    return;
                QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
                if (!answer.location.isEmpty())
                    head += "Location: " + answer.location + "\r\n";
                head += "Content-Type: " + answer.contentType + "\r\n";
                if (!answer.noLength)
                    head += "Content-Length: " + QByteArray::number(answer.body.size() * answer.repeatBody) + "\r\n";
                head += "Connection: close\r\n\r\n";
                socket->write(head);
                if (answer.trickleMs > 0) {
                    // A byte now and then: never silent long enough to time out.
                    auto *timer = new QTimer(socket);
                    // Shared so that the position survives from tick to tick. "abc" at 100 ms is
                    // sent at 100, 200 and 300, and the connection closes at 400.
                    auto at = std::make_shared<qsizetype>(0);
                    connect(timer, &QTimer::timeout, socket, [this, socket, timer, at, body = answer.body] {
                        if (*at >= body.size()) {
                            timer->stop();
                            socket->disconnectFromHost();
                            return;
                        }
                        socket->write(body.mid((*at)++, 1));
                        ++m_bytesSent;
                    });
                    timer->start(answer.trickleMs);
                    return;
                }
                // A large body goes out as the client takes it, a piece at a time.
                auto remaining = std::make_shared<qint64>(answer.repeatBody);
                // The connected copy and the direct call below share one counter. Queuing stops at
                // 1 MiB and resumes on bytesWritten, so a huge body never sits in memory whole.
                auto pump = [this, socket, remaining, body = answer.body] {
                    while (*remaining > 0 && socket->bytesToWrite() < 1024 * 1024) {
                        socket->write(body);
                        m_bytesSent += body.size();
                        --*remaining;
                    }
                    if (*remaining == 0) {
                        // Moves on to -1 so that later bytesWritten signals do not close again;
                        // disconnectFromHost still sends what is queued.
                        --*remaining;
                        socket->disconnectFromHost();
                    }
                };
                connect(socket, &QTcpSocket::bytesWritten, socket, pump);
                pump();
            });
        }
    });
}

HttpServer::~HttpServer() = default;

QUrl HttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(path));
}


} // namespace velmara::test
