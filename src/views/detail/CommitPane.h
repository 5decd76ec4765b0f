#pragma once

#include "model/CommitInfo.h"
#include "model/FileChange.h"

#include <QWidget>
#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace velmara {

class CommitFilesModel;
class DetailState;
class DiffView;
class Settings;

// The diff pane for a commit: its header with "전체 diff 보기" / "파일별
// 보기", its changed files, and below a movable divider the diff of the
// chosen file or of the whole commit.
class CommitPane : public QWidget
{
    Q_OBJECT
public:
    CommitPane(DetailState &state, Settings &settings, QWidget *parent = nullptr);

    // From the selection: the commit, the chosen file, whole-commit mode.
    void showCommit(const CommitInfo &commit, const std::optional<FileChange> &file, bool showAll);

    QPushButton *modeButton() const { return m_mode; }
    QListView *fileList() const { return m_files; }
    DiffView *diffView() const { return m_diff; }
    QLabel *filesLabel() const { return m_filesLabel; }
    bool showsPlaceholder() const;
    bool showsSpinner() const;

private:
    void updateFiles();
    void updateDiff();

    DetailState &m_state;
    CommitInfo m_commit;
    std::optional<FileChange> m_file;
    bool m_showAll = false;
    QLabel *m_subject;
    QLabel *m_hash;
    QLabel *m_author;
    QLabel *m_when;
    QPushButton *m_mode;
    QLabel *m_filesLabel;
    QStackedWidget *m_filesStack;
    QListView *m_files;
    CommitFilesModel *m_filesModel;
    QStackedWidget *m_lower;
    QWidget *m_placeholder;
    QWidget *m_spinner;
    DiffView *m_diff;
};

} // namespace velmara
