/*
 * Downloads the update feed, has Appcast find its newest release and reports how that compares
 * with the running version. check() starts the request, limits on size, silence and total time may
 * abort it, and finish() turns either ending into a result. Only one check runs at a time, guarded
 * by m_checking, so m_feed belongs to a single reply. Marks set as properties on the reply tell
 * finish() why it was aborted.
 */
#include "UpdaterService.h"

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace velmara {

namespace {
const QString feedKey = QStringLiteral("updateFeedURL");
const QString automaticKey = QStringLiteral("automaticUpdateChecks");
} // namespace

UpdaterService::UpdaterService(Settings &settings, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_settings(settings), m_network(network ? network : new QNetworkAccessManager(this))
{
    m_schedule = new QTimer(this);
    m_schedule->setTimerType(Qt::VeryCoarseTimer);
    connect(m_schedule, &QTimer::timeout, this, [this] {
        // The first timeout comes one minute after start(); from then on the timer runs once a
        // day.
        m_schedule->setInterval(24 * 60 * 60 * 1000);
        checkInBackground();
    });
    // The starting value must be known before setChecking() first runs, since that signals only a
    // difference from it.
    m_lastCanCheck = canCheckForUpdates();
    // On a new feed address setChecking() is given the flag it already has, just to work out again
    // whether a check is possible and signal a change.
    connect(&settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == feedKey)
            setChecking(m_checking);
        if (key == automaticKey)
            Q_EMIT automaticChecksChanged(automaticallyChecksForUpdates());
    });
}

QUrl UpdaterService::feedUrl() const
{
    const QUrl url(m_settings.stringValue(feedKey).trimmed());
    // Anything but a web address becomes an empty one, which canCheckForUpdates() and check() both
    // take as no feed.
    return url.isValid() && (url.scheme() == QStringLiteral("https") || url.scheme() == QStringLiteral("http")) ? url : QUrl();
}

bool UpdaterService::canCheckForUpdates() const
{
    return !m_checking && !feedUrl().isEmpty();
}

bool UpdaterService::automaticallyChecksForUpdates() const
{
    return m_settings.boolValue(automaticKey);
}

void UpdaterService::setAutomaticallyChecksForUpdates(bool on)
{
    // The signal to listeners comes from the settings handler in the constructor, so a change made
    // elsewhere is announced the same way.
    m_settings.setValue(automaticKey, on);
}

void UpdaterService::start(const QStringList &launchArguments)
{
    // Runs whatever the option says; checkInBackground() reads the option at each timeout, so
    // turning it on later needs no restart.
    m_schedule->start(60 * 1000);
    if (launchArguments.contains(QStringLiteral("-checkUpdates")))
        QTimer::singleShot(1500, this, &UpdaterService::checkForUpdates);
}

void UpdaterService::checkForUpdates()
{
    check(true);
}

void UpdaterService::checkInBackground()
{
    if (automaticallyChecksForUpdates())
        check(false);
}

void UpdaterService::setChecking(bool checking)
{
    m_checking = checking;
    const bool can = canCheckForUpdates();
    if (can != m_lastCanCheck) {
        m_lastCanCheck = can;
        Q_EMIT canCheckForUpdatesChanged(can);
    }
}

void UpdaterService::check(bool userInitiated)
{
    const QUrl url = feedUrl();
    // Nothing is started without a feed or during a running check, and this call then brings no
    // checkFinished() of its own.
    if (url.isEmpty() || m_checking)
        return;
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Velmara/%1").arg(QCoreApplication::applicationVersion()));
    // Set before the request goes out, so a second call cannot start another one into the same
    // buffer.
    setChecking(true);
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    // Without a limit the network thread reads on at full speed into
    // memory, whatever is taken from it here, and keeps reading until the
    // abort below reaches it: an endless feed cost hundreds of megabytes.
    reply->setReadBufferSize(readBufferBytes);
    // Read as it comes, never more than one feed's worth kept: past that
    // the transfer is stopped, not read on.
    m_feed.clear();
    auto tooLarge = [reply] {
        if (reply->isFinished() || reply->property("tooLarge").toBool())
            return;
        // Marked before abort(), because abort() itself emits finished() and finish() reads the
        // mark.
        reply->setProperty("tooLarge", true);
        reply->abort();
    };
    connect(reply, &QNetworkReply::downloadProgress, reply, [tooLarge](qint64, qint64 total) {
        // The total is -1 when the server gives no length; such a feed is caught by the count of
        // bytes read below.
        if (total > maxFeedBytes)
            tooLarge();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [this, reply, tooLarge] {
        // Asks for one byte past the limit, so that an oversized feed can be told from one of
        // exactly the allowed size.
        m_feed += reply->read(maxFeedBytes + 1 - m_feed.size());
        if (m_feed.size() > maxFeedBytes)
            tooLarge();
    });
    // The transfer time-out counts only silence: a server trickling a byte
    // now and then is stopped by the whole check's limit as well.
    auto *deadline = new QTimer(reply);
    // The timer is a child of the reply and goes with it, so it cannot fire for a later check.
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply] {
        if (reply->isFinished())
            return;
        reply->setProperty("timedOut", true);
        reply->abort();
    });
    deadline->start(m_timeoutMs);
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] { finish(reply, userInitiated); });
}

void UpdaterService::finish(QNetworkReply *reply, bool userInitiated)
{
    // Deleted later, as this runs inside the reply's own signal.
    reply->deleteLater();
    Result result;
    result.currentVersion = QCoreApplication::applicationVersion();
    // Takes what arrived after the last readyRead(). An oversized transfer was aborted, so nothing
    // more is read from it.
    if (!reply->property("tooLarge").toBool())
        m_feed += reply->read(maxFeedBytes + 1 - m_feed.size());
    // Must be tested before the time-out: an abort for size also leaves OperationCanceledError and
    // would be reported as one.
    if (reply->property("tooLarge").toBool() || m_feed.size() > maxFeedBytes) {
        result.error = tr("업데이트 정보가 너무 큽니다 (%1 MB 넘음)").arg(maxFeedBytes / (1024 * 1024));
    } else if (reply->error() == QNetworkReply::TooManyRedirectsError || reply->error() == QNetworkReply::InsecureRedirectError) {
        result.error = tr("업데이트 정보 주소가 너무 여러 번 다른 곳으로 넘겨집니다");
    } else if (reply->property("timedOut").toBool() || reply->error() == QNetworkReply::TimeoutError
               || reply->error() == QNetworkReply::OperationCanceledError) {
        // The transfer time-out is the only other thing that cancels it.
        result.error = tr("업데이트 정보를 %1초 안에 받지 못했습니다").arg(m_timeoutMs / 1000);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = tr("업데이트 정보를 받지 못했습니다: %1").arg(reply->errorString());
    } else {
        const Appcast::Parsed parsed = Appcast::parse(m_feed);
        result.error = parsed.error;
        result.newest = parsed.newest;
    }
    // An error text outweighs an item, since a parsed feed can carry both.
    if (result.error.isEmpty() && result.newest) {
        // Without a version of its own the application takes any release as newer.
        const bool newer = result.currentVersion.isEmpty() || Appcast::compareVersions(result.newest->version, result.currentVersion) > 0;
        result.outcome = newer ? Result::Outcome::NewerAvailable : Result::Outcome::UpToDate;
    }
    m_feed.clear();
    // Done before the result is emitted, with the buffer already empty, so a listener can start
    // the next check from its handler.
    setChecking(false);
    // A background check speaks up only for a newer version; its errors stay silent, while a
    // user's check reports every outcome.
    if (userInitiated || result.outcome == Result::Outcome::NewerAvailable)
        Q_EMIT checkFinished(result, userInitiated);
}

} // namespace velmara
