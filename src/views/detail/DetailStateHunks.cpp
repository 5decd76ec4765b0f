#include "DetailState.h"

#include "git/DiffCondense.h"
#include "store/RepoStore.h"

#include <QCoreApplication>

// Parts of a file's change staged, unstaged or discarded from the shown
// diff. The patch is cut from git's own diff of the file read at the click,
// never from the text on screen, and only when that diff still reads as
// shown: a file changed since would take the patch to other text.

namespace velmara {

using namespace HunkRules;

QList<Section> DetailState::hunkSections(const QString &text) const
{
    if (!m_selection || m_diffLoading)
        return {};
    const auto *working = std::get_if<DiffSelection::Working>(&m_selection->value());
    if (!working)
        return {};
    // Only the lines shown as git wrote them: a long diff is shown condensed past them.
    return sections(working->change, text, diffVerbatimLines(text, int(GitService::diffLineLimit)));
}

QCoro::Task<GitCLI::Output> DetailState::applyHunks(Action action, Target target, QString shownText)
{
    // The target's lines are lines of the text the user chose them in; the
    // file's diff as read now must still be that text.
    const QList<Section> all = hunkSections(shownText);
    if (m_hunkApplying || m_operating || !target.valid() || target.section >= all.size())
        co_return GitCLI::Output{};
    const Section section = all.at(target.section);
    if (!allows(section, action) || section.hunks.isEmpty())
        co_return GitCLI::Output{};
    const WorkingChange change = std::get<DiffSelection::Working>(m_selection->value()).change;
    const QStringList shown = splitLines(shownText);
    const QString folder = m_entry.path;
    QPointer<DetailState> self(this);
    m_hunkApplying = true;

    const bool staged = section.side == Side::Staged;
    const GitCLI::Output fresh = co_await GitService::sideDiff(change, staged, folder, {}, true);
    if (!self)
        co_return GitCLI::Output{};
    if (fresh.code != 0) {
        m_hunkApplying = false;
        setError(GitFailure::explain(fresh, GitFailure::Command::Stage));
        co_return fresh;
    }
    const QStringList freshLines = splitLines(fresh.stdout);
    const QList<QByteArray> freshBytes = splitLines(fresh.stdoutBytes);
    // Every shown line of the section, its header with both objects' names
    // first: any change to the file since shows as a difference here.
    const int shownEnd = std::min(section.last, int(shown.size()) - 1);
    // git's output starts at the section's header.
    auto readsAsShown = [&](const QStringList &lines) {
        if (lines.size() <= shownEnd - section.first)
            return false;
        for (int i = section.first; i <= shownEnd; ++i) {
            if (lines.at(i - section.first) != shown.at(i))
                return false;
        }
        return true;
    };
    const bool same = freshLines.size() == freshBytes.size() && readsAsShown(freshLines);
    if (!same) {
        // Either the file changed, or what is shown went through a
        // converter the repository names (textconv): read as shown to tell.
        const GitCLI::Output asShown = co_await GitService::sideDiff(change, staged, folder);
        if (!self)
            co_return GitCLI::Output{};
        const bool converted = readsAsShown(splitLines(asShown.stdout));
        if (!converted)
            co_await reloadAfterHunks();
        if (!self)
            co_return GitCLI::Output{};
        m_hunkApplying = false;
        setNote(converted ? QCoreApplication::translate("DetailState", "이 파일은 변환 프로그램(textconv)을 거쳐 보이므로 헝크나 줄로 나눌 수 없습니다. 파일 전체로 스테이징하세요")
                          : QCoreApplication::translate("DetailState",
                                                        "파일이 표시된 뒤에 바뀌어 적용하지 않았습니다. 다시 읽은 diff를 확인한 뒤 다시 선택하세요"));
        co_return GitCLI::Output{};
    }

    // The section's lines counted from git's output, which starts at its header.
    Section fromFresh = section;
    for (Hunk &hunk : fromFresh.hunks) {
        hunk.header -= section.first;
        hunk.last -= section.first;
    }
    fromFresh.last -= section.first;
    fromFresh.first = 0;
    const Target within{0, target.from - section.first, target.to - section.first};
    const QByteArray patchText = HunkPatch::cut(freshBytes, fromFresh.first, fromFresh.last, fromFresh.hunks, within.from, within.to,
                                                action != Action::Stage);
    if (patchText.isEmpty()) {
        m_hunkApplying = false;
        co_return GitCLI::Output{};
    }
    const GitService::ApplyTo to = action == Action::Stage     ? GitService::ApplyTo::Index
                                   : action == Action::Unstage ? GitService::ApplyTo::IndexReverse
                                                               : GitService::ApplyTo::WorkingTree;
    const GitCLI::Output out = co_await GitService::applyPatch(patchText, to, folder);
    if (!self)
        co_return out;
    if (out.code != 0)
        setError(GitFailure::explain(out, GitFailure::Command::Stage));
    else
        setNote(QString());
    co_await reloadAfterHunks();
    if (self)
        m_hunkApplying = false;
    co_return out;
}

QCoro::Task<> DetailState::reloadAfterHunks()
{
    QPointer<DetailState> self(this);
    const QString folder = m_entry.path;
    QList<WorkingChange> changes = co_await GitService::workingChanges(folder);
    if (!self)
        co_return;
    const auto *working = m_selection ? std::get_if<DiffSelection::Working>(&m_selection->value()) : nullptr;
    const auto same = working ? std::find_if(changes.cbegin(), changes.cend(),
                                             [&](const WorkingChange &c) { return c.path == working->change.path; })
                              : changes.cend();
    if (same == changes.cend()) {
        m_workingChanges = std::move(changes);
        Q_EMIT workingChangesChanged();
        syncSelectionAfterReload();
        m_store.refresh(m_entry, false);
        co_return;
    }
    // The file's new diff read before anything is shown: list and diff
    // change together, with no spinner between, and the view keeps its place.
    const WorkingChange change = *same;
    const quint64 generation = ++m_diffGeneration;
    const DiffText text = co_await GitService::workingDiff(change, folder);
    if (!self)
        co_return;
    m_workingChanges = std::move(changes);
    Q_EMIT workingChangesChanged();
    m_store.refresh(m_entry, false);
    if (generation != m_diffGeneration) {
        syncSelectionAfterReload();
        co_return;
    }
    const DiffSelection now = DiffSelection::working(change);
    m_diff = text;
    m_diffLoading = false;
    if (m_selection != now) {
        m_selection = now;
        Q_EMIT selectionChanged();
    } else {
        Q_EMIT diffChanged();
    }
}

} // namespace velmara
