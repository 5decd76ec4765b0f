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

#include <cstdio>
#include <vector>

namespace velmara {

namespace {

struct StatusText {
    Q_DECLARE_TR_FUNCTIONS(StatusCommand)
};

// Terminal columns: Hangul and other wide characters take two.
int displayWidth(const QString &text)
{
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
    return text + QString(std::max(0, width - displayWidth(text)), u' ');
}

QCoro::Task<StatusCommand::Row> readOne(QString path, bool fetchFirst)
{
    if (fetchFirst)
        co_await GitService::backgroundFetch(path);
    // g++ 12 mishandles co_await inside a braced initialiser: await first.
    RepoSnapshot snapshot = co_await GitService::snapshot(path);
    StatusCommand::Row row;
    row.path = path;
    row.name = QFileInfo(path).fileName();
    row.snapshot = std::move(snapshot);
    co_return row;
}

} // namespace

QString StatusCommand::usage()
{
    return StatusText::tr("사용법: velmara status [--json] [--fetch] [--attention] [경로...]\n"
                          "  --json       JSON 배열로 출력합니다\n"
                          "  --fetch      읽기 전에 \"git fetch --prune\"을 실행합니다\n"
                          "  --attention  남은 작업이 있는 저장소만 보여 주고, 하나라도 있으면 1로 끝납니다\n"
                          "경로가 없으면 등록된 저장소를 모두 읽습니다.\n");
}

QByteArray StatusCommand::toJson(const QList<Row> &rows)
{
    auto optionalText = [](const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); };
    QJsonArray array;
    for (const Row &row : rows) {
        const RepoSnapshot &s = row.snapshot;
        QJsonObject object;
        object.insert(QStringLiteral("path"), row.path);
        object.insert(QStringLiteral("name"), row.name);
        object.insert(QStringLiteral("branch"), s.branch);
        object.insert(QStringLiteral("ahead"), s.ahead);
        object.insert(QStringLiteral("behind"), s.behind);
        object.insert(QStringLiteral("changedCount"), s.changedCount);
        object.insert(QStringLiteral("lastCommitSubject"), s.lastCommitSubject);
        object.insert(QStringLiteral("lastCommitDate"),
                      s.lastCommitDate ? QJsonValue(double(s.lastCommitDate->toMSecsSinceEpoch()) / 1000.0)
                                       : QJsonValue());
        object.insert(QStringLiteral("hasUpstream"), s.hasUpstream);
        object.insert(QStringLiteral("remoteURL"), optionalText(s.remoteURL));
        object.insert(QStringLiteral("errorMessage"), optionalText(s.errorMessage));
        object.insert(QStringLiteral("isLoading"), s.isLoading);
        object.insert(QStringLiteral("state"), caseName(s.state()));
        // Work beyond the current branch's push and pull.
        object.insert(QStringLiteral("localOnlyCommits"), s.localOnlyCommits ? QJsonValue(*s.localOnlyCommits) : QJsonValue());
        object.insert(QStringLiteral("otherBranchCommits"), s.otherBranchCommits);
        object.insert(QStringLiteral("hasRemotes"), s.hasRemotes);
        object.insert(QStringLiteral("stashCount"), s.stashCount);
        object.insert(QStringLiteral("operation"), s.operation ? QJsonValue(caseName(*s.operation)) : QJsonValue());
        object.insert(QStringLiteral("detached"), s.detached);
        object.insert(QStringLiteral("detachedCommits"), s.detachedCommits);
        object.insert(QStringLiteral("upstreamGone"), s.upstreamGone);
        QJsonArray worktrees;
        for (const WorktreeInfo &w : s.worktrees) {
            QJsonObject tree;
            tree.insert(QStringLiteral("path"), w.path);
            tree.insert(QStringLiteral("branch"), w.branch);
            tree.insert(QStringLiteral("changedCount"), w.changedCount);
            tree.insert(QStringLiteral("operation"), w.operation ? QJsonValue(caseName(*w.operation)) : QJsonValue());
            tree.insert(QStringLiteral("prunable"), w.prunable);
            tree.insert(QStringLiteral("errorMessage"), optionalText(w.errorMessage));
            worktrees.append(tree);
        }
        object.insert(QStringLiteral("worktrees"), worktrees);
        object.insert(QStringLiteral("unfinished"), s.hasUnfinishedWork());
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QString StatusCommand::toTable(const QList<Row> &rows, const QDateTime &now)
{
    QList<QStringList> cells;
    for (const Row &row : rows) {
        const RepoSnapshot &s = row.snapshot;
        QString counts = QStringLiteral("\u2191%1 \u2193%2 \u270E%3").arg(s.ahead).arg(s.behind).arg(s.changedCount);
        QString age = s.lastCommitDate ? RelativeDate::text(*s.lastCommitDate, now, Localization::localeName())
                                       : QStringLiteral("-");
        if (s.errorMessage) {
            counts = terminalText(*s.errorMessage);
            age.clear();
        }
        QStringList facts;
        for (const WorkBadge &badge : workBadges(s))
            facts.append(badge.text);
        cells.append({terminalText(row.name), s.shownState(), s.branch.isEmpty() ? QStringLiteral("-") : terminalText(s.branch),
                      counts, age, facts.join(QStringLiteral(" \u00B7 "))});
    }
    QList<int> widths(6, 0);
    for (const QStringList &line : cells) {
        for (int i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], displayWidth(line.at(i)));
    }
    QString out;
    for (const QStringList &line : cells) {
        QString text;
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
    QStringList paths;
    bool onlyPaths = false;
    for (const QString &argument : std::as_const(arguments)) {
        if (!onlyPaths && argument == QStringLiteral("--json")) {
            json = true;
        } else if (!onlyPaths && argument == QStringLiteral("--fetch")) {
            fetchFirst = true;
        } else if (!onlyPaths && argument == QStringLiteral("--attention")) {
            attentionOnly = true;
        } else if (!onlyPaths && (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))) {
            print(stdout, usage());
            co_return 0;
        } else if (!onlyPaths && argument == QStringLiteral("--")) {
            onlyPaths = true;
        } else if (!onlyPaths && argument.startsWith(u'-')) {
            print(stderr, StatusText::tr("알 수 없는 옵션: %1").arg(argument) + u'\n' + usage());
            co_return 2;
        } else {
            paths.append(RepoStore::standardizedPath(argument));
        }
    }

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

    // Every read starts now; the runner's queue decides how many git
    // children actually run at once.
    std::vector<QCoro::Task<Row>> reads;
    reads.reserve(size_t(paths.size()));
    for (const QString &path : std::as_const(paths))
        reads.push_back(readOne(path, fetchFirst));
    QList<Row> rows;
    rows.reserve(paths.size());
    for (auto &read : reads) {
        Row row = co_await read;
        rows.append(std::move(row));
    }

    // The end-of-day check: only what still needs doing, and a code a
    // script or a prompt can test.
    if (attentionOnly)
        rows.removeIf([](const Row &row) { return !row.snapshot.hasUnfinishedWork(); });
    if (json)
        print(stdout, QString::fromUtf8(toJson(rows)));
    else
        print(stdout, toTable(rows, QDateTime::currentDateTimeUtc()));
    co_return attentionOnly && !rows.isEmpty() ? 1 : 0;
}

} // namespace velmara
