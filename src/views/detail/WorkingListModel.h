#pragma once

#include <QAbstractListModel>

namespace velmara {

class DetailState;
struct CommitInfo;
struct FileChange;
struct WorkingChange;

// The working area's one list: the unpushed commits (each one unfolding
// into its files) and below them the uncommitted changes, flattened into
// rows. A new selection changes two rows, not the list.
class WorkingListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Kind {
        CommitHeader, CommitsLoading, CommitsEmpty, Commit, CommitFile, FilesLoading, ChangesHeader, ChangesEmpty, Change,
        IncomingHeader
    };
    struct Row {
        Kind kind;
        int item = -1; // index into the commits or changes
        int file = -1; // index into the unfolded commit's files
        // A commit (or one of its files) a pull would bring, not one to push.
        bool incoming = false;
        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit WorkingListModel(DetailState &state, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const Row &rowAt(int row) const { return m_rows.at(row); }
    DetailState &state() const { return m_state; }
    // The row the selection shows in, or -1.
    int selectedRow() const { return m_selectedRow; }
    int rowOfKind(Kind kind) const;

    const CommitInfo &commitAt(int row) const;
    const FileChange &fileAt(int row) const;
    const WorkingChange &changeAt(int row) const;
    bool isSelected(int row) const;

    // Texts of the painted rows, shared with the delegate and screen readers.
    QString headerText(Kind kind) const;
    QString placeholderText(Kind kind) const;

Q_SIGNALS:
    // The list was rebuilt; the changes header needs its buttons again.
    void rebuilt();

private:
    QList<Row> derive() const;
    void rebuild();
    void onSelectionChanged();
    int findSelectedRow() const;

    DetailState &m_state;
    QList<Row> m_rows;
    int m_selectedRow = -1;
};

} // namespace velmara
