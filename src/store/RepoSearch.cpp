/*
 * Ranks registered repositories against a typed query. Both texts are normalized and case-folded,
 * then `score` tries the folder name from the strictest match to the loosest and the full path
 * last. Each kind of match has its own band of points, so a looser kind cannot outrank a stricter
 * one. `rank` scores and sorts the entries, and `best` accepts its top result only when no other
 * entry shares that score.
 */
#include "RepoSearch.h"

#include "DashboardQuery.h"

namespace velmara::RepoSearch {

namespace {

QString folded(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// Letters of `query` in order within `text`: higher when they sit together
// and early. Nothing when they are not all there.
std::optional<int> inOrder(const QString &query, const QString &text)
{
    // `at` is where the next letter may start, so one letter of `text` is never used twice. The
    // offset of the first letter counts twice, in `gaps` and in `first`: "nd" in "xnyd" gives 100
    // - 2 - 1 = 97.
    qsizetype at = 0;
    int gaps = 0;
    qsizetype first = -1;
    for (const QChar c : query) {
        const qsizetype found = text.indexOf(c, at);
        if (found < 0)
            return std::nullopt;
        if (first < 0)
            first = found;
        gaps += int(found - at);
        at = found + 1;
    }
    return std::max(1, 100 - gaps - int(first));
}

} // namespace

std::optional<int> score(const QString &query, const QString &path)
{
    const QString q = folded(query.trimmed());
    if (q.isEmpty())
        return 0;
    const QString name = folded(DashboardQuery::folderName(path));
    if (name == q)
        return 1000;
    // The more of the name is typed, the higher: "vel" for "velmara" gives 800 + 300 / 7 = 842.
    if (name.startsWith(q))
        return 800 + std::min(100, int(100 * q.size() / std::max<qsizetype>(1, name.size())));
    if (const qsizetype at = name.indexOf(q); at >= 0)
        return 600 - std::min<int>(99, int(at));
    if (const auto letters = inOrder(q, name))
        return 400 + *letters;
    // In the path only as written: letters scattered over a whole path
    // ("/home/fred/n…/docs" for "fnd") match nearly anything, and would
    // send `velmara path` to a folder nobody meant.
    const QString fullPath = folded(path);
    if (const qsizetype at = fullPath.indexOf(q); at >= 0)
        return 200 - std::min<int>(99, int(at) / 4);
    return std::nullopt;
}

QList<Match> rank(const QList<RepoEntry> &entries, const QString &query, const QStringList &recent)
{
    QList<Match> matches;
    matches.reserve(entries.size());
    for (const RepoEntry &entry : entries) {
        if (const auto s = score(query, entry.path))
            matches.append({entry, *s});
    }
    auto recency = [&](const RepoEntry &e) {
        const qsizetype i = recent.indexOf(e.path);
        // Paths missing from `recent` share one rank behind all listed ones, and the stable sort
        // keeps their order.
        return i < 0 ? recent.size() : i;
    };
    std::stable_sort(matches.begin(), matches.end(), [&](const Match &a, const Match &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return recency(a.entry) < recency(b.entry);
    });
    return matches;
}

std::optional<RepoEntry> best(const QList<RepoEntry> &entries, const QString &query, QList<RepoEntry> *candidates)
{
    const QList<Match> matches = rank(entries, query);
    // An empty query scores 0 everywhere, so without this check a store with one entry would
    // return it.
    if (matches.isEmpty() || query.trimmed().isEmpty())
        return std::nullopt;
    QList<RepoEntry> tied;
    for (const Match &m : matches) {
        if (m.score == matches.first().score)
            tied.append(m.entry);
    }
    if (tied.size() == 1)
        return tied.first();
    if (candidates)
        *candidates = tied;
    return std::nullopt;
}

} // namespace velmara::RepoSearch
