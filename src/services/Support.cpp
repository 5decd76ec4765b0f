/*
 * Carries chosen settings over from an earlier build's file, and builds the mailto address for
 * support mail. The migration works through a temporary cleaned copy and leaves the earlier file
 * unchanged. The mail address is put together from plain texts passed in, and the overload without
 * arguments fills them in from the build and the running system.
 */
#include "Support.h"

#include "BuildConfig.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryFile>
#include <QStandardPaths>
#include <QSysInfo>

namespace velmara::Support {

namespace {
const QString migratedFlag = QStringLiteral("migratedFromCorvane");

struct SupportText {
    Q_DECLARE_TR_FUNCTIONS(Support)
};

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("?") : text;
}
} // namespace

QStringList migratedKeys()
{
    // A key missing from this list is not carried over; the migration looks at nothing else in the
    // earlier file.
    return {QStringLiteral("sortMode"),        QStringLiteral("selectedGroup"), QStringLiteral("groupNames"),
            QStringLiteral("autoFetchMinutes"), QStringLiteral("pushAfterCommit"), QStringLiteral("appearance"),
            QStringLiteral("appLanguage"),      QStringLiteral("cardDensity"),   QStringLiteral("diffFontSize"),
            QStringLiteral("graphLimit"),       QStringLiteral("showMenuBar"),   QStringLiteral("notifyNeedsPull")};
}

QString earlierSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Corvane/Corvane.ini");
}

void migrateDefaultsIfNeeded(Settings &settings, const QString &earlierFile)
{
    if (settings.boolValue(migratedFlag))
        return;
    // Set even when no earlier file exists, so one that turns up later is not read.
    settings.setValue(migratedFlag, true);
    if (!QFileInfo(earlierFile).isFile())
        return;
    // Read from a cleaned copy, for the reason the settings file is cleaned.
    QFile source(earlierFile);
    QTemporaryFile copy;
    if (!source.open(QIODevice::ReadOnly) || !copy.open())
        return;
    // At most the first 1 MiB of the earlier file is taken, which bounds the memory used here.
    copy.write(Settings::withoutEncodedValues(source.read(1024 * 1024)));
    // Closing writes out what is buffered, so QSettings, which opens the copy by name, sees all of
    // it. The file itself stays until the object goes out of scope, so it must outlive the reads
    // below.
    copy.close();
    const QSettings earlier(copy.fileName(), QSettings::IniFormat);
    if (earlier.status() != QSettings::NoError)
        return;
    for (const QString &key : migratedKeys()) {
        // A value already set here wins over the earlier one.
        if (!settings.contains(key) && earlier.contains(key))
            settings.setValue(key, earlier.value(key));
    }
}

QString address()
{
    return QStringLiteral(VELMARA_SUPPORT_EMAIL).trimmed();
}

QUrl contactUrl(const QString &address, const QString &version, const QString &build, const QString &system)
{
    if (address.isEmpty())
        return {};
    const QString subject = SupportText::tr("Velmara 문의 (v%1)").arg(orUnknown(version));
    // The leading line breaks leave room for the user's own text above the version line.
    const QString body = QStringLiteral("\n\n\u2014\nVelmara %1 (%2) / %3").arg(orUnknown(version), orUnknown(build), system);
    // Every reserved character is encoded, so "&", "=" or "+" in a text
    // can never start a field of its own.
    const QByteArray query = "subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // The query is already encoded ("a&b" arrives as "a%26b"), so it is taken strictly as it
    // stands. A query that does not parse makes the address invalid, and the caller then gets an
    // empty one.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QUrl contactUrl()
{
    return contactUrl(address(), QCoreApplication::applicationVersion(), QStringLiteral(VELMARA_BUILD_NUMBER),
                      systemDescription());
}

QString systemDescription()
{
    return QStringLiteral("%1, %2 %3").arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion());
}

} // namespace velmara::Support
