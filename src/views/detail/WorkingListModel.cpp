/*
 * Flattens the state's commits, incoming commits, unfolded files and working changes into rows for
 * a list view. A row holds a kind and indices, not data: commitAt, fileAt and changeAt look the
 * item up in DetailState when asked, so the rows have to be derived again when those lists change.
 * Signals from the state lead to rebuild, which resets the model if the structure differs and
 * otherwise announces new contents. The selection belongs to the state as well; the model
 * remembers just the row it falls on.
 */
#include "WorkingListModel.h"

#include "DetailState.h"
#include "model/FileChange.h"
#include "platform/DateTexts.h"

namespace velmara {

WorkingListModel::WorkingListModel(DetailState &state, QObject *parent) : QAbstractListModel(parent), m_state(state)
{
    // Filled directly, without reset signals, since no view can be attached during construction.
    m_rows = derive();
    m_selectedRow = findSelectedRow();
    for (auto signal : {&DetailState::commitsChanged, &DetailState::workingChangesChanged, &DetailState::expandedCommitChanged,
                        &DetailState::loadingChanged, &DetailState::snapshotChanged})
        connect(&state, signal, this, &WorkingListModel::rebuild);
    // Files of a commit that is not unfolded have no rows, so their arrival needs no rebuild.
    connect(&state, &DetailState::commitFilesChanged, this, [this](const QString &hash) {
        if (m_state.expandedCommit() == hash)
            rebuild();
    });
    connect(&state, &DetailState::selectionChanged, this, &WorkingListModel::onSelectionChanged);
}

// Builds the whole list from the state and changes nothing, so rebuild can compare the result with
// the current rows. Two commits, the second unfolded with three loaded files, and one change give
// 1 + 2 + 3 + 1 + 1 = 8 rows.
QList<WorkingListModel::Row> WorkingListModel::derive() const
{
    QList<Row> rows;
    const QList<CommitInfo> &commits = m_state.commits();
    const QList<WorkingChange> &changes = m_state.workingChanges();
    rows.reserve(commits.size() + changes.size() + 8);
    rows.append({Kind::CommitHeader});
    if (m_state.isLoading()) {
        rows.append({Kind::CommitsLoading});
    } else if (commits.isEmpty()) {
        rows.append({Kind::CommitsEmpty});
    } else {
        for (int i = 0; i < commits.size(); ++i) {
            rows.append({Kind::Commit, i});
            if (m_state.expandedCommit() == commits.at(i).hash) {
                // Null stands for files not yet there and gets a loading row. A list that is there
                // but empty adds no row at all.
                const QList<FileChange> *files = m_state.commitFiles(commits.at(i).hash);
                if (!files)
                    rows.append({Kind::FilesLoading, i});
                else
                    for (int f = 0; f < files->size(); ++f)
                        rows.append({Kind::CommitFile, i, f});
            }
        }
    }
    // What a pull would bring, to look at before pulling.
    const QList<CommitInfo> &incoming = m_state.incoming();
    // This section has no loading or empty row; without incoming commits its header is left out
    // too.
    if (!m_state.isLoading() && !incoming.isEmpty()) {
        rows.append({Kind::IncomingHeader});
        for (int i = 0; i < incoming.size(); ++i) {
            // The file index is spelled out as -1 only to reach the last field, which tells
            // commitAt which of the two commit lists the index belongs to.
            rows.append({Kind::Commit, i, -1, true});
            if (m_state.expandedCommit() == incoming.at(i).hash) {
                const QList<FileChange> *files = m_state.commitFiles(incoming.at(i).hash);
                if (!files)
                    rows.append({Kind::FilesLoading, i, -1, true});
                else
                    for (int f = 0; f < files->size(); ++f)
                        rows.append({Kind::CommitFile, i, f, true});
            }
        }
    }
    // Added in every state, loading included, so the view always finds a row to put its header
    // widget on.
    rows.append({Kind::ChangesHeader});
    if (changes.isEmpty())
        rows.append({Kind::ChangesEmpty});
    for (int i = 0; i < changes.size(); ++i)
        rows.append({Kind::Change, i});
    return rows;
}

void WorkingListModel::rebuild()
{
    QList<Row> rows = derive();
    // Compares kinds, indices and the incoming flag. A commit replaced by another at the same
    // index counts as equal here and is covered by dataChanged.
    if (rows == m_rows) {
        // Same rows, perhaps new contents (a reload): redraw, keep the scroll.
        m_selectedRow = findSelectedRow();
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_selectedRow = findSelectedRow();
    endResetModel();
    // Sent after the reset has ended, so that receivers can already use indexes into the new rows.
    // The branch above does not send it, because widgets on the rows survive a dataChanged.
    Q_EMIT rebuilt();
}

// Takes the first match from the top. The result is -1 without a selection and also when the
// selected item has no row, such as a file whose commit is folded.
int WorkingListModel::findSelectedRow() const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (isSelected(row))
            return row;
    }
    return -1;
}

// If the selection goes from row 4 to row 9, just these two are announced. A side that is -1 is
// skipped.
void WorkingListModel::onSelectionChanged()
{
    const int old = m_selectedRow;
    m_selectedRow = findSelectedRow();
    for (int row : {old, m_selectedRow}) {
        if (row >= 0 && row < m_rows.size())
            Q_EMIT dataChanged(index(row), index(row));
    }
}

int WorkingListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Useful for kinds that occur at most once, such as headers; for the others it gives the first of
// many.
int WorkingListModel::rowOfKind(Kind kind) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).kind == kind)
            return row;
    }
    return -1;
}

// Valid for commit rows and for the file and files-loading rows below them, which carry their
// commit's index. In a change row the same field counts changes, and in a header it is -1.
const CommitInfo &WorkingListModel::commitAt(int row) const
{
    const Row &r = m_rows.at(row);
    return (r.incoming ? m_state.incoming() : m_state.commits()).at(r.item);
}

// Only for CommitFile rows. The pointer is used unchecked because derive makes such rows only when
// the file list is there.
const FileChange &WorkingListModel::fileAt(int row) const
{
    return m_state.commitFiles(commitAt(row).hash)->at(m_rows.at(row).file);
}

const WorkingChange &WorkingListModel::changeAt(int row) const
{
    return m_state.workingChanges().at(m_rows.at(row).item);
}

// Compares hashes and contents instead of row numbers, so the mark stays on its item when rows
// move. The kind must match too: a selected file does not mark the row of its commit.
bool WorkingListModel::isSelected(int row) const
{
    const auto &selection = m_state.selection();
    if (!selection)
        return false;
    const DiffSelection::Value &value = selection->value();
    switch (m_rows.at(row).kind) {
    case Kind::Commit: {
        const auto *commit = std::get_if<DiffSelection::Commit>(&value);
        return commit && commit->commit.hash == commitAt(row).hash;
    }
    case Kind::CommitFile: {
        const auto *file = std::get_if<DiffSelection::CommitFile>(&value);
        return file && file->commit.hash == commitAt(row).hash && file->file == fileAt(row);
    }
    case Kind::Change: {
        const auto *working = std::get_if<DiffSelection::Working>(&value);
        return working && working->change == changeAt(row);
    }
    default:
        return false;
    }
}

// Any kind but the two tested gets the commits title. With an upstream it counts the commits;
// without one it is a plain title with no number.
QString WorkingListModel::headerText(Kind kind) const
{
    if (kind == Kind::ChangesHeader)
        return tr("변경사항 (%1)").arg(m_state.workingChanges().size());
    if (kind == Kind::IncomingHeader)
        return tr("받을 커밋 (%1)").arg(m_state.incoming().size());
    return m_state.snapshot().hasUpstream ? tr("푸시 대기 커밋 (%1)").arg(m_state.commits().size()) : tr("최근 커밋");
}

QString WorkingListModel::placeholderText(Kind kind) const
{
    switch (kind) {
    case Kind::CommitsLoading: return tr("불러오는 중…");
    case Kind::FilesLoading: return tr("파일 목록 불러오는 중…");
    case Kind::ChangesEmpty: return tr("커밋되지 않은 변경이 없습니다");
    case Kind::CommitsEmpty:
        return m_state.snapshot().hasUpstream ? tr("푸시 대기 중인 커밋이 없습니다 ✓")
                                              : tr("업스트림이 설정되지 않았습니다 (최근 커밋 표시)");
    default: return {};
    }
}

QVariant WorkingListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::AccessibleDescriptionRole)
        return {};
    const int row = index.row();
    const Row &r = m_rows.at(row);
    const bool description = role == Qt::AccessibleDescriptionRole;
    switch (r.kind) {
    case Kind::CommitHeader:
    case Kind::ChangesHeader:
    case Kind::IncomingHeader:
        return description ? QVariant() : headerText(r.kind);
    case Kind::Commit: {
        const CommitInfo &c = commitAt(row);
        if (!description)
            return c.subject;
        // One arg call with three values fills the places in a single pass, so a "%2" inside an
        // author's name is not taken for a place.
        return QStringLiteral("%1, %2, %3").arg(c.shortHash, c.author, DateTexts::smartTime(c.date));
    }
    case Kind::CommitFile: {
        const FileChange &f = fileAt(row);
        return description ? FileChange::label(f.status.isEmpty() ? u'?' : f.status.at(0)) : f.path;
    }
    case Kind::Change: {
        const WorkingChange &c = changeAt(row);
        if (!description)
            return c.displayPath;
        // Full staging is tested first, because isStaged is also true for a change staged in part.
        return FileChange::label(DetailState::shownLetter(c)) + QStringLiteral(", ")
               + (DetailState::isFullyStaged(c) ? tr("스테이징됨")
                                                : (DetailState::isStaged(c) ? tr("일부 스테이징됨") : tr("스테이징 안 됨")));
    }
    default:
        return description ? QVariant() : placeholderText(r.kind);
    }
}

// Headers and placeholders stay enabled but cannot be selected.
Qt::ItemFlags WorkingListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    switch (m_rows.at(index.row()).kind) {
    case Kind::Commit:
    case Kind::CommitFile:
    case Kind::Change: return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    default: return Qt::ItemIsEnabled;
    }
}

} // namespace velmara
