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
    };

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    QUrl url(const QString &path) const;
    void answer(const QByteArray &path, const Answer &answer) { m_answers.insert(path, answer); }
    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

Q_SIGNALS:
    void requested();

private:
    QTcpServer *m_server;
    QHash<QByteArray, Answer> m_answers;
    QList<Request> m_requests;
};

} // namespace velmara::test
