/*
 * Sends notifications over D-Bus without blocking, with at most one Notify call under way per
 * identifier. notify sends at once or parks the text; when the reply arrives, its handler stores
 * the server's id and sends the parked text under it. onClosed forgets the id of a closed
 * notification, so the next one with that identifier starts afresh.
 */
#include "DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace velmara {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

DesktopNotifications::DesktopNotifications(QObject *parent) : QObject(parent)
{
    // Bound to the service name, so only its current owner can tell us a
    // notification closed.
    QDBusConnection::sessionBus().connect(service, path, service, QStringLiteral("NotificationClosed"), this,
                                          SLOT(onClosed(uint, uint)));
}

void DesktopNotifications::notify(const QString &identifier, const QString &title, const QString &body)
{
    if (m_outstanding.contains(identifier)) {
        // A later text overwrites a parked one: of three quick calls, only the first and the third
        // are sent.
        m_waiting.insert(identifier, {title, body});
        return;
    }
    send(identifier, title, body);
}

void DesktopNotifications::send(const QString &identifier, const QString &title, const QString &body)
{
    m_outstanding.insert(identifier);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("velmara"));
    // An id of 0 asks for a new notification, a known id replaces that one. The final -1 leaves
    // the display time to the server.
    call << QStringLiteral("Velmara") << m_serverIds.value(identifier, 0u) << QString() << title << body
         << QStringList() << hints << qint32(-1);
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, identifier] {
        watcher->deleteLater();
        m_outstanding.remove(identifier);
        const QDBusPendingReply<uint> reply = *watcher;
        // No notification service: nothing to show, nothing to report.
        if (!reply.isError())
            m_serverIds.insert(identifier, reply.value());
        // Runs after a failed call as well, so a parked text still gets its own attempt. take
        // empties the slot, which ends the chain once nothing newer has come in.
        if (m_waiting.contains(identifier)) {
            const auto [nextTitle, nextBody] = m_waiting.take(identifier);
            send(identifier, nextTitle, nextBody);
        }
    });
}

void DesktopNotifications::onClosed(uint serverId, uint reason)
{
    Q_UNUSED(reason);
    // The map runs from identifier to id, so the id has to be searched for. One that belongs to
    // another program matches nothing.
    for (auto it = m_serverIds.begin(); it != m_serverIds.end(); ++it) {
        if (it.value() == serverId) {
            m_serverIds.erase(it);
            return;
        }
    }
}

} // namespace velmara
