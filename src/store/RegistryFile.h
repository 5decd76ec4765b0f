#pragma once

#include "model/RepoEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace velmara {

// The store file: a JSON array of entries, nothing around it.
class RegistryFile
{
public:
    enum class Status {
        Missing,    // no file yet: an empty registry
        Loaded,     // read whole and understood (perhaps with repairs)
        Damaged,    // read whole, but not a list of entries
        Unreadable, // could not be read (permissions, I/O, too large): left alone
    };
    struct Contents {
        Status status = Status::Missing;
        QList<RepoEntry> entries;
        // Why the file could not be read (Unreadable only).
        QString error;
        // What was wrong with single entries and what was done about it.
        QStringList repairs;
    };

    // ~/.local/share/Velmara/repos.json (XDG_DATA_HOME respected).
    static QString defaultPath();

    static Contents read(const QString &path);
    // One element that does not decode makes the whole file damaged;
    // entries that decode but make no sense are repaired or dropped.
    static Contents decode(const QByteArray &bytes);
    static QByteArray encode(const QList<RepoEntry> &entries);

    // Writes a new file beside the old one, checks every write, syncs it
    // and only then renames it over the old one: on any failure the old
    // file stays whole. Returns the reason of a failure, empty on success.
    static QString write(const QString &path, const QList<RepoEntry> &entries);

    // Renames an unreadable file to "<name>.corrupt-<timestamp>" so no later
    // save can overwrite it; returns the new path, or empty when it failed.
    static QString setAside(const QString &path);

    // A file larger than this is not read: no registry is that big.
    static constexpr qint64 maxFileSize = 16 * 1024 * 1024;
    static constexpr qsizetype maxPathLength = 4096;
    static constexpr qsizetype maxGroupLength = 200;
};

} // namespace velmara
