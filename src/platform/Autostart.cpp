/*
 * Switches starting at login on and off by writing or removing a desktop entry, and reads the
 * state back from disk. Nothing is cached: isEnabled and setEnabled look at the files on each
 * call. The user's entry decides when it exists, and a system entry counts only without it. Both
 * methods judge an entry with entryEnabled, so a system entry is hidden by the same test that
 * reports it as on. Each part of the Exec line passes through quotedArgument before write replaces
 * the file in one step.
 */
#include "Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

namespace velmara {

namespace {

// The keys of the [Desktop Entry] group; other groups are skipped.
QHash<QString, QString> entryKeys(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    // An unreadable file gives the same empty map as a file without the group, and entryEnabled
    // takes both as off.
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    bool inEntry = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        // Only the first "=" splits the line: "Exec=app --x=1" gives the key "Exec" and the value
        // "app --x=1". A line that starts with "=" has no key and is dropped, and a repeated key
        // keeps its last value.
        const qsizetype eq = line.indexOf(u'=');
        if (inEntry && eq > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return keys;
}

bool entryEnabled(const QString &path)
{
    const QHash<QString, QString> keys = entryKeys(path);
    if (keys.isEmpty())
        return false;
    if (keys.value(QStringLiteral("Hidden")).compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return false;
    // A missing key counts as on; only "false", in upper or lower case, turns the entry off.
    return keys.value(QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true"))
               .compare(QStringLiteral("false"), Qt::CaseInsensitive) != 0;
}

// The first system entry of this name, if any (XDG_CONFIG_DIRS).
QString systemEntry()
{
    // The first location is the user's own writable folder, which userEntryPath covers, so the
    // search begins at the second.
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation).mid(1);
    for (const QString &dir : dirs) {
        const QString path = dir + QStringLiteral("/autostart/") + Autostart::desktopId() + QStringLiteral(".desktop");
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

bool write(const QString &path, const QByteArray &contents)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // The contents go to a temporary file that commit renames over the old one, so each early
    // return leaves the present entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Flushed and checked before the rename: a full disk must not leave an empty entry behind.
    if (file.write(contents) != contents.size() || !file.flush())
        return false;
    return file.commit();
}

} // namespace

QString Autostart::desktopId()
{
    return QStringLiteral("app.velmara.Velmara");
}

QString Autostart::userEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
           + desktopId() + QStringLiteral(".desktop");
}

bool Autostart::isEnabled()
{
    const QString user = userEntryPath();
    // A user entry decides even when it says off; the system folders are then not looked at.
    if (QFileInfo::exists(user))
        return entryEnabled(user);
    const QString system = systemEntry();
    return !system.isEmpty() && entryEnabled(system);
}

QString Autostart::quotedArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString arg = argument;
    arg.replace(u'%', QStringLiteral("%%"));
    // An empty argument is quoted as well, or it would vanish between the spaces of the Exec line.
    const bool quote = arg.isEmpty() || std::any_of(arg.cbegin(), arg.cend(), [](QChar c) { return reserved.contains(c); });
    if (quote) {
        QString inner;
        for (QChar c : std::as_const(arg)) {
            // Inside the quotes these four need a backslash: a$b becomes "a\$b" here, and "a\\$b"
            // once the backslashes are doubled below.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                inner += u'\\';
            inner += c;
        }
        arg = u'"' + inner + u'"';
    }
    // Exec is a string value: its backslashes are escaped once more, and a
    // line break cannot stand in a key file.
    arg.replace(u'\\', QStringLiteral("\\\\"));
    // Must follow the doubling of backslashes, which would otherwise turn the new \n into an
    // escaped backslash and a plain n.
    arg.replace(u'\n', QStringLiteral("\\n"));
    arg.replace(u'\t', QStringLiteral("\\t"));
    return arg;
}

QString Autostart::execLine(const QString &executable, const QStringList &arguments)
{
    QStringList parts{quotedArgument(executable)};
    for (const QString &a : arguments)
        parts.append(quotedArgument(a));
    return parts.join(u' ');
}

bool Autostart::setEnabled(bool enabled, const QString &executable, const QStringList &arguments)
{
    const QString path = userEntryPath();
    if (!enabled) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return false;
        // A system entry of the same name still starts it: hide it for this user.
        if (!systemEntry().isEmpty() && entryEnabled(systemEntry()))
            return write(path, "[Desktop Entry]\nType=Application\nName=Velmara\nHidden=true\n");
        return true;
    }
    QByteArray contents = "[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Velmara\n"
                          "Comment=Local git repositories with work waiting to be pushed\n"
                          "Icon=";
    contents += desktopId().toUtf8();
    contents += "\nExec=";
    contents += execLine(executable, arguments).toUtf8();
    contents += "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    return write(path, contents);
}

} // namespace velmara
