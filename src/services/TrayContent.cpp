#include "TrayContent.h"

#include "store/DashboardQuery.h"

#include <algorithm>

namespace velmara::TrayContent {

namespace {
int rank(const RepoSnapshot &s)
{
    if (s.ahead > 0)
        return 0;
    return s.behind > 0 ? 1 : 2;
}
} // namespace

QList<Item> attention(const QList<RepoEntry> &entries, const QHash<QUuid, RepoSnapshot> &snapshots)
{
    QList<Item> items;
    for (const RepoEntry &entry : entries) {
        const auto it = snapshots.constFind(entry.id);
        if (it == snapshots.constEnd())
            continue;
        if (it->ahead > 0 || it->behind > 0 || it->changedCount >= 1)
            items.append({entry, *it});
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return rank(a.snapshot) < rank(b.snapshot); });
    return items;
}

QString summary(const RepoSnapshot &s)
{
    QStringList parts;
    if (s.ahead >= 1)
        parts.append(QStringLiteral("\u2191") + QString::number(s.ahead));
    if (s.behind >= 1)
        parts.append(QStringLiteral("\u2193") + QString::number(s.behind));
    if (s.changedCount >= 1)
        parts.append(QStringLiteral("\u270E") + QString::number(s.changedCount));
    return parts.join(u' ');
}

QString label(qsizetype aheadCount)
{
    return aheadCount > 0 ? QStringLiteral("\U0001F687") + QString::number(aheadCount) : QString();
}

QString itemText(const Item &item)
{
    return DashboardQuery::folderName(item.entry.path) + QStringLiteral("  ") + summary(item.snapshot);
}

} // namespace velmara::TrayContent
