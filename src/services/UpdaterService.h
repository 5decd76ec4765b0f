#pragma once

#include "Appcast.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace velmara {

class Settings;

// Checks an update feed for a newer release and says so; it never replaces
// files (packages are updated by the system). The feed address is the
// "updateFeedURL" setting, whose default is set when the project is built:
// empty, so that nothing is fetched and the check item is disabled.
class UpdaterService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
public:
    struct Result {
        enum class Outcome { NewerAvailable, UpToDate, Failed };
        Outcome outcome = Outcome::Failed;
        QString currentVersion;
        std::optional<AppcastItem> newest;
        QString error;
    };

    UpdaterService(Settings &settings, QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);

    QUrl feedUrl() const;
    // A check can start: a feed is configured and none is under way.
    bool canCheckForUpdates() const;
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

    // A check the user asked for: its result is shown, whatever it is.
    void checkForUpdates();
    // A scheduled check: only a newer release is told.
    void checkInBackground();
    // Starts the scheduled checks (a minute after start, then daily), and
    // the check of a "-checkUpdates" launch 1.5 seconds after start.
    void start(const QStringList &launchArguments);

    static constexpr qint64 maxFeedBytes = 4 * 1024 * 1024;
    // What the network thread may read ahead of the feed taken so far.
    static constexpr qint64 readBufferBytes = 256 * 1024;
    void setTimeoutForTesting(int ms) { m_timeoutMs = ms; }

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool can);
    void automaticChecksChanged(bool on);
    void checkFinished(const velmara::UpdaterService::Result &result, bool userInitiated);

private:
    void check(bool userInitiated);
    void finish(QNetworkReply *reply, bool userInitiated);
    void setChecking(bool checking);

    Settings &m_settings;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_schedule;
    bool m_checking = false;
    bool m_lastCanCheck = false;
    int m_timeoutMs = 30000;
    // The feed as read so far (at most maxFeedBytes + 1).
    QByteArray m_feed;
};

} // namespace velmara

Q_DECLARE_METATYPE(velmara::UpdaterService::Result)
