/*
 * Builds the window around a single DetailState and answers that state's signals with dialogs.
 * Every pane is given the same state, so a choice made in one shows in the others through its
 * signals. The dialogs here are opened with open(), which returns at once; the answer comes later
 * in a handler that calls the state again, often starting a coroutine. Those handlers therefore
 * hold copies or a QPointer, not references to arguments that are gone by then. The first show
 * starts the loading of details and also marks the point from which sizes are stored.
 */
#include "DetailWindow.h"
#include "OperationRules.h"
#include "PublishDialog.h"
#include "platform/Settings.h"

#include "CommitComposer.h"
#include "DetailHeader.h"
#include "DetailState.h"
#include "DiffPane.h"
#include "ErrorDialog.h"
#include "LeaveDetachedDialog.h"
#include "WorkPanel.h"
#include "WorkingListView.h"
#include "views/graph/CommitGraphView.h"
#include "views/common/Divider.h"
#include "views/common/OpenMenu.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmara {

DetailWindow::DetailWindow(RepoStore &store, Settings &settings, const RepoEntry &entry, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("detailWindow"));
    setWindowTitle(QFileInfo(entry.path).fileName());
    setWindowModality(Qt::WindowModal);
    setMinimumSize(minimum);
    {
        // The screen it will open on: its dashboard's, else the one under the pointer.
        const QScreen *screen = parent ? parent->screen() : QGuiApplication::screenAt(QCursor::pos());
        // screenAt gives null when the pointer is over no screen, and primaryScreen can be null as
        // well; the last resort is a room of exactly `ideal`.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        resize(openingSize(settings, screen ? screen->availableGeometry() : QRect(QPoint(), ideal)));
    }
    // Made before the panes, which take it by reference in their constructors. It belongs to the
    // window, so closing alone does not end it; destroying the window does.
    m_state = new DetailState(store, settings, entry, this);
    m_settings = &settings;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new DetailHeader(*m_state, settings, this);
    connect(m_header, &DetailHeader::closeRequested, this, &QDialog::reject);
    column->addWidget(m_header);
    column->addWidget(divider(this));

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->setChildrenCollapsible(false);
    // Held between 380 and 620 pixels wide, and neither side can be dragged shut, so both panes
    // stay reachable.
    m_left = new QStackedWidget(split);
    m_left->setMinimumWidth(380);
    m_left->setMaximumWidth(620);
    auto *working = new QWidget(m_left);
    auto *workingColumn = new QVBoxLayout(working);
    workingColumn->setContentsMargins(0, 0, 0, 0);
    workingColumn->setSpacing(0);
    m_list = new WorkingListView(*m_state, working);
    m_composer = new CommitComposer(*m_state, working);
    m_work = new WorkPanel(*m_state, working);
    connect(m_composer, &CommitComposer::messageLeft, m_list, [this] { m_list->setFocus(Qt::OtherFocusReason); });
    workingColumn->addWidget(m_work);
    workingColumn->addWidget(m_list, 1);
    workingColumn->addWidget(divider(working));
    workingColumn->addWidget(m_composer);
    m_graph = new CommitGraphView(*m_state, settings, m_left);
    // The order matters: showMode picks by index, 0 for the working area and 1 for the graph.
    m_left->addWidget(working);
    m_left->addWidget(m_graph);
    m_diff = new DiffPane(*m_state, settings, split);
    split->addWidget(m_left);
    split->addWidget(m_diff);
    // Only the diff side stretches, so extra width goes to the code. The first split at the ideal
    // width of 1080 is 460 for the left and 620 for the diff.
    split->setStretchFactor(1, 1);
    split->setSizes({460, ideal.width() - 460});
    column->addWidget(split, 1);

    auto showMode = [this] { m_left->setCurrentIndex(m_state->mode() == DetailState::Mode::Graph ? 1 : 0); };
    connect(m_state, &DetailState::modeChanged, this, showMode);
    // modeChanged reports later changes only; the mode the state already has is applied by hand.
    showMode();
    connect(m_state, &DetailState::errorChanged, this, &DetailWindow::showError);
    connect(m_state, &DetailState::leaveDetachedAsked, this, &DetailWindow::askLeaveDetached);
    connect(m_state, &DetailState::pullChoiceAsked, this, [this](bool rebase) { askPull(rebase); });
    // The flag says which way is offered first and as the default button; the extra `true` adds
    // the opposite way as a second button.
    connect(m_state, &DetailState::pullEitherWayAsked, this, [this](bool rebaseFirst) { askPull(rebaseFirst, true); });
    connect(m_state, &DetailState::markersLeft, this, &DetailWindow::askAboutMarkers);
    connect(m_state, &DetailState::editorMissing, this, &DetailWindow::sayEditorMissing);
    connect(m_state, &DetailState::publishAsked, this, [this](const QString &branch, const QStringList &remotes) {
        auto *dialog = new PublishDialog(branch, remotes, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Tied to the state, not to the dialog, which deletes itself on close while the publish is
        // still running. The branch is copied for the same reason.
        connect(dialog, &PublishDialog::chosen, m_state, [state = m_state, branch](const QString &remote, const QString &name, const QString &url) {
            QCoro::connect(state->publish(branch, remote, name, url), state, [](const GitCLI::Output &) {});
        });
        dialog->open();
    });
    m_list->setFocus();
}

DetailWindow::~DetailWindow() = default;

QSize DetailWindow::openingSize(const Settings &settings, const QRect &room)
{
    const QSize screen = room.size();
    // An unset or malformed value is harmless: an empty string splits into one part, and toInt
    // turns text that is no number into 0, which fails the minimum check below. Both cases fall
    // through to the share of the screen.
    const QStringList parts = settings.stringValue(sizeKey).split(u'x');
    if (parts.size() == 2) {
        const QSize kept(parts.at(0).toInt(), parts.at(1).toInt());
        // Made on a larger screen: as much of it as this one holds.
        if (kept.width() >= minimum.width() && kept.height() >= minimum.height())
            return kept.boundedTo(screen).expandedTo(minimum);
    }
    // The order of the limits decides which one wins. A room of 1920x1040 gives 1440x832, kept as
    // it is; 2560x1400 gives 1920x1120, cut to 1680x1080; 1024x600 gives 768x480, raised to
    // 1080x660 and then cut back to 1024x600. `minimum` comes last, so on a room smaller than that
    // the window is larger than the room.
    const QSize share(screen.width() * 3 / 4, screen.height() * 4 / 5);
    return share.boundedTo(largest).expandedTo(ideal).boundedTo(screen).expandedTo(minimum);
}

// Stores the size at each resize, not at closing. Sizes that arrive before the first showEvent are
// left out through m_shownOnce, so an opening size cut down for a small screen does not by itself
// replace the larger one the user chose.
void DetailWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The user's size, kept for the next window; a maximised or full-screen
    // one says nothing about the size wanted.
    if (m_shownOnce && isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        m_settings->setValue(sizeKey, QStringLiteral("%1x%2").arg(width()).arg(height()));
}

// Null when no alert is up: the dialog deletes itself on close and the QPointer follows.
ErrorDialog *DetailWindow::errorAlert() const
{
    return m_alert.data();
}

QWidget *DetailWindow::leftPane() const
{
    return m_left->currentWidget();
}

void DetailWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events come again, for instance after the window was hidden, but the details are loaded
    // from here only once.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // Placed by its parent relation, not moved: a transient window of the
    // dashboard, centred on it where the platform lets the application
    // place windows (X11), left to the compositor where it does not (Wayland).
    QCoro::connect(m_state->loadDetails(), this, [] {});
}

// Sees only the keys the focused child did not take. Shortcuts with a modifier are tried first;
// one that matches nothing still goes on to the arrow keys below.
void DetailWindow::keyPressEvent(QKeyEvent *event)
{
    // Open in…: a terminal here (Ctrl+T), the editor (Ctrl+E), the user's actions.
    if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && OpenMenu::runShortcut(QKeySequence(event->keyCombination()), m_state->entry(), m_state->snapshot(), *m_settings, this)) {
        event->accept();
        return;
    }
    // Stays false when the state had nothing to move or enter. The key then goes to QDialog, which
    // also keeps Escape working as close.
    bool used = false;
    switch (event->key()) {
    case Qt::Key_Up: used = m_state->moveSelection(-1); break;
    case Qt::Key_Down: used = m_state->moveSelection(+1); break;
    case Qt::Key_Right: used = m_state->enterFileList(); break;
    case Qt::Key_Left: used = m_state->leaveFileList(); break;
    default: break;
    }
    if (used)
        event->accept();
    else
        QDialog::keyPressEvent(event);
}

LeaveDetachedDialog *DetailWindow::leaveDetachedDialog() const
{
    return m_leaveDialog;
}

void DetailWindow::askLeaveDetached()
{
    const auto &leave = m_state->pendingLeave();
    // The request may have been dropped between the signal and this call; without one there is
    // nothing to ask.
    if (!leave)
        return;
    auto *dialog = new LeaveDetachedDialog(leave->commits, leave->target, leave->proposedName, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &LeaveDetachedDialog::chosen, m_state, [state = m_state](const QString &keepAs) {
        QCoro::connect(state->leaveDetached(keepAs), state, [](const GitCLI::Output &) {});
    });
    // Cancel, Escape and the close button all end in rejected, so a question left unanswered does
    // not keep its request pending in the state.
    connect(dialog, &QDialog::rejected, m_state, &DetailState::dropPendingLeave);
    m_leaveDialog = dialog;
    dialog->open();
}

void DetailWindow::askPull(bool rebase, bool bothWays)
{
    // The counts are the remote's as it is now: fetched first (a rejected
    // push leaves the remote-tracking branch where it was).
    QPointer<DetailWindow> self(this);
    // Without a complete, successful fetch no question is asked, since its counts could be stale.
    // The window may also be gone by the time the fetch ends.
    QCoro::connect(m_state->fetch(), this, [self, rebase, bothWays](const GitCLI::Output &fetched) {
        if (self && fetched.code == 0 && fetched.completed())
            self->askPullWithCounts(rebase, bothWays);
    });
}

// Second half of askPull, to be called only after its fetch. `rebase` names the way offered first:
// with it true and bothWays set, the rebase question leads the text and its button is the default,
// and the merge follows in both places.
void DetailWindow::askPullWithCounts(bool rebase, bool bothWays)
{
    QPointer<DetailWindow> self(this);
    QCoro::connect(m_state->divergence(), this, [self, rebase, bothWays](const std::optional<std::pair<qint64, qint64>> &counts) {
        if (!self)
            return;
        const QString branch = self->m_state->snapshot().branch;
        // Counts that could not be read become 0 and 0; the question is still asked.
        const qint64 here = counts ? counts->first : 0;
        const qint64 there = counts ? counts->second : 0;
        const QString title = GitFailure::actionLabel(rebase ? GitFailure::Action::PullRebase : GitFailure::Action::PullMerge);
        const QString otherTitle = GitFailure::actionLabel(rebase ? GitFailure::Action::PullMerge : GitFailure::Action::PullRebase);
        QString words = OperationRules::pullQuestion(rebase, branch, here, there);
        if (bothWays)
            words += QStringLiteral("\n\n") + OperationRules::pullQuestion(!rebase, branch, here, there);
        auto *ask = new QMessageBox(QMessageBox::Question, bothWays ? tr("Pull") : title, words, QMessageBox::NoButton, self);
        ask->setObjectName(QStringLiteral("pullQuestion"));
        // Branch names go into the words, and a message box would otherwise guess whether they are
        // rich text.
        ask->setTextFormat(Qt::PlainText);
        ask->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton *go = ask->addButton(title, QMessageBox::AcceptRole);
        go->setObjectName(QStringLiteral("pullConfirm"));
        DetailState *state = self->m_state;
        if (bothWays) {
            QPushButton *other = ask->addButton(otherTitle, QMessageBox::AcceptRole);
            other->setObjectName(QStringLiteral("pullOtherWay"));
            connect(other, &QPushButton::clicked, state, [state, rebase] {
                QCoro::connect(state->pullBy(!rebase), state, [](const GitCLI::Output &) {});
            });
        }
        // Nothing is connected to this button: closing the box is all it takes to leave the branch
        // as it is.
        ask->addButton(tr("취소"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("pullKeep"));
        ask->setDefaultButton(go);
        connect(go, &QPushButton::clicked, state, [state, rebase] {
            QCoro::connect(state->pullBy(rebase), state, [](const GitCLI::Output &) {});
        });
        ask->open();
    });
}

// Serves two moments. With `conflict` set, the user is marking that file as resolved; without it,
// an operation is about to continue with the markers already staged. The text, the label of the
// second button and the call behind it all follow from that one choice.
void DetailWindow::askAboutMarkers(const QString &path, int line, const std::optional<WorkingChange> &conflict)
{
    const QString words = conflict ? tr("'%1'의 %2번째 줄에 충돌 표시(<<<<<<<, =======, >>>>>>>)가 남아 있습니다. 표시를 지우고 "
                                        "고친 뒤에 해결됨으로 표시하세요.")
                                         .arg(path)
                                         .arg(line)
                                   : tr("스테이징된 '%1'의 %2번째 줄에 충돌 표시(<<<<<<<, =======, >>>>>>>)가 남아 있습니다. "
                                        "계속하면 이 표시가 커밋됩니다.")
                                         .arg(path)
                                         .arg(line);
    auto *ask = new QMessageBox(QMessageBox::Warning, tr("충돌 표시가 남아 있습니다"), words, QMessageBox::NoButton, this);
    ask->setObjectName(QStringLiteral("markersQuestion"));
    ask->setTextFormat(Qt::PlainText);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *edit = ask->addButton(tr("편집기에서 열기"), QMessageBox::AcceptRole);
    edit->setObjectName(QStringLiteral("markersEdit"));
    QPushButton *anyway = ask->addButton(conflict ? tr("그래도 해결됨으로 표시") : tr("그래도 계속"), QMessageBox::DestructiveRole);
    anyway->setObjectName(QStringLiteral("markersAnyway"));
    ask->addButton(tr("취소"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("markersKeep"));
    // Enter opens the editor, so going on with the markers in place takes a deliberate click.
    ask->setDefaultButton(edit);
    DetailState *state = m_state;
    // Without a conflict only the path is known, so the editor is given a change whose other
    // fields keep their defaults.
    WorkingChange file;
    file.path = path;
    if (conflict)
        file = *conflict;
    connect(edit, &QPushButton::clicked, state, [state, file] { state->openInEditor(file); });
    // `conflict` is captured by value: the box outlives this call, and the reference passed in may
    // not.
    connect(anyway, &QPushButton::clicked, state, [state, conflict] {
        if (conflict)
            QCoro::connect(state->markResolved(*conflict, true), state, [](const GitCLI::Output &) {});
        else
            QCoro::connect(state->finishOperation(GitService::Finish::Continue, true), state, [](const GitCLI::Output &) {});
    });
    ask->open();
}

void DetailWindow::sayEditorMissing(const QString &why)
{
    auto *box = new QMessageBox(QMessageBox::Information, tr("열 편집기가 없습니다"), why, QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("editorMissing"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *settings = box->addButton(tr("설정 열기"), QMessageBox::AcceptRole);
    settings->setObjectName(QStringLiteral("editorMissingSettings"));
    box->addButton(tr("닫기"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("editorMissingClose"));
    box->setDefaultButton(settings);
    // The window does not open the settings itself; it passes the wish on to whoever listens to
    // its signal.
    connect(settings, &QPushButton::clicked, this, &DetailWindow::settingsRequested);
    box->open();
}

// Runs at every errorChanged and brings the alert in line with the state: none, a new one, or the
// open one with new text.
void DetailWindow::showError()
{
    const auto &failure = m_state->error();
    if (!failure) {
        // The error was cleared from elsewhere. Closing rejects the dialog, which calls clearError
        // once more on an error that is already empty.
        if (m_alert)
            m_alert->close();
        return;
    }
    // A second failure while the alert is open replaces its text.
    if (!m_alert) {
        m_alert = new ErrorDialog(this);
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        // However the alert goes, the message goes with it; its action runs after.
        connect(m_alert, &QDialog::rejected, m_state, &DetailState::clearError);
        // The flag tells the state which of the alert's two actions was picked: false for the
        // first, true for the second.
        connect(m_alert, &ErrorDialog::actionRequested, m_state, [this] { m_state->runErrorAction(false); });
        connect(m_alert, &ErrorDialog::secondActionRequested, m_state, [this] { m_state->runErrorAction(true); });
        m_alert->setFailure(*failure);
        m_alert->open();
        return;
    }
    m_alert->setFailure(*failure);
}

} // namespace velmara
