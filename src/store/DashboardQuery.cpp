/*
 * Narrows, orders and describes the dashboard's repositories for the current scope, search text
 * and sort mode. groupFiltered() cuts the list to a scope, searched(), groupAhead() and
 * unfinished() cut it further by name or by snapshot, and sorted() puts a list in order. Snapshots
 * are looked up by entry id, and an entry may have none yet: the filters that need one leave it
 * out, and the sorts place it last. Nothing is kept between calls, so each result depends on the
 * arguments and, for texts and name order, on the app's language.
 */
#include "DashboardQuery.h"

#include "platform/Localization.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace velmara::DashboardQuery {

namespace {
// Gives the free functions below a tr() whose context is "DashboardView"; the translations are
// looked up under that name.
struct DashboardText {
    Q_DECLARE_TR_FUNCTIONS(DashboardView)
};

// An invalid date stands both for a missing snapshot and for a snapshot without a commit date;
// newer() ranks the two alike.
QDateTime dateOf(const Snapshots &snapshots, const QUuid &id)
{
    const auto it = snapshots.constFind(id);
    return it != snapshots.constEnd() && it->lastCommitDate ? *it->lastCommitDate : QDateTime();
}

// Newer first; no date is the most distant past.
bool newer(const QDateTime &a, const QDateTime &b)
{
    // Also false when both dates are missing, so two undated entries count as equal. The sorts
    // need this: a comparison must not put each of two entries before the other.
    if (!a.isValid())
        return false;
    return !b.isValid() || a > b;
}
} // namespace

QString folderName(const QString &path)
{
    // A path ending in a slash would give an empty name; RegistryFile cleans such endings away
    // when it decodes the store.
    return QFileInfo(path).fileName();
}

std::optional<QString> currentGroup(const QString &scope)
{
    if (scope.isEmpty() || scope == ungroupedScope)
        return std::nullopt;
    return scope;
}

QList<RepoEntry> groupFiltered(const QList<RepoEntry> &entries, const QString &scope)
{
    if (scope.isEmpty())
        return entries;
    QList<RepoEntry> result;
    for (const RepoEntry &e : entries) {
        // An entry without a group compares unequal to any name, so it shows up only under the
        // ungrouped scope.
        if (scope == ungroupedScope ? !e.group : e.group == scope)
            result.append(e);
    }
    return result;
}

QList<RepoEntry> groupAhead(const QList<RepoEntry> &scoped, const Snapshots &snapshots)
{
    QList<RepoEntry> result;
    for (const RepoEntry &e : scoped) {
        const auto it = snapshots.constFind(e.id);
        if (it != snapshots.constEnd() && it->ahead > 0)
            result.append(e);
    }
    return result;
}

QList<RepoEntry> searched(const QList<RepoEntry> &scoped, const QString &search)
{
    if (search.isEmpty())
        return scoped;
    // Both sides are brought to composed form, so an "é" stored as "e" plus an accent matches one
    // typed as a single character.
    const QString needle = search.normalized(QString::NormalizationForm_C);
    QList<RepoEntry> result;
    for (const RepoEntry &e : scoped) {
        if (folderName(e.path).normalized(QString::NormalizationForm_C).contains(needle, Qt::CaseInsensitive))
            result.append(e);
    }
    return result;
}

SortMode effectiveSortMode(const QString &sortModeRaw)
{
    return sortModeFromRaw(sortModeRaw).value_or(SortMode::Manual);
}

QList<RepoEntry> unfinished(const QList<RepoEntry> &entries, const Snapshots &snapshots)
{
    QList<RepoEntry> result;
    for (const RepoEntry &entry : entries) {
        const auto it = snapshots.constFind(entry.id);
        if (it != snapshots.cend() && it->hasUnfinishedWork())
            result.append(entry);
    }
    return result;
}

// Lower numbers come first, from -1 to 4. The order of the tests matters: an operation outranks
// hidden work, and hidden work outranks what state() says.
int statusPriority(const std::optional<RepoSnapshot> &snapshot)
{
    if (!snapshot)
        return 4;
    // A half-done merge or rebase is the first thing to go back to.
    if (snapshot->operation && !snapshot->isLoading && !snapshot->errorMessage)
        return -1;
    // Work the counts do not show sorts with the work waiting: commits only
    // here with the pushes, the rest before the clean ones.
    if (snapshot->hidesWork())
        return snapshot->unpushedWithoutUpstream() > 0 ? 0 : 2;
    // A snapshot with an operation also gets here while it is loading or has an error, unless
    // hidesWork() caught it.
    switch (snapshot->state()) {
    case RepoState::NeedsPush:
    case RepoState::Diverged: return 0;
    case RepoState::HasChanges: return 1;
    case RepoState::NeedsPull: return 2;
    case RepoState::Error: return 3;
    default: return 4;
    }
}

QList<RepoEntry> sorted(const QList<RepoEntry> &entries, const QString &sortModeRaw, const Snapshots &snapshots)
{
    // Sorting a copy leaves the caller's list alone. Ties keep their incoming order, so the manual
    // order still shows among equals.
    QList<RepoEntry> result = entries;
    switch (effectiveSortMode(sortModeRaw)) {
    case SortMode::Manual:
        break;
    case SortMode::Name: {
        // As file managers sort: case-insensitive, digit runs compared as numbers.
        // The C locale's collator knows no numeric mode: use the app's.
        QCollator collator{QLocale(Localization::localeName())};
        // With this "repo2" comes before "repo10".
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(result.begin(), result.end(), [&](const RepoEntry &a, const RepoEntry &b) {
            return collator.compare(folderName(a.path), folderName(b.path)) < 0;
        });
        break;
    }
    case SortMode::RecentCommit:
        std::stable_sort(result.begin(), result.end(), [&](const RepoEntry &a, const RepoEntry &b) {
            return newer(dateOf(snapshots, a.id), dateOf(snapshots, b.id));
        });
        break;
    case SortMode::Status:
        std::stable_sort(result.begin(), result.end(), [&](const RepoEntry &a, const RepoEntry &b) {
            // value() alone would return a default snapshot for an unknown id; the contains() test
            // keeps "no snapshot" distinct, which gives priority 4.
            const int pa = statusPriority(snapshots.contains(a.id) ? std::optional(snapshots.value(a.id)) : std::nullopt);
            const int pb = statusPriority(snapshots.contains(b.id) ? std::optional(snapshots.value(b.id)) : std::nullopt);
            // Within one priority the latest commit comes first and undated entries last.
            if (pa != pb)
                return pa < pb;
            return newer(dateOf(snapshots, a.id), dateOf(snapshots, b.id));
        });
        break;
    }
    return result;
}

int avatarColorIndex(const QString &name)
{
    // Runs over whole code points, so a character outside the basic plane counts once. For "ab":
    // 97, then 97 * 31 + 98 = 3105, and 3105 % 8 gives 1. An empty name gives 0.
    quint32 h = 0;
    for (const char32_t v : name.toUcs4())
        h = (h * 31 + v) % 65536;
    return int(h % 8);
}

std::optional<QList<RepoEntry>> operationScope(const QList<RepoEntry> &entries, const QString &scope)
{
    // Nothing means all repositories, whereas a group without entries gives an empty list. Callers
    // must keep the two apart.
    if (scope.isEmpty())
        return std::nullopt;
    return groupFiltered(entries, scope);
}

QString validatedScope(const QString &scope, const QStringList &groups)
{
    if (scope.isEmpty() || scope == ungroupedScope || groups.contains(scope))
        return scope;
    return QString();
}

QString sortHelp(const QString &sortModeRaw)
{
    const SortMode mode = effectiveSortMode(sortModeRaw);
    if (mode == SortMode::Manual)
        return DashboardText::tr("수동 정렬 — 카드를 드래그해서 순서를 바꿀 수 있어요");
    return DashboardText::tr("정렬: %1").arg(label(mode));
}

QString autoFetchHelp(int minutes)
{
    // Zero and negative intervals both read as switched off.
    if (minutes >= 1)
        return DashboardText::tr("자동 Fetch: %n분마다", nullptr, minutes);
    return DashboardText::tr("자동 Fetch 꺼짐");
}

QString bulkPushTitle(qsizetype count)
{
    return DashboardText::tr("푸시 대기 중인 저장소 %n개를 모두 푸시할까요?", nullptr, int(count));
}

QString bulkPushMessage(const QList<RepoEntry> &ahead, const Snapshots &snapshots)
{
    QStringList items;
    // Gives for instance "api (↑3), web (↑1)", in the order of the list.
    for (const RepoEntry &e : ahead)
        items.append(QStringLiteral("%1 (\u2191%2)").arg(folderName(e.path)).arg(snapshots.value(e.id).ahead));
    return items.join(QStringLiteral(", "));
}

} // namespace velmara::DashboardQuery
