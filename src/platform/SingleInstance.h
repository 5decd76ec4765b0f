#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;

namespace velmara {

// One window per user: a second launch hands its arguments to the running
// instance and exits, instead of starting a second store.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `name` empty: one per user and display.
    explicit SingleInstance(QString name = QString(), QObject *parent = nullptr);

    // True when another instance took the arguments; this process should end.
    bool handOver(const QStringList &arguments);
    // Becomes the running instance; later launches arrive as `launched`.
    bool listen();

Q_SIGNALS:
    void launched(const QStringList &arguments);

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};

} // namespace velmara
