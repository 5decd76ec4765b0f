/*
 * Builds the top of a repository's window: its identity in the first row, then the remote actions,
 * the running operation, the mode selector and the ways to open it elsewhere. The widgets are made
 * once in the constructor. After that updateSnapshot() and updateOperation() refill the changing
 * ones from DetailState whenever it signals, while the name and path stay as first read. Most
 * buttons call the state directly, but closing is only requested through a signal.
 */
#include "DetailHeader.h"

#include "BranchMenu.h"
#include "DetailState.h"
#include "RemoteButtons.h"
#include "platform/UrlOpener.h"
#include "views/common/Painting.h"
#include "views/common/ColorRoles.h"
#include "views/common/OpenMenu.h"
#include "views/common/ElidedLabel.h"
#include "views/common/Spinner.h"
#include "views/common/StateBadge.h"
#include "model/WorkBadges.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmara {

namespace {
using Painting::scaled;
} // namespace

DetailHeader::DetailHeader(DetailState &state, Settings &settings, QWidget *parent)
    : QWidget(parent), m_state(state), m_settings(settings)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto *first = new QHBoxLayout;
    auto *identity = new QVBoxLayout;
    identity->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // The name is the last part of the path: "/home/me/work/app" shows as "app".
    auto *name = new QLabel(QFileInfo(state.entry().path).fileName(), this);
    name->setObjectName(QStringLiteral("repoName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(scaled(name->font(), 1.4, true));
    m_badge = new StateBadge(this);
    m_badge->setObjectName(QStringLiteral("stateBadge"));
    // The card's mark of a failed fetch, said here too: the window never
    // reads as up to date while the card says the remote could not be read.
    m_fetchMark = new QLabel(this);
    m_fetchMark->setObjectName(QStringLiteral("fetchMark"));
    m_fetchMark->setTextFormat(Qt::PlainText);
    m_fetchMark->setFont(scaled(font(), 0.85, true));
    m_fetchMark->hide();
    titleRow->addWidget(name);
    titleRow->addWidget(m_badge, 0, Qt::AlignVCenter);
    titleRow->addWidget(m_fetchMark, 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    identity->addLayout(titleRow);

    auto *branchRow = new QHBoxLayout;
    branchRow->setSpacing(10);
    m_branch = new BranchMenu(state, this);
    // Elided in the middle, so both the host at the start and the repository at the end of a long
    // URL stay readable. It takes all the width the branch button leaves.
    m_remote = new ElidedLabel(Qt::ElideMiddle, this);
    m_remote->setObjectName(QStringLiteral("remoteURL"));
    m_remote->setFont(scaled(font(), 0.85));
    branchRow->addWidget(m_branch);
    branchRow->addWidget(m_remote, 1);
    identity->addLayout(branchRow);

    auto *path = new QLabel(state.entry().path, this);
    path->setObjectName(QStringLiteral("repoPath"));
    path->setTextFormat(Qt::PlainText);
    // Lets the path be marked with the mouse and copied.
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    path->setFont(scaled(font(), 0.8));
    // The style sheet holds a finished colour, worked out from the window colour and from whether
    // the palette is dark.
    path->setStyleSheet(QStringLiteral("color: %1;").arg(ColorRoles::text(ColorRoles::Role::SecondaryText, palette().color(QPalette::Window), ColorRoles::isDark(palette())).name()));
    identity->addWidget(path);
    first->addLayout(identity, 1);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setIcon(QIcon(QStringLiteral(":/icons/xmark.circle.fill.svg")));
    m_close->setIconSize(QSize(20, 20));
    m_close->setAutoRaise(true);
    m_close->setToolTip(tr("닫기"));
    m_close->setAccessibleName(tr("닫기"));
    // Passed on as a signal; whoever holds the header decides what closing means.
    connect(m_close, &QToolButton::clicked, this, &DetailHeader::closeRequested);
    first->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    m_remoteButtons = new RemoteButtons(state, this);
    second->addWidget(m_remoteButtons);
    m_spinner = new Spinner(14, this);
    m_operation = new QLabel(this);
    m_operation->setObjectName(QStringLiteral("operationLabel"));
    m_operation->setFont(scaled(font(), 0.85));
    m_operation->setStyleSheet(QStringLiteral("color: %1;").arg(ColorRoles::text(ColorRoles::Role::SecondaryText, palette().color(QPalette::Window), ColorRoles::isDark(palette())).name()));
    m_cancel = new QPushButton(tr("취소"), this);
    m_cancel->setObjectName(QStringLiteral("cancelOperation"));
    m_cancel->setToolTip(tr("진행 중인 git 작업을 멈춥니다"));
    // Goes straight to the state, and the button disappears once updateOperation() finds nothing
    // running.
    connect(m_cancel, &QPushButton::clicked, &state, &DetailState::cancelOperation);
    second->addWidget(m_spinner);
    second->addWidget(m_operation);
    second->addWidget(m_cancel);
    second->addStretch(1);

    // The mode selector: two segments, one of them always chosen.
    m_changes = new QPushButton(tr("작업"), this);
    m_changes->setObjectName(QStringLiteral("modeChanges"));
    m_graph = new QPushButton(tr("그래프"), this);
    m_graph->setObjectName(QStringLiteral("modeGraph"));
    m_modes = new QButtonGroup(this);
    // Checking one segment unchecks the other, and pressing the checked one leaves it checked.
    m_modes->setExclusive(true);
    for (QPushButton *segment : {m_changes, m_graph}) {
        segment->setCheckable(true);
        m_modes->addButton(segment);
        second->addWidget(segment);
    }
    second->setSpacing(8);
    // Set before the connections below, from the mode the state is already in.
    m_changes->setChecked(state.mode() == DetailState::Mode::Changes);
    m_graph->setChecked(state.mode() == DetailState::Mode::Graph);
    // Connected to clicked and not toggled, so only the user's press sets the mode; the
    // setChecked() calls that follow a mode change do not come back as a choice.
    connect(m_changes, &QPushButton::clicked, &state, [&state] { state.setMode(DetailState::Mode::Changes); });
    connect(m_graph, &QPushButton::clicked, &state, [&state] { state.setMode(DetailState::Mode::Graph); });
    connect(&state, &DetailState::modeChanged, this, [this] {
        // An exclusive group refuses to uncheck its checked button. Going from Changes to Graph,
        // the first call therefore does nothing, and the second checks Graph and so unchecks the
        // other.
        m_changes->setChecked(m_state.mode() == DetailState::Mode::Changes);
        m_graph->setChecked(m_state.mode() == DetailState::Mode::Graph);
    });

    m_openFolder = new QPushButton(QIcon(QStringLiteral(":/icons/folder.svg")), tr("파일 관리자에서 열기"), this);
    m_openFolder->setObjectName(QStringLiteral("openFolder"));
    connect(m_openFolder, &QPushButton::clicked, this, [this] { UrlOpener::showFolder(m_state.entry().path); });
    second->addWidget(m_openFolder);
    // The rest of "open in…": a terminal, the editor, the path, the user's actions.
    m_openIn = new QToolButton(this);
    m_openIn->setObjectName(QStringLiteral("openIn"));
    m_openIn->setText(tr("열기"));
    m_openIn->setToolTip(tr("터미널, 편집기, 내 동작으로 열기"));
    m_openIn->setAccessibleName(tr("다른 곳에서 열기"));
    // The button has no action of its own; a press opens the menu at once.
    m_openIn->setPopupMode(QToolButton::InstantPopup);
    auto *openMenu = new QMenu(m_openIn);
    openMenu->setObjectName(QStringLiteral("openInMenu"));
    // Filled at each opening, so the entries fit the snapshot and settings of that moment. Without
    // the clear() each opening would add them once more.
    connect(openMenu, &QMenu::aboutToShow, this, [this, openMenu] {
        openMenu->clear();
        OpenMenu::addActions(openMenu, m_state.entry(), m_state.snapshot(), m_settings, this);
    });
    m_openIn->setMenu(openMenu);
    second->addWidget(m_openIn);
    // A working tree opened from its repository's window is not in the list until asked.
    m_addToList = new QPushButton(tr("목록에 추가"), this);
    m_addToList->setObjectName(QStringLiteral("addToList"));
    m_addToList->setToolTip(tr("이 작업 트리를 저장소 목록에 카드로 추가합니다"));
    // Shown only for a visit, and checked again on visitChanged, so it goes away once the state no
    // longer counts as one.
    m_addToList->setVisible(state.isVisit());
    connect(m_addToList, &QPushButton::clicked, &state, &DetailState::addToList);
    connect(&state, &DetailState::visitChanged, this, [this] { m_addToList->setVisible(m_state.isVisit()); });
    second->addWidget(m_addToList);
    column->addLayout(second);

    connect(&state, &DetailState::snapshotChanged, this, &DetailHeader::updateSnapshot);
    connect(&state, &DetailState::operatingChanged, this, &DetailHeader::updateOperation);
    // The same label shows either the running operation or the note, so a change in either leads
    // to the same method.
    connect(&state, &DetailState::noteChanged, this, &DetailHeader::updateOperation);
    // The signals tell only of later changes, so the first filling is done by hand, after all the
    // widgets exist.
    updateSnapshot();
    updateOperation();
}

// Without a remote URL the line stays blank while the snapshot is loading and says "origin 없음"
// only afterwards, so a missing remote is not announced too early.
void DetailHeader::updateSnapshot()
{
    const RepoSnapshot snapshot = m_state.snapshot();
    m_badge->setSnapshot(snapshot);
    // No value means there is no fetch mark to show: the label is hidden, and its text, tool tip
    // and description are emptied so nothing from an earlier failure stays behind.
    const std::optional<WorkBadge> fetch = fetchBadge(snapshot);
    m_fetchMark->setVisible(fetch.has_value());
    m_fetchMark->setText(fetch ? fetch->text : QString());
    m_fetchMark->setToolTip(fetch ? fetch->help : QString());
    m_fetchMark->setAccessibleDescription(fetch ? fetch->help : QString());
    // Always there, so the branch button beside it never moves.
    m_remote->setText(snapshot.remoteURL.value_or(snapshot.isLoading ? QString() : tr("origin 없음")));
}

// Three cases: running shows the spinner, the operation's label and the cancel button; idle with a
// note shows the note alone; idle without one hides all three.
void DetailHeader::updateOperation()
{
    const bool running = m_state.isOperating();
    m_spinner->setVisible(running);
    m_cancel->setVisible(running);
    // Running: what runs. Stopped on request: a quiet "취소됨".
    m_operation->setText(running ? m_state.operationLabel() : m_state.note());
    m_operation->setVisible(running || !m_state.note().isEmpty());
}

} // namespace velmara
