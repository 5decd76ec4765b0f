#pragma once

#include <QDateTime>
#include <QString>

namespace velmara {

// "3일 전" / "3 days ago": the largest whole unit between date and now, in
// ICU's short style for the given locale.
class RelativeDate
{
public:
    static QString text(const QDateTime &date, const QDateTime &now, const QString &localeName);
};

} // namespace velmara
