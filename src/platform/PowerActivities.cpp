/*
 * Holds off sleep and, on request, the blanking of the screen through asynchronous D-Bus calls,
 * and passes on lock changes. begin() first ends the previous activity, then sends one or two
 * requests whose answers arrive on the event loop. Each answer compares the generation it was sent
 * under with the current one before it touches shared state. Current answers are counted by
 * settle(), which decides whether the feature is available at all. Lock tracking is set up in the
 * constructor and does not depend on any of this.
 */
#include "PowerActivities.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace velmara {

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusMessage call(const QString &service, const QString &path, const QString &interface, const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

void releaseCookie(uint cookie)
{
    // The cookie is a plain number that frees nothing when dropped, so the service has to be told.
    // NoBlock sends without waiting for an answer, which keeps the destructor from stalling on a
    // slow service.
    QDBusMessage un = call(screenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver, QStringLiteral("UnInhibit"));
    un << cookie;
    QDBusConnection::sessionBus().call(un, QDBus::NoBlock);
}

} // namespace

PowerActivities::PowerActivities(QObject *parent) : QObject(parent)
{
    // Screen savers say when they lock (GNOME's and the freedesktop one, at either path).
    QDBusConnection session = QDBusConnection::sessionBus();
    // The empty service name accepts the signal from any sender. Several sources can report the
    // same lock, and lockChanged is then emitted for each of them.
    for (const auto &[path, interface] : {std::pair{QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver},
                                          std::pair{QStringLiteral("/ScreenSaver"), screenSaver},
                                          std::pair{QStringLiteral("/org/gnome/ScreenSaver"), QStringLiteral("org.gnome.ScreenSaver")}})
        session.connect(QString(), path, interface, QStringLiteral("ActiveChanged"), this, SLOT(onScreenSaverActiveChanged(bool)));
    watchSession();
}

PowerActivities::~PowerActivities()
{
    end();
}

void PowerActivities::watchSession()
{
    // logind's own session of this process: the one named in XDG_SESSION_ID, else "auto".
    const QString id = qEnvironmentVariable("XDG_SESSION_ID", QStringLiteral("auto"));
    QDBusMessage get = call(login1, QStringLiteral("/org/freedesktop/login1"), login1 + QStringLiteral(".Manager"),
                            QStringLiteral("GetSession"));
    get << id;
    // Asked asynchronously so that construction does not wait for logind. On an error or after 5 s
    // without an answer the session path stays empty, and the screen savers remain the only
    // source.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(get, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *w;
        if (reply.isError())
            return;
        m_sessionPath = reply.value().path();
        QDBusConnection::systemBus().connect(login1, m_sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("PropertiesChanged"), this,
                                             SLOT(onSessionPropertiesChanged(QString, QVariantMap, QStringList)));
    });
}

void PowerActivities::onSessionPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
{
    if (interface != login1 + QStringLiteral(".Session"))
        return;
    // The signal lists just the properties that changed, so a missing LockedHint says nothing
    // about the lock.
    const auto it = changed.constFind(QStringLiteral("LockedHint"));
    if (it != changed.constEnd())
        Q_EMIT lockChanged(it->toBool());
}

void PowerActivities::onScreenSaverActiveChanged(bool active)
{
    Q_EMIT lockChanged(active);
}

void PowerActivities::end()
{
    // Raised even when nothing is held, because a request may still be under way and its answer
    // must count as outdated.
    ++m_generation;
    // Taken before the release below clears both. The test is for presence, so a cookie with the
    // value 0 counts as held.
    const bool held = m_sleepFd || m_cookie;
    // Closing the descriptor is what releases logind's inhibitor.
    m_sleepFd.reset();
    if (m_cookie)
        releaseCookie(*std::exchange(m_cookie, std::nullopt));
    if (held)
        Q_EMIT heldChanged();
}

void PowerActivities::begin(bool keepDisplayOn, const QString &reason)
{
    end();
    // Read after end() has raised it: from 4 to 5, say, so answers carrying 5 are current and
    // those carrying 4 are not.
    const quint64 generation = m_generation;
    m_pendingAnswers = keepDisplayOn ? 2 : 1;
    m_anyAccepted = false;

    QDBusMessage inhibit = call(login1, QStringLiteral("/org/freedesktop/login1"), login1 + QStringLiteral(".Manager"),
                                QStringLiteral("Inhibit"));
    // The order is what, who, why and mode; "block" holds sleep off for as long as the descriptor
    // is open.
    inhibit << QStringLiteral("idle:sleep") << QStringLiteral("Velmara") << reason << QStringLiteral("block");
    auto *sleep = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(inhibit, 5000), this);
    connect(sleep, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        // A reply without a usable descriptor holds nothing, so it counts as a refusal.
        const bool ok = !reply.isError() && reply.value().isValid();
        // An answer to a request that was since ended or replaced is released
        // by dropping it here.
        if (ok && generation == m_generation) {
            m_sleepFd = reply.value();
            Q_EMIT heldChanged();
        }
        if (generation == m_generation)
            settle(ok);
    });

    if (!keepDisplayOn)
        return;
    QDBusMessage screen = call(screenSaver, QStringLiteral("/org/freedesktop/ScreenSaver"), screenSaver, QStringLiteral("Inhibit"));
    screen << QStringLiteral("Velmara") << reason;
    auto *display = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(screen, 5000), this);
    connect(display, &QDBusPendingCallWatcher::finished, this, [this, generation](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        const bool ok = !reply.isError();
        // Unlike the descriptor, an outdated cookie must be given back explicitly. An outdated
        // error passes both checks below without effect.
        if (ok && generation != m_generation) {
            releaseCookie(reply.value());
            return;
        }
        if (ok) {
            m_cookie = reply.value();
            Q_EMIT heldChanged();
        }
        if (generation == m_generation)
            settle(ok);
    });
}

void PowerActivities::settle(bool accepted)
{
    // One acceptance is enough: if logind agrees and the screen saver refuses, the result is still
    // available. The signal is emitted only when the outcome differs from the last one, so a first
    // success is silent.
    m_anyAccepted = m_anyAccepted || accepted;
    if (--m_pendingAnswers > 0)
        return;
    const bool unavailable = !m_anyAccepted;
    if (unavailable != m_unavailable) {
        m_unavailable = unavailable;
        Q_EMIT availabilityChanged();
    }
}

} // namespace velmara
