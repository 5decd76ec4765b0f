#pragma once

#include "model/RepoEntry.h"
#include "model/WorkingChange.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QStackedWidget;

namespace velmara {

class CommitComposer;
class CommitGraphView;
class DetailHeader;
class DetailState;
class DiffPane;
class ErrorDialog;
class LeaveDetachedDialog;
class RepoStore;
class Settings;
class WorkingListView;
class WorkPanel;

// One repository in depth, over the dashboard: header, the working area or
// the commit graph on the left, the diff pane on the right. The rules live in
// DetailState; this window lays the panes out, takes the four arrow keys
// and shows the error alert.
class DetailWindow : public QDialog
{
    Q_OBJECT
public:
    DetailWindow(RepoStore &store, Settings &settings, const RepoEntry &entry, QWidget *parent = nullptr);
    ~DetailWindow() override;

    DetailState &state() const { return *m_state; }
    DetailHeader &header() const { return *m_header; }
    WorkingListView &workingList() const { return *m_list; }
    WorkPanel &workPanel() const { return *m_work; }
    CommitComposer &composer() const { return *m_composer; }
    DiffPane &diffPane() const { return *m_diff; }
    CommitGraphView &graph() const { return *m_graph; }
    // The question before leaving a detached HEAD, while it is open.
    LeaveDetachedDialog *leaveDetachedDialog() const;
    ErrorDialog *errorAlert() const;
    QWidget *leftPane() const;

    static constexpr QSize minimum{920, 540};
    static constexpr QSize ideal{1080, 660};
    // No larger than this at first, however large the screen: lines longer
    // than this read badly.
    static constexpr QSize largest{1680, 1080};
    // Where the size the user gave it is kept: "1200x800".
    static inline const QString sizeKey = QStringLiteral("detailWindowSize");
    // The size it opens at on a screen with room `room`: the one the user
    // left it at where it still fits, else a share of the screen between
    // `ideal` and `largest`.
    static QSize openingSize(const Settings &settings, const QRect &room);

Q_SIGNALS:
    // The settings window, asked for from here (an editor to name).
    void settingsRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showError();
    void askLeaveDetached();
    // A pull that merges or rebases, asked first with the counts read now.
    void askPull(bool rebase, bool bothWays = false);
    void askPullWithCounts(bool rebase, bool bothWays);
    // Conflict markers left where the user is about to say it is resolved.
    void askAboutMarkers(const QString &path, int line, const std::optional<WorkingChange> &conflict);
    void sayEditorMissing(const QString &why);

    DetailState *m_state;
    Settings *m_settings = nullptr;
    DetailHeader *m_header;
    QStackedWidget *m_left;
    WorkingListView *m_list;
    WorkPanel *m_work;
    CommitComposer *m_composer;
    DiffPane *m_diff;
    CommitGraphView *m_graph;
    QPointer<ErrorDialog> m_alert;
    QPointer<LeaveDetachedDialog> m_leaveDialog;
    bool m_shownOnce = false;
};

} // namespace velmara
