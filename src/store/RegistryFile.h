#pragma once

#include "model/RepoEntry.h"

#include <QList>
#include <QString>

namespace velmara {

// The store file: a JSON array of entries, nothing around it.
class RegistryFile
{
public:
    enum class Status { Missing, Loaded, Damaged };
    struct Contents {
        Status status = Status::Missing;
        QList<RepoEntry> entries;
    };

    // ~/.local/share/Velmara/repos.json (XDG_DATA_HOME respected).
    static QString defaultPath();

    // One element that does not decode makes the whole file damaged.
    static Contents read(const QString &path);
    static Contents decode(const QByteArray &bytes);
    static QByteArray encode(const QList<RepoEntry> &entries);

    // Writes a new file beside the old one and swaps it in; on any failure the
    // old file stays as it was. Creates the folder when it is missing.
    static bool write(const QString &path, const QList<RepoEntry> &entries);

    // Renames an unreadable file to "<name>.corrupt-<timestamp>" so no later
    // save can overwrite it; returns the new path, or empty when it failed.
    static QString setAside(const QString &path);
};

} // namespace velmara
