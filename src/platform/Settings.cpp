#include "Settings.h"

#include "BuildConfig.h"
#include "Paths.h"

#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

namespace velmara {

namespace {
// A settings file is a few kilobytes; one far larger is left to Qt unread.
constexpr qint64 maxFileBytes = 1024 * 1024;

Settings *&sharedSettings()
{
    static Settings *settings = nullptr;
    return settings;
}

} // namespace

QByteArray Settings::withoutEncodedValues(const QByteArray &ini, bool *dropped)
{
    QList<QByteArray> kept;
    bool any = false;
    for (const QByteArray &line : ini.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // "\x40Variant(" and a quoted value decode the same: look for the word itself.
        if (eq > 0 && line.indexOf("Variant(", eq) > eq) {
            any = true;
            continue;
        }
        kept.append(line);
    }
    if (dropped)
        *dropped = any;
    return any ? kept.join('\n') : ini;
}

// INI files keep everything as text: read booleans the way they were written.
bool Settings::toBool(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("on"))
        return true;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && number != 0;
}

Settings::Settings(const QString &file, QObject *parent) : QObject(parent)
{
    const QString path = file.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                   + QStringLiteral("/Velmara/Velmara.ini")
                             : file;
    {
        // Cleaned before Qt reads it: Qt decodes every value as it loads the file.
        QFile stored(path);
        if (stored.size() <= maxFileBytes && stored.open(QIODevice::ReadOnly)) {
            bool dropped = false;
            const QByteArray clean = withoutEncodedValues(stored.readAll(), &dropped);
            stored.close();
            QSaveFile rewrite(path);
            if (dropped && rewrite.open(QIODevice::WriteOnly) && rewrite.write(clean) == clean.size())
                rewrite.commit();
        }
    }
    m_file = new QSettings(path, QSettings::IniFormat);
    m_defaults = {
        {QStringLiteral("sortMode"), QStringLiteral("manual")},
        {QStringLiteral("selectedGroup"), QString()},
        {QStringLiteral("cardDensity"), QStringLiteral("regular")},
        {QStringLiteral("appearance"), QStringLiteral("system")},
        {QStringLiteral("appLanguage"), QStringLiteral("system")},
        {QStringLiteral("pushAfterCommit"), false},
        {QStringLiteral("diffFontSize"), 11.5},
        {QStringLiteral("graphLimit"), 150},
        {QStringLiteral("showMenuBar"), true},
        {QStringLiteral("notifyNeedsPull"), false},
        {QStringLiteral("autoFetchMinutes"), 15},
        {QStringLiteral("autoFetchDebugSeconds"), 0},
        {QStringLiteral("keepAwake"), false},
        // The share (percent) of the user's inotify watches the watcher may take.
        {QStringLiteral("watchLimitPercent"), 25},
        {QStringLiteral("sendAnonymousStats"), true},
        {QStringLiteral("openAddPanel"), false},
        {QStringLiteral("openSettings"), false},
        // Addresses: empty unless the build or the user sets one.
        {QStringLiteral("updateFeedURL"), QStringLiteral(VELMARA_UPDATE_FEED_URL)},
        {QStringLiteral("automaticUpdateChecks"), true},
        {QStringLiteral("pingEndpoint"), QStringLiteral(VELMARA_PING_ENDPOINT)},
        {QStringLiteral("pingKey"), QStringLiteral(VELMARA_PING_KEY)},
    };
}

Settings::~Settings()
{
    delete m_file;
    if (sharedSettings() == this)
        sharedSettings() = nullptr;
}

Settings &Settings::shared()
{
    if (!sharedSettings())
        sharedSettings() = new Settings();
    return *sharedSettings();
}

void Settings::setShared(Settings *settings)
{
    sharedSettings() = settings;
}

namespace {

// Switches that stand alone: the word after them is not their value.
bool takesNoValue(const QString &key)
{
    static const QStringList flags{QStringLiteral("-dumpMenu"), QStringLiteral("-reverse"), QStringLiteral("-sync"),
                                   QStringLiteral("-nograb"), QStringLiteral("-dograb")};
    return flags.contains(key);
}

bool isSwitch(const QString &word)
{
    return word.size() > 1 && word.startsWith(u'-') && !word.startsWith(QStringLiteral("--"));
}

// Calls `pair` for each "-key value" and `folder` for each word that is
// neither, with its index.
template<typename Pair, typename Folder>
void walkLaunchArguments(const QStringList &arguments, Pair pair, Folder folder)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &word = arguments.at(i);
        if (isSwitch(word)) {
            if (!takesNoValue(word) && i + 1 < arguments.size()) {
                pair(word.mid(1), arguments.at(i + 1));
                ++i;
            }
        } else if (!word.startsWith(u'-') && !word.isEmpty()) {
            folder(i);
        }
    }
}

} // namespace

QHash<QString, QString> Settings::parseLaunchArguments(const QStringList &arguments)
{
    QHash<QString, QString> pairs;
    walkLaunchArguments(arguments, [&](const QString &key, const QString &value) { pairs.insert(key, value); },
                        [](qsizetype) {});
    return pairs;
}

QStringList Settings::launchFolders(const QStringList &arguments)
{
    QStringList folders;
    walkLaunchArguments(arguments, [](const QString &, const QString &) {},
                        [&](qsizetype i) { folders.append(arguments.at(i)); });
    return folders;
}

QStringList Settings::withAbsoluteFolders(const QStringList &arguments)
{
    QStringList out = arguments;
    walkLaunchArguments(arguments, [](const QString &, const QString &) {}, [&](qsizetype i) {
        out[i] = absoluteCleanPath(arguments.at(i));
    });
    // "-openRepo ." names a folder too, relative to where it was typed.
    for (qsizetype i = 1; i + 1 < out.size(); ++i) {
        if (out.at(i) == QStringLiteral("-openRepo") && !out.at(i + 1).isEmpty())
            out[i + 1] = absoluteCleanPath(out.at(i + 1));
    }
    return out;
}

void Settings::setLaunchArguments(const QStringList &arguments)
{
    m_overrides.insert(parseLaunchArguments(arguments));
}

bool Settings::contains(const QString &key) const
{
    return m_overrides.contains(key) || m_file->contains(key);
}

QVariant Settings::value(const QString &key) const
{
    if (auto it = m_overrides.constFind(key); it != m_overrides.constEnd())
        return *it;
    if (m_file->contains(key))
        return m_file->value(key);
    return m_defaults.value(key);
}

std::optional<QVariant> Settings::stored(const QString &key) const
{
    if (auto it = m_overrides.constFind(key); it != m_overrides.constEnd())
        return QVariant(*it);
    if (m_file->contains(key))
        return m_file->value(key);
    return std::nullopt;
}

// A value of the wrong kind under a key (a list where a flag belongs, a word
// where a number does) reads as the key's default and stays in the file as
// it is until the user changes that key.
std::optional<bool> Settings::parseBool(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList)
        return std::nullopt;
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("off"))
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? std::optional<bool>(number != 0) : std::nullopt;
}

std::optional<double> Settings::parseNumber(const QVariant &v)
{
    if (v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList || v.typeId() == QMetaType::Bool)
        return std::nullopt;
    bool ok = false;
    const double number = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

bool Settings::boolValue(const QString &key) const
{
    if (const auto v = stored(key)) {
        if (const auto parsed = parseBool(*v))
            return *parsed;
    }
    return m_defaults.value(key).toBool();
}

qint64 Settings::intValue(const QString &key) const
{
    if (const auto v = stored(key)) {
        bool ok = false;
        const qint64 whole = v->toString().trimmed().toLongLong(&ok);
        if (ok && v->typeId() != QMetaType::Bool)
            return whole;
        if (const auto number = parseNumber(*v))
            return qint64(std::clamp(*number, -9.0e18, 9.0e18));
    }
    return m_defaults.value(key).toLongLong();
}

double Settings::doubleValue(const QString &key) const
{
    if (const auto v = stored(key)) {
        if (const auto number = parseNumber(*v))
            return *number;
    }
    return m_defaults.value(key).toDouble();
}

QString Settings::stringValue(const QString &key) const
{
    if (const auto v = stored(key)) {
        if (v->typeId() != QMetaType::QStringList && v->typeId() != QMetaType::QVariantList && v->canConvert<QString>())
            return v->toString();
    }
    return m_defaults.value(key).toString();
}

std::optional<QStringList> Settings::stringList(const QString &key) const
{
    if (!contains(key))
        return std::nullopt;
    const QVariant v = value(key);
    // An empty list is stored by QSettings as an empty value.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList list;
        for (const QVariant &item : v.toList()) {
            if (item.typeId() != QMetaType::QString)
                return std::nullopt;
            list.append(item.toString());
        }
        return list;
    }
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && !m_overrides.contains(key))
        return QStringList();
    if (v.typeId() == QMetaType::QString && !m_overrides.contains(key))
        return QStringList{v.toString()}; // a one-element list reads back as its element
    return std::nullopt;
}

void Settings::setValue(const QString &key, const QVariant &value)
{
    // A change made now outranks what the command line said at launch, for
    // the rest of the run: "-keepAwake YES", then unticking it, stays off.
    m_overrides.remove(key);
    m_file->setValue(key, value);
    Q_EMIT valueChanged(key);
}

void Settings::remove(const QString &key)
{
    m_overrides.remove(key);
    m_file->remove(key);
    Q_EMIT valueChanged(key);
}

void Settings::sync()
{
    m_file->sync();
}

QString Settings::fileName() const
{
    return m_file->fileName();
}

} // namespace velmara
