/*
 * Turns a list of branches into one flat run of heading and branch rows. setBranches sorts
 * positions in m_all into sections, and rebuild flattens those sections into m_rows, keeping what
 * the filter matches; setFilter repeats only the second step. Sections and rows hold positions,
 * not branches, so both must be remade whenever m_all is replaced. data, flags and the row walk
 * all read the flattened rows.
 */
#include "BranchListModel.h"

#include "git/ChangeParsing.h"

#include <QRegularExpression>
#include <QSet>

namespace velmara {

BranchListModel::BranchListModel(QObject *parent) : QAbstractListModel(parent) {}

void BranchListModel::setFilter(const QString &filter)
{
    // Outer spaces don't count, so typing one after a name causes no model reset.
    const QString trimmed = filter.trimmed();
    if (trimmed == m_filter)
        return;
    m_filter = trimmed;
    rebuild();
}

void BranchListModel::setBranches(const QList<BranchInfo> &branches, const QStringList &recent)
{
    m_all = branches;
    // The sections are worked out once; a keystroke only filters them.
    m_sections.clear();
    // Maps a local branch's name to its position in m_all. It both resolves the recent names and
    // tells which remote branches have a local counterpart, so it must be complete before either
    // step.
    QHash<QString, int> local;
    int current = -1;
    for (int i = 0; i < m_all.size(); ++i) {
        if (!m_all.at(i).isRemote) {
            local.insert(m_all.at(i).name, i);
            if (m_all.at(i).isCurrent)
                current = i;
        }
    }
    if (current >= 0)
        m_sections.append({tr("현재 브랜치"), {current}});
    QList<int> lately;
    for (const QString &name : recent) {
        // A recent name with no local branch gives -1 and is dropped. The current branch is
        // skipped because it has its own section, and neither uses up one of the eight places.
        const int i = local.value(name, -1);
        if (i >= 0 && i != current && lately.size() < 8)
            lately.append(i);
    }
    m_sections.append({tr("최근 사용"), lately});
    QList<int> locals;
    QList<int> remoteOnly;
    for (int i = 0; i < m_all.size(); ++i) {
        const BranchInfo &b = m_all.at(i);
        // A recent branch is listed here again, and matchCount counts both rows. For a remote
        // branch the part up to the first slash is cut before the lookup: "origin/feature/login"
        // is compared as "feature/login". A name without a slash is compared whole, since indexOf
        // gives -1 and the cut starts at 0.
        if (!b.isRemote) {
            if (i != current)
                locals.append(i);
        } else if (!local.contains(b.name.mid(b.name.indexOf(u'/') + 1))) {
            // A remote branch with a local one of its name is that branch: listed once.
            remoteOnly.append(i);
        }
    }
    m_sections.append({tr("로컬 브랜치"), locals});
    m_sections.append({tr("원격에만 있는 브랜치"), remoteOnly});
    rebuild();
}

void BranchListModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    m_matches = 0;
    for (const Section &section : std::as_const(m_sections)) {
        const qsizetype heading = m_rows.size();
        for (int i : section.members) {
            if (m_filter.isEmpty() || m_all.at(i).name.contains(m_filter, Qt::CaseInsensitive)) {
                // The heading is added with the section's first match, so a section without
                // matches leaves no heading. If three rows exist already, the heading becomes row
                // 3 and the branch row 4; the size is then 5 and the test fails for the rest of
                // the section.
                if (m_rows.size() == heading)
                    m_rows.append({Kind::Heading, -1, section.heading});
                m_rows.append({Kind::Branch, i, {}});
                ++m_matches;
            }
        }
    }
    endResetModel();
}

int BranchListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

bool BranchListModel::isBranch(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).kind == Kind::Branch;
}

const BranchInfo &BranchListModel::branchAt(int row) const
{
    // Call only for rows where isBranch is true: a heading holds -1 here. The reference points
    // into m_all and must not be kept across setBranches.
    return m_all.at(m_rows.at(row).branch);
}

QString BranchListModel::trackText(const QString &track)
{
    const ChangeParsing::Track counts = ChangeParsing::parseTrack(track);
    // A deleted upstream is reported alone, before any counts. Otherwise a zero side is left out,
    // so 0 ahead and 3 behind gives just "↓3".
    if (counts.gone)
        return tr("업스트림 삭제됨");
    QStringList parts;
    if (counts.ahead > 0)
        parts.append(QStringLiteral("\u2191%1").arg(counts.ahead));
    if (counts.behind > 0)
        parts.append(QStringLiteral("\u2193%1").arg(counts.behind));
    return parts.join(u' ');
}

QString BranchListModel::shownName(const QString &name, const QString &commit)
{
    // git names a HEAD that is on no branch in English inside parentheses.
    if (!name.startsWith(u'(') || !name.endsWith(u')'))
        return name;
    // "from": HEAD has moved since it was detached there; it is named by
    // the commit it is on now, and where it came from as git says it.
    static const QRegularExpression movedOn(QStringLiteral("^\\(HEAD detached from (.+)\\)$"));
    // Must be tried before the next pattern, which also accepts "from". With no commit given, that
    // later pattern takes over and shows the place HEAD was detached from.
    if (const auto m = movedOn.match(name); m.hasMatch() && !commit.isEmpty())
        return tr("분리된 HEAD (%1, %2에서 옮겨 옴)").arg(commit, m.captured(1));
    static const QRegularExpression detached(QStringLiteral("^\\(HEAD detached (?:at|from) (.+)\\)$"));
    static const QRegularExpression rebasing(QStringLiteral("^\\(no branch, rebasing (.+)\\)$"));
    static const QRegularExpression bisecting(QStringLiteral("^\\(no branch, bisect started on (.+)\\)$"));
    if (const auto m = detached.match(name); m.hasMatch())
        return tr("분리된 HEAD (%1)").arg(m.captured(1));
    if (const auto m = rebasing.match(name); m.hasMatch())
        return tr("브랜치 없음: '%1' 리베이스 중").arg(m.captured(1));
    if (const auto m = bisecting.match(name); m.hasMatch())
        return tr("브랜치 없음: 이분 탐색 중 (시작: %1)").arg(m.captured(1));
    // Any other name in parentheses gets the general label.
    return tr("분리된 HEAD");
}

QVariant BranchListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &r = m_rows.at(index.row());
    if (r.kind == Kind::Heading) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return r.heading;
        case KindRole: return int(Kind::Heading);
        default: return {};
        }
    }
    const BranchInfo &b = m_all.at(r.branch);
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return shownName(b.name, b.commit);
    case Qt::AccessibleTextRole: {
        QStringList words{shownName(b.name, b.commit)};
        if (b.isCurrent)
            words.append(tr("현재 브랜치"));
        // Remote branches enter the rows only through the last section, so isRemote is enough to
        // say that no local branch has this name.
        if (b.isRemote)
            words.append(tr("원격에만 있음"));
        const QString track = trackText(b.track);
        if (!track.isEmpty())
            words.append(track);
        return words.join(QStringLiteral(", "));
    }
    case Qt::ToolTipRole: return shownName(b.name, b.commit);
    case KindRole: return int(Kind::Branch);
    case TrackRole: return trackText(b.track);
    case RemoteRole: return b.isRemote;
    case CurrentRole: return b.isCurrent;
    default: return {};
    }
}

Qt::ItemFlags BranchListModel::flags(const QModelIndex &index) const
{
    // Headings stay enabled but can't be selected, so a view draws them as normal text.
    if (!index.isValid() || !isBranch(index.row()))
        return Qt::ItemIsEnabled;
    // The current branch is shown, not chosen.
    if (branchAt(index.row()).isCurrent)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

int BranchListModel::firstChoice() const
{
    // Starting one before the top makes row 0 the first one tested.
    return nextChoice(-1, +1);
}

int BranchListModel::nextChoice(int row, int step) const
{
    // The starting row itself is not tested, so -1 and rowCount() are valid starts for walking
    // down and up. The step must not be 0, or the loop would stay on one row.
    for (int r = row + step; r >= 0 && r < m_rows.size(); r += step) {
        if (isBranch(r) && !branchAt(r).isCurrent)
            return r;
    }
    return -1;
}

} // namespace velmara
