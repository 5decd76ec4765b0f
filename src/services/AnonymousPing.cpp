/*
 * Posts a small JSON record about this installation to a configured endpoint, until one is counted
 * for the current UTC day. Both the first try and the timer's later ones go through pingIfNeeded,
 * which checks the option, the endpoint and the stored day before it sends. The day is stored only
 * once the reply confirms it, so a failed try is repeated at a later tick.
 */
#include "AnonymousPing.h"

#include "platform/Localization.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>

namespace velmara {

namespace {
const QString optionKey = QStringLiteral("sendAnonymousStats");
const QString dayKey = QStringLiteral("anonymousPingLastDay");
const QString deviceKey = QStringLiteral("anonymousDeviceID");

// QUrl gives an IPv6 host without its brackets, so the bare form is compared.
bool isLoopback(const QString &host)
{
    return host == QStringLiteral("localhost") || host == QStringLiteral("127.0.0.1") || host == QStringLiteral("::1");
}
} // namespace

// The settings are held by reference and must outlive this object. A network manager is created,
// as a child, only when the caller passes none.
AnonymousPing::AnonymousPing(Settings &settings, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_settings(settings), m_network(network ? network : new QNetworkAccessManager(this)),
      m_now([] { return QDateTime::currentDateTimeUtc(); })
{
}

// Calling it again tries another ping but keeps the one timer.
void AnonymousPing::start()
{
    pingIfNeeded();
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::VeryCoarseTimer);
        m_timer->setInterval(intervalMs);
        connect(m_timer, &QTimer::timeout, this, [this] { pingIfNeeded(); });
        m_timer->start();
    }
}

QUrl AnonymousPing::endpoint() const
{
    QUrl url(m_settings.stringValue(QStringLiteral("pingEndpoint")).trimmed());
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // Plain http passes for a loopback host only, so the key in the headers is not sent
    // unencrypted over a network. The empty URL returned otherwise makes pingIfNeeded stop.
    if (url.scheme() != QStringLiteral("https") && !(url.scheme() == QStringLiteral("http") && isLoopback(url.host())))
        return {};
    // The endpoint's own path is kept and the table's added to it, as the
    // README says ("https://host/base" posts to "https://host/base/rest/v1/pings").
    QString path = url.path();
    // "/base//" becomes "/base" and "/" becomes empty, so the joined path has a single slash
    // there.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/rest/v1/pings"));
    // A query or fragment is no part of where the row goes: the settings show the address used.
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

// Each part goes through a number: "12" gives "12.0", "24.04" gives "24.4", and a part that is not
// a number gives 0.
QString AnonymousPing::osVersion()
{
    const QStringList parts = QSysInfo::productVersion().split(u'.');
    const int major = parts.value(0).toInt();
    const int minor = parts.value(1).toInt();
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

QByteArray AnonymousPing::body(const QString &deviceId, const QString &appVersion, const QString &osVersion,
                               const QString &locale)
{
    const QJsonObject record{{QStringLiteral("device_id"), deviceId},
                             {QStringLiteral("app_version"), appVersion.isEmpty() ? QStringLiteral("?") : appVersion},
                             {QStringLiteral("os_version"), osVersion},
                             {QStringLiteral("locale"), locale}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// True means a request was sent, not that it was accepted: the outcome comes later through
// answered.
bool AnonymousPing::pingIfNeeded()
{
    // Anything but a stored "false" counts as on.
    if (m_settings.contains(optionKey) && !m_settings.boolValue(optionKey))
        return false;
    const QUrl url = endpoint();
    if (url.isEmpty())
        return false;
    const QString today = m_now().toUTC().date().toString(QStringLiteral("yyyy-MM-dd"));
    if (m_settings.stringValue(dayKey) == today)
        return false;
    QString device = m_settings.stringValue(deviceKey);
    // Created only after the checks above, so no id is stored while the option is off or no
    // endpoint is set. It is saved before the post, so a retry carries the same id.
    if (device.isEmpty()) {
        device = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        m_settings.setValue(deviceKey, device);
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    const QByteArray key = m_settings.stringValue(QStringLiteral("pingKey")).trimmed().toUtf8();
    if (!key.isEmpty()) {
        request.setRawHeader("apikey", key);
        request.setRawHeader("Authorization", "Bearer " + key);
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // The language the application shows, also under a C or POSIX locale
    // where the desktop names none.
    const QString locale = Localization::localeName();
    QNetworkReply *reply = m_network->post(request, body(device, QCoreApplication::applicationVersion(), osVersion(), locale));
    // The day is captured when sending: a reply that arrives after midnight UTC still marks the
    // day of its request.
    connect(reply, &QNetworkReply::finished, this, [this, reply, today] {
        reply->deleteLater();
        // Without an HTTP response, as after a timeout, the attribute is missing and the status
        // reads as 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Accepted, or already counted today: either way today is done.
        if (status == 201 || status == 409)
            m_settings.setValue(dayKey, today);
        Q_EMIT answered(status);
    });
    return true;
}

} // namespace velmara
