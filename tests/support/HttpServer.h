#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace velmara::test {

// A small HTTP/1.1 server on the loopback interface. Each path answers as
// the test says (a status and a body, a redirect, or nothing at all), and
// every request is kept for the test to look at.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/xml";
        QByteArray location;   // a redirect's target
        bool silent = false;   // never answer
        qint64 repeatBody = 1; // the body sent this many times (a huge feed)
        bool noLength = false; // no Content-Length: the body ends when the connection does
        int trickleMs = 0;     // one byte of the body every so many milliseconds
    };

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    QUrl url(const QString &path) const;
    void answer(const QByteArray &path, const Answer &answer) { m_answers.insert(path, answer); }
    const QList<Request> &requests() const { return m_requests; }
    // Body bytes handed to the network so far, over every connection.
    qint64 bytesSent() const { return m_bytesSent; }
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requested();

private:
    QTcpServer *m_server;
    QHash<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
    qint64 m_bytesSent = 0;
};

} // namespace velmara::test
