#pragma once

#include <QDate>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QTimer;

namespace velmara {

class Settings;

// At most one small anonymous record a day (UTC): a random device
// identifier, the application version, the system version and the first
// preferred language. Nothing about repositories. It goes only to an
// endpoint someone configured ("pingEndpoint", empty by default): without
// one nothing is sent and no identifier is made.
class AnonymousPing : public QObject
{
    Q_OBJECT
public:
    AnonymousPing(Settings &settings, QNetworkAccessManager *network = nullptr, QObject *parent = nullptr);

    // The check now, then every six hours for the rest of the run.
    void start();
    // Sends today's record unless the option is off, it was already
    // accepted today, or no endpoint is configured; says whether it sent.
    bool pingIfNeeded();

    // The endpoint's base address with the fixed path; empty when none is
    // configured or it is not https (plain http only to this machine).
    QUrl endpoint() const;
    static QByteArray body(const QString &deviceId, const QString &appVersion, const QString &osVersion,
                           const QString &locale);
    static QString osVersion();

    // A request unanswered this long counts as failed.
    void setTimeoutForTesting(int ms) { m_timeoutMs = ms; }
    // Today as the day rule sees it; tests move it.
    void setClockForTesting(std::function<QDateTime()> now) { m_now = std::move(now); }

    static constexpr int intervalMs = 21600 * 1000;

Q_SIGNALS:
    // A request was answered (status 0 when it failed on the way).
    void answered(int status);

private:
    Settings &m_settings;
    QNetworkAccessManager *m_network;
    QTimer *m_timer = nullptr;
    std::function<QDateTime()> m_now;
    int m_timeoutMs = 15000;
};

} // namespace velmara
