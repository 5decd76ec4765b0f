#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

namespace velmara {

// Desktop notifications through org.freedesktop.Notifications on the
// session bus. A newer notification with the same identifier replaces the
// one still shown.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    explicit DesktopNotifications(QObject *parent = nullptr);

    void notify(const QString &identifier, const QString &title, const QString &body);

private Q_SLOTS:
    void onClosed(uint serverId, uint reason);

private:
    void send(const QString &identifier, const QString &title, const QString &body);

    QHash<QString, uint> m_serverIds;
    // While a Notify call is out, the newest text for the same identifier
    // waits for its id, so it replaces rather than adds.
    QHash<QString, std::pair<QString, QString>> m_waiting;
    QSet<QString> m_outstanding;
};

} // namespace velmara
