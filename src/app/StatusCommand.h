#pragma once

#include "model/RepoSnapshot.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace velmara {

// `velmara status [--json] [--fetch] [PATH...]`: the dashboard's snapshots
// in a terminal.
class StatusCommand
{
public:
    // Arguments after "status"; returns the process exit code.
    static QCoro::Task<int> run(QStringList arguments);
    // The exit code when a fetch asked for by --fetch failed somewhere.
    static constexpr int fetchFailedCode = 3;

    struct Row {
        QString path;
        QString name;
        RepoSnapshot snapshot;
        // Read from the saved state (--cached), as of this time.
        std::optional<QDateTime> savedAt;
    };
    static QByteArray toJson(const QList<Row> &rows);
    static QString toTable(const QList<Row> &rows, const QDateTime &now);
    static QString usage();
};

} // namespace velmara
