#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <optional>

class QSettings;

namespace velmara {

// The user's settings: launch overrides ("-key value" on the command line,
// this run only) over the stored INI file over registered defaults.
class Settings : public QObject
{
    Q_OBJECT
public:
    // `file` empty: ~/.config/Velmara/Velmara.ini (XDG_CONFIG_HOME respected).
    explicit Settings(const QString &file = QString(), QObject *parent = nullptr);
    ~Settings() override;

    // The process-wide instance the application and the terminal commands use.
    static Settings &shared();
    static void setShared(Settings *settings);

    // "-key value" pairs from the raw arguments, before Qt strips any.
    void setLaunchArguments(const QStringList &arguments);
    static QHash<QString, QString> parseLaunchArguments(const QStringList &arguments);
    // Folders among the raw arguments (`velmara DIR...`, a desktop entry's
    // %F): the words that are neither a switch nor a switch's value.
    static QStringList launchFolders(const QStringList &arguments);
    // The same arguments with those folders made absolute, so a running
    // window that receives them from another working folder reads them right.
    static QStringList withAbsoluteFolders(const QStringList &arguments);
    // The INI text without the lines whose value Qt would decode with its
    // stream reader ("@Variant(...)", however escaped or quoted): that
    // reader trusts the sizes inside, so a damaged or hand-made file could
    // ask for gigabytes at every start. Velmara never writes such a value,
    // so only keys that were never ours, or were damaged, read as defaults.
    static QByteArray withoutEncodedValues(const QByteArray &ini, bool *dropped = nullptr);
    // How a stored or typed text reads as a boolean ("true", "YES", "1").
    static bool toBool(const QVariant &value);

    // Present in the overrides or the file; registered defaults do not count.
    bool contains(const QString &key) const;
    QVariant value(const QString &key) const;
    bool boolValue(const QString &key) const;
    qint64 intValue(const QString &key) const;
    double doubleValue(const QString &key) const;
    QString stringValue(const QString &key) const;
    // A string array, or nothing when the stored value is not one.
    std::optional<QStringList> stringList(const QString &key) const;

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    QString fileName() const;
    // Writes pending changes to the file now (at quit: nothing is lost).
    void sync();

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    // The overriding or stored value, before any default.
    std::optional<QVariant> stored(const QString &key) const;
    static std::optional<bool> parseBool(const QVariant &value);
    static std::optional<double> parseNumber(const QVariant &value);

    QSettings *m_file;
    QHash<QString, QString> m_overrides;
    QHash<QString, QVariant> m_defaults;
};

} // namespace velmara
