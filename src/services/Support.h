#pragma once

#include <QString>
#include <QUrl>

namespace velmara {

class Settings;

// Settings carried over from the earlier build, and the support mail.
namespace Support {

// The twelve keys the earlier build's users keep, in the order they are copied.
QStringList migratedKeys();
// Where the earlier build kept its settings: its own organisation and
// application names in the same settings folder.
QString earlierSettingsFile();

// Once per installation: keys set in the earlier file and not here are
// copied as they are stored. The flag is written first, so a failure
// half-way never makes it run again.
void migrateDefaultsIfNeeded(Settings &settings, const QString &earlierFile = earlierSettingsFile());

// The support address; empty when none was configured (the contact item is then disabled).
QString address();
// "mailto:" with the subject and body, percent-encoded; empty without an address.
QUrl contactUrl(const QString &address, const QString &version, const QString &build, const QString &system);
// The contact mail for this build and system, handed to the desktop's mail program.
QUrl contactUrl();
// The system as a support mail names it ("Debian GNU/Linux 12 (bookworm), kernel 6.1.0").
QString systemDescription();

} // namespace Support

} // namespace velmara
