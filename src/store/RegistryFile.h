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
};

} // namespace velmara
