/*
 * Prints the state of Git repositories as an aligned table or a JSON array and turns the result
 * into an exit code. run() parses the options, takes the paths from the arguments or else from the
 * registry, and builds one Row per path. A Row comes either from the snapshot cache, with no git
 * run, or from readOne(), whose tasks overlap and are awaited in path order. The rows are then
 * filtered, handed to toJson() or toTable(), and checked once more for fetch failures, which
 * outrank the attention code.
 */
#include "StatusCommand.h"

#include "Console.h"

#include "git/GitService.h"
#include "model/WorkBadges.h"
#include "platform/Localization.h"
#include "platform/RelativeDate.h"
#include "store/RegistryFile.h"
#include "store/RepoStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/SnapshotJson.h"
#include "store/SnapshotCache.h"

#include <cstdio>
#include <vector>

namespace velmara {

namespace {

// Gives the free functions and static methods here a tr() under the "StatusCommand" context.
// Translations are looked up by that context, so renaming it would lose them.
struct StatusText {
    Q_DECLARE_TR_FUNCTIONS(StatusCommand)
};

// Terminal columns: Hangul and other wide characters take two.
int displayWidth(const QString &text)
{
    // Counts code points, not UTF-16 units, so an emoji stored as a surrogate pair is measured
    // once. "한a" gives 2 + 1 = 3.
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                          || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
                          || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x1F300 && c <= 0x1FAFF);
        width += wide ? 2 : 1;
    }
    return width;
}

QString padded(const QString &text, int width)
{
    // Text already wider than the column gets no spaces, since the max() keeps the count from
    // going negative. "한a" padded to 5 gains two.
    return text + QString(std::max(0, width - displayWidth(text)), u' ');
}

// The parameters are taken by value because the coroutine outlives the call that starts it:
// references to the caller's loop variables could dangle after the first suspension.
QCoro::Task<StatusCommand::Row> readOne(QString path, bool fetchFirst, std::optional<QDateTime> savedFetchedAt)
{
    GitCLI::Output fetched;
    if (fetchFirst)
        fetched = co_await GitService::backgroundFetch(path);
    // g++ 12 mishandles co_await inside a braced initialiser: await first.
    RepoSnapshot snapshot = co_await GitService::snapshot(path);
    // A fetch that failed leaves counts as of the last one: said, never passed off as fresh.
    if (fetchFirst)
        snapshot.fetchProblem = GitService::fetchProblemOf(fetched, snapshot.remoteURL.value_or(QString()));
    // A fetch that just worked is stamped with the current time. Otherwise the later of the
    // snapshot's own time and the saved one is kept, so a failed fetch doesn't move the time
    // forward to now.
    if (fetchFirst && !snapshot.fetchProblem)
        snapshot.lastFetchedAt = QDateTime::currentDateTimeUtc();
    else if (savedFetchedAt)
        // The window's own record of its last fetch that worked.
        snapshot.lastFetchedAt = RepoSnapshot::laterFetch(snapshot.lastFetchedAt, savedFetchedAt);
    StatusCommand::Row row;
    row.path = path;
    row.name = QFileInfo(path).fileName();
    row.snapshot = std::move(snapshot);
    co_return row;
}

} // namespace

QString StatusCommand::usage()
{
    return StatusText::tr("사용법: velmara status [--json] [--fetch] [--attention] [--cached] [경로...]\n"
                          "  --json       JSON 배열로 출력합니다\n"
                          "  --fetch      읽기 전에 \"git fetch --prune\"을 실행합니다. 실패한 저장소가 있으면 3으로 끝납니다\n"
                          "  --attention  남은 작업이 있는 저장소만 보여 주고, 하나라도 있으면 1로 끝납니다\n"
                          "  --cached     git을 실행하지 않고 창이 마지막으로 저장한 상태를 그 시각과 함께 보여 줍니다\n"
                          "경로가 없으면 등록된 저장소를 모두 읽습니다.\n");
}

QByteArray StatusCommand::toJson(const QList<Row> &rows)
{
    // Starts from the snapshot's own JSON and adds what only the row knows. "savedAt", in seconds
    // since the epoch, is present just for rows read from the cache, so a script can tell saved
    // state from a live read.
    QJsonArray array;
    for (const Row &row : rows) {
        QJsonObject object = SnapshotJson::toJson(row.snapshot);
        object.insert(QStringLiteral("path"), row.path);
        object.insert(QStringLiteral("name"), row.name);
        if (row.savedAt)
            object.insert(QStringLiteral("savedAt"), double(row.savedAt->toSecsSinceEpoch()));
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QString StatusCommand::toTable(const QList<Row> &rows, const QDateTime &now)
{
    // Works in two passes: first all cells are built, then the column widths are measured from
    // them. `now` comes from the caller, so the ages in one table are relative to the same moment.
    QList<QStringList> cells;
    for (const Row &row : rows) {
        const RepoSnapshot &s = row.snapshot;
        // Two commits ahead, none behind and three changed files give "↑2 ↓0 ✎3".
        QString counts = QStringLiteral("\u2191%1 \u2193%2 \u270E%3").arg(s.ahead).arg(s.behind).arg(s.changedCount);
        QString age = s.lastCommitDate ? RelativeDate::text(*s.lastCommitDate, now, Localization::localeName())
                                       : QStringLiteral("-");
        // A repository that could not be read has no meaningful counts, so the message takes their
        // column and the age is left blank.
        if (s.errorMessage) {
            counts = terminalText(*s.errorMessage);
            age.clear();
        }
        // The last column gathers the saved time, if there is one, and the work badges, joined by
        // a middle dot.
        QStringList facts;
        if (row.savedAt)
            facts.append(StatusText::tr("저장된 상태: %1").arg(RelativeDate::text(*row.savedAt, now, Localization::localeName())));
        for (const WorkBadge &badge : workBadges(s))
            facts.append(badge.text);
        cells.append({terminalText(row.name), s.shownState(), s.branch.isEmpty() ? QStringLiteral("-") : terminalText(s.shownBranch()),
                      counts, age, facts.join(QStringLiteral(" \u00B7 "))});
    }
    // Six must match the number of cells appended per line above; a seventh cell would index past
    // the end of this list.
    QList<int> widths(6, 0);
    for (const QStringList &line : cells) {
        for (int i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], displayWidth(line.at(i)));
    }
    QString out;
    for (const QStringList &line : cells) {
        QString text;
        // The last column is not padded, and the others get two spaces after their width.
        // trimmed() then drops the blanks left at the end when there are no facts.
        for (int i = 0; i < line.size(); ++i)
            text += i + 1 < line.size() ? padded(line.at(i), widths[i]) + QStringLiteral("  ") : line.at(i);
        out += text.trimmed() + u'\n';
    }
    return out;
}

QCoro::Task<int> StatusCommand::run(QStringList arguments)
{
    bool json = false;
    bool fetchFirst = false;
    bool attentionOnly = false;
    bool cached = false;
    QStringList paths;
    bool onlyPaths = false;
    // Options may stand before or after paths. Help and an unknown option end the command at once,
    // before anything is read.
    for (const QString &argument : std::as_const(arguments)) {
        if (!onlyPaths && argument == QStringLiteral("--json")) {
            json = true;
        } else if (!onlyPaths && argument == QStringLiteral("--fetch")) {
            fetchFirst = true;
        } else if (!onlyPaths && argument == QStringLiteral("--attention")) {
            attentionOnly = true;
        } else if (!onlyPaths && argument == QStringLiteral("--cached")) {
            cached = true;
        } else if (!onlyPaths && (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))) {
            print(stdout, usage());
            co_return 0;
        } else if (!onlyPaths && argument == QStringLiteral("--")) {
            // From here on each argument is a path, so a folder whose name begins with a dash can
            // still be given.
            onlyPaths = true;
        } else if (!onlyPaths && argument.startsWith(u'-')) {
            print(stderr, StatusText::tr("알 수 없는 옵션: %1").arg(argument) + u'\n' + usage());
            co_return 2;
        } else {
            paths.append(RepoStore::standardizedPath(argument));
        }
    }

    // Without paths the registry decides. A damaged file is reported and the entries that were
    // recovered are still used; an unreadable one ends the command with 1. An empty registry
    // yields an empty table or array.
    if (paths.isEmpty()) {
        const QString file = RegistryFile::defaultPath();
        const RegistryFile::Contents contents = RegistryFile::read(file);
        if (contents.status == RegistryFile::Status::Damaged)
            print(stderr, StatusText::tr("저장소 목록 파일을 읽을 수 없습니다: %1").arg(file) + u'\n');
        if (contents.status == RegistryFile::Status::Unreadable) {
            print(stderr, StatusText::tr("저장소 목록 파일을 읽을 수 없습니다: %1").arg(file + QStringLiteral(" (") + contents.error + u')')
                              + u'\n');
            co_return 1;
        }
        for (const QString &repair : contents.repairs)
            print(stderr, terminalText(repair) + u'\n');
        for (const RepoEntry &entry : contents.entries)
            paths.append(entry.path);
    }

    QList<Row> rows;
    rows.reserve(paths.size());
    if (cached) {
        // What the window saved, as of when it saved it: no git runs at all.
        const SnapshotCache::Snapshots saved = SnapshotCache::load(SnapshotCache::defaultPath());
        for (const QString &path : std::as_const(paths)) {
            Row row{path, QFileInfo(path).fileName(), {}, std::nullopt};
            if (const auto it = saved.constFind(path); it != saved.cend()) {
                row.snapshot = it->snapshot;
                row.savedAt = it->savedAt;
            } else {
                // A path the cache doesn't know still gets a row, with the reason in its error
                // message, rather than vanishing from the output.
                row.snapshot.errorMessage = StatusText::tr("저장된 상태가 없습니다 (창을 한 번 열면 저장됩니다)");
            }
            rows.append(std::move(row));
        }
    } else {
        // What the window saved names each commit's date and subject: no git run for those.
        const SnapshotCache::Snapshots saved = SnapshotCache::load(SnapshotCache::defaultPath());
        // This has to come before the loop below, because a QCoro task begins running when it is
        // created.
        SnapshotCache::rememberLastCommits(saved);
        // Every read starts now; the runner's queue decides how many git
        // children actually run at once.
        std::vector<QCoro::Task<Row>> reads;
        reads.reserve(size_t(paths.size()));
        for (const QString &path : std::as_const(paths)) {
            const auto it = saved.constFind(path);
            reads.push_back(readOne(path, fetchFirst, it != saved.cend() ? it->snapshot.lastFetchedAt : std::nullopt));
        }
        // Awaiting in the order of creation keeps the rows in the order of the paths, whichever
        // read finishes first.
        for (auto &read : reads) {
            Row row = co_await read;
            rows.append(std::move(row));
        }
    }

    // The end-of-day check: only what still needs doing, and a code a
    // script or a prompt can test.
    const bool fetchFailed = std::any_of(rows.cbegin(), rows.cend(), [](const Row &row) { return row.snapshot.fetchProblem.has_value(); });
    // A repository whose fetch failed stays even if it has no unfinished work, because its counts
    // may be out of date.
    if (attentionOnly)
        rows.removeIf([](const Row &row) { return !row.snapshot.hasUnfinishedWork() && !row.snapshot.fetchProblem; });
    if (json)
        print(stdout, QString::fromUtf8(toJson(rows)));
    else
        print(stdout, toTable(rows, QDateTime::currentDateTimeUtc()));
    if (fetchFailed && !json) {
        for (const Row &row : std::as_const(rows)) {
            if (row.snapshot.fetchProblem)
                print(stderr, StatusText::tr("%1: Fetch 실패: %2").arg(terminalText(row.name), terminalText(row.snapshot.fetchProblem->words)) + u'\n');
        }
    }
    // A failed fetch wins over the attention result: with --fetch --attention, one failure and two
    // rows left over, the code is 3, not 1.
    if (fetchFailed)
        co_return fetchFailedCode;
    co_return attentionOnly && !rows.isEmpty() ? 1 : 0;
}

} // namespace velmara
