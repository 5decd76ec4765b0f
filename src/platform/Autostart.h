#pragma once

#include <QString>
#include <QStringList>

namespace velmara {

// Starting at login, as an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<id>.desktop). The state is read back from
// the entry that takes effect, so a change made elsewhere shows.
class Autostart
{
public:
    static QString desktopId();
    // The user's entry (which overrides one of the same name in the system folders).
    static QString userEntryPath();

    static bool isEnabled();
    // Writes or removes the entry; false when the folder or file could not be written.
    static bool setEnabled(bool enabled, const QString &executable, const QStringList &arguments = {});

    // One argument as the desktop-entry Exec key requires: quoted when it
    // holds a reserved character, "%" doubled, and escaped for a string value.
    static QString quotedArgument(const QString &argument);
    static QString execLine(const QString &executable, const QStringList &arguments);
};

} // namespace velmara
