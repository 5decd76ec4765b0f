/*
 * Works out which repositories the tray menu lists, in what order and with what text, from the
 * entries and snapshots passed in. It keeps no state, so the same input gives the same menu.
 */
#include "TrayContent.h"

#include "model/WorkBadges.h"
#include "store/DashboardQuery.h"

#include <algorithm>

namespace velmara::TrayContent {

QList<Item> attention(const QList<RepoEntry> &entries, const QHash<QUuid, RepoSnapshot> &snapshots)
{
    QList<Item> items;
    // Walks the entries and not the hash, whose order is arbitrary; the stable sort below then
    // keeps this order among equal ranks.
    for (const RepoEntry &entry : entries) {
        const auto it = snapshots.constFind(entry.id);
        if (it == snapshots.constEnd())
            continue;
        // A lower rank is more urgent, and noAttention is the first value that is left out.
        if (it->attentionRank() < RepoSnapshot::noAttention)
            items.append({entry, *it});
    }
    // A half-done operation first, then pushes and pulls, changes, other
    // branches, and last a forgotten stash; the store's order within each.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item &a, const Item &b) { return a.snapshot.attentionRank() < b.snapshot.attentionRank(); });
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
    // Neutral badges are skipped. With 2 ahead, 0 behind, 3 changed and no other badge the result
    // is "↑2 ✎3".
    for (const WorkBadge &badge : workBadges(s)) {
        if (badge.kind != WorkBadge::Kind::Neutral)
            parts.append(badge.text);
    }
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
