#include "WorkPanel.h"

#include "ConflictPanel.h"
#include "DetailState.h"
#include "model/WorkBadges.h"
#include "platform/DateTexts.h"
#include "views/common/ColorRoles.h"
#include "views/common/ElidedLabel.h"
#include "views/common/FlowLayout.h"
#include "views/common/PlainText.h"
#include "platform/Localization.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace velmara {

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(PlainText::wrappable(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// "feature/x" of "refs/heads/feature/x": the branch as the remote names it.
QString remoteBranch(const QString &ref)
{
    return ref.startsWith(QStringLiteral("refs/heads/")) ? ref.mid(11) : ref;
}



} // namespace

WorkPanel::WorkPanel(DetailState &state, QWidget *parent) : QFrame(parent), m_state(state)
{
    setObjectName(QStringLiteral("workPanel"));
    setAccessibleName(tr("남은 작업"));
    // Rows keep their full height and scroll when the window is short: a
    // long branch name or many stashes are never squeezed into clipped lines.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *rows = new QWidget(m_scroll);
    rows->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setWidget(rows);
    outer->addWidget(m_scroll);
    m_column = new QVBoxLayout(rows);
    m_column->setContentsMargins(12, 8, 12, 8);
    m_column->setSpacing(4);
    // The height follows the rows as they are laid out, the width they get
    // and the room the window has: rows added now are shown only later.
    rows->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    if (parent)
        parent->installEventFilter(this);
    // A button disabled while its action runs drops the keyboard to
    // nothing: remembered, so the rebuild that follows gives it back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Only noted here: the panel may be in the middle of going away.
        if (old && !now && !old->isHidden() && isAncestorOf(old))
            m_lostFocus = old;
        else if (now)
            m_lostFocus.clear();
    });
    connect(&state, &DetailState::workChanged, this, &WorkPanel::rebuild);
    connect(&state, &DetailState::snapshotChanged, this, &WorkPanel::rebuild);
    // Conflicts come and go with the working list; 계속 waits on running operations.
    connect(&state, &DetailState::workingChangesChanged, this, &WorkPanel::rebuild);
    connect(&state, &DetailState::operatingChanged, this, &WorkPanel::rebuild);
    rebuild();
}

void WorkPanel::useStash(const StashInfo &stash, GitService::StashUse use)
{
    if (use != GitService::StashUse::Drop) {
        QCoro::connect(m_state.useStash(stash, use), this, [](const GitCLI::Output &) {});
        return;
    }
    // Dropped for good: asked first, naming it.
    auto *box = new QMessageBox(QMessageBox::Warning, tr("스태시 삭제"),
                                withParticles(tr("%1 (%2)을(를) 삭제할까요? 그 안의 변경은 되돌릴 수 없습니다.").arg(stash.name, stash.message)),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("stashDropConfirm"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *yes = box->addButton(tr("삭제"), QMessageBox::DestructiveRole);
    yes->setObjectName(QStringLiteral("stashDropYes"));
    QPushButton *no = box->addButton(tr("취소"), QMessageBox::RejectRole);
    box->setDefaultButton(no);
    connect(yes, &QPushButton::clicked, this, [this, stash] {
        QCoro::connect(m_state.useStash(stash, GitService::StashUse::Drop), this, [](const GitCLI::Output &) {});
    });
    box->open();
}

void WorkPanel::rebuild()
{
    // The keyboard stays in the panel: the control it was on is made anew
    // (or, gone with its row, the next like it) and gets the focus back.
    QWidget *had = QApplication::focusWidget();
    const std::optional<FocusKey> owed = std::exchange(m_owedFocus, std::nullopt);
    if (owed && (!had || had == m_standIn))
        m_pendingFocus = owed; // still on the stand-in: the user has not moved
    else if (had && isAncestorOf(had))
        m_pendingFocus = keyOf(had);
    else if (!had && m_lostFocus && isAncestorOf(m_lostFocus))
        m_pendingFocus = keyOf(m_lostFocus);
    m_lostFocus.clear();
    // Rows are rebuilt whole: a row is a layout holding its label and button.
    std::function<void(QLayoutItem *)> drop = [&](QLayoutItem *item) {
        if (QLayout *inner = item->layout()) {
            while (QLayoutItem *child = inner->takeAt(0))
                drop(child);
            delete inner; // the item is the layout itself
            return;
        }
        if (QWidget *w = item->widget()) {
            // Out of sight (and of the search for focus below) until it goes.
            w->hide();
            w->deleteLater();
        }
        delete item;
    };
    while (QLayoutItem *item = m_column->takeAt(0))
        drop(item);
    const RepoSnapshot snap = m_state.snapshot();
    const bool dark = ColorRoles::isDark(palette());
    const QColor background = palette().color(QPalette::Window);
    auto section = [&](const QString &title) {
        QLabel *label = plainLabel(title, this, true);
        m_column->addWidget(label);
        return label;
    };
    auto row = [&](QWidget *text, QPushButton *action = nullptr, QPushButton *first = nullptr) {
        auto *line = new QHBoxLayout;
        line->setContentsMargins(8, 0, 0, 0);
        line->addWidget(text, 1);
        for (QPushButton *button : {first, action}) {
            if (button)
                line->addWidget(button);
        }
        m_column->addLayout(line);
    };
    auto more = [&](qsizetype hidden) {
        if (hidden > 0)
            row(plainLabel(tr("외 %n개", nullptr, int(hidden)), this));
    };
    bool any = false;

    // A stash applied with conflicts leaves them with no operation under way.
    if ((snap.operation || !m_state.conflicts().isEmpty()) && !snap.errorMessage) {
        any = true;
        QLabel *title = section(snap.operation ? label(*snap.operation) : tr("충돌"));
        title->setObjectName(QStringLiteral("operationTitle"));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(ColorRoles::text(ColorRoles::Role::Magenta, background, dark).name()));
        // Finished here: the conflicts, a side to take for each, then 계속 or 중단.
        m_column->addWidget(new ConflictPanel(m_state, this));
    }

    const QList<LocalWork::BranchWork> &branches = m_state.branchWork();
    if (!branches.isEmpty()) {
        any = true;
        section(tr("이 컴퓨터에만 있는 브랜치 작업"));
        for (qsizetype i = 0; i < std::min<qsizetype>(branches.size(), shownRows); ++i) {
            const LocalWork::BranchWork b = branches.at(i);
            QString text = b.name;
            if (b.localOnlyCommits > 0)
                text += QStringLiteral("  \u2191") + QString::number(b.localOnlyCommits);
            if (b.upstreamGone)
                text += QStringLiteral("  ") + tr("(업스트림 삭제됨)");
            else if (!b.hasUpstream)
                text += QStringLiteral("  ") + tr("(업스트림 없음)");
            // One line: a long name shortens in the middle, keeping its marks.
            auto *name = new ElidedLabel(Qt::ElideMiddle, this);
            name->setText(text);
            name->setObjectName(QStringLiteral("branchWork"));
            auto *commits = new QPushButton(tr("커밋 보기"), this);
            commits->setObjectName(QStringLiteral("branchCommits"));
            commits->setAccessibleName(tr("%1 브랜치의 커밋 보기").arg(b.name));
            commits->setToolTip(tr("그래프에서 이 브랜치의 커밋을 봅니다"));
            connect(commits, &QPushButton::clicked, this, [this, b] { QCoro::connect(m_state.showBranchCommits(b.name), this, [] {}); });
            QPushButton *push = nullptr;
            if (b.hasUpstream && !b.upstreamGone && b.localOnlyCommits > 0) {
                push = new QPushButton(tr("푸시"), this);
                push->setObjectName(QStringLiteral("pushBranch"));
                push->setAccessibleName(tr("%1 브랜치 푸시").arg(b.name));
                push->setToolTip(tr("%1 브랜치를 %2/%3에 푸시합니다").arg(b.name, b.remote, remoteBranch(b.remoteRef)));
                push->setEnabled(!m_state.isOperating());
                connect(push, &QPushButton::clicked, this, [this, b] {
                    auto *box = new QMessageBox(QMessageBox::Question, tr("브랜치 푸시"),
                                                tr("브랜치: %1\n보낼 곳: %2 %3\n커밋 %4개를 푸시할까요?")
                                                    .arg(b.name, b.remote, remoteBranch(b.remoteRef))
                                                    .arg(b.localOnlyCommits),
                                                QMessageBox::NoButton, this);
                    box->setObjectName(QStringLiteral("pushBranchConfirm"));
                    box->setTextFormat(Qt::PlainText);
                    box->setAttribute(Qt::WA_DeleteOnClose);
                    QPushButton *yes = box->addButton(tr("푸시"), QMessageBox::AcceptRole);
                    box->addButton(tr("취소"), QMessageBox::RejectRole);
                    connect(box, &QMessageBox::finished, this, [this, box, yes, b] {
                        if (box->clickedButton() == yes)
                            QCoro::connect(m_state.pushBranch(b), this, [](const GitCLI::Output &) {});
                    });
                    box->open();
                });
            }
            if (!b.hasUpstream || b.upstreamGone) {
                // Nowhere to push to yet: published where the user picks.
                push = new QPushButton(tr("게시"), this);
                push->setObjectName(QStringLiteral("publishBranch"));
                push->setAccessibleName(tr("%1 브랜치 게시").arg(b.name));
                push->setEnabled(!m_state.isOperating());
                connect(push, &QPushButton::clicked, this, [this, b] { m_state.askPublish(b.name); });
            }
            row(name, push, commits);
        }
        more(branches.size() - shownRows);
    }

    const QList<StashInfo> &stashes = m_state.stashes();
    if (!stashes.isEmpty()) {
        any = true;
        section(tr("스태시 %n개", nullptr, int(snap.stashCount)));
        for (qsizetype i = 0; i < std::min<qsizetype>(stashes.size(), shownRows); ++i) {
            const StashInfo st = stashes.at(i);
            QString text = st.name + QStringLiteral("  ") + st.message;
            if (st.date)
                text += QStringLiteral("  \u00B7 ") + DateTexts::relative(*st.date);
            auto *line = new ElidedLabel(Qt::ElideMiddle, this);
            line->setText(text);
            line->setObjectName(QStringLiteral("stash"));
            auto *buttons = new QWidget(this);
            auto *rowButtons = new FlowLayout(buttons, FlowLayout::Align::Right, 4);
            // Its files and diff first, before anything is applied.
            auto *show = new QPushButton(tr("보기"), buttons);
            show->setObjectName(QStringLiteral("stashShow"));
            show->setAccessibleName(tr("%1: %2").arg(st.name, tr("보기")));
            show->setToolTip(tr("이 스태시의 파일과 diff를 봅니다"));
            show->setAccessibleDescription(line->text());
            connect(show, &QPushButton::clicked, this, [this, st] { m_state.showStash(st); });
            rowButtons->addWidget(show);
            const std::pair<QString, GitService::StashUse> uses[] = {{tr("적용"), GitService::StashUse::Apply},
                                                                     {tr("꺼내기"), GitService::StashUse::Pop},
                                                                     {tr("삭제"), GitService::StashUse::Drop}};
            for (const auto &[text, use] : uses) {
                auto *b = new QPushButton(text, buttons);
                b->setObjectName(use == GitService::StashUse::Apply ? QStringLiteral("stashApply")
                                 : use == GitService::StashUse::Pop ? QStringLiteral("stashPop")
                                                                    : QStringLiteral("stashDrop"));
                b->setAccessibleName(tr("%1: %2").arg(st.name, text));
                // Which stash, by its words: the name moves when another is pushed.
                b->setAccessibleDescription(line->text());
                b->setEnabled(!m_state.isOperating());
                const GitService::StashUse chosen = use;
                connect(b, &QPushButton::clicked, this, [this, st, chosen] { useStash(st, chosen); });
                rowButtons->addWidget(b);
            }
            // The text on a line of its own, the four buttons under it: side
            // by side they left the text a column too narrow to read.
            auto *said = new QHBoxLayout;
            said->setContentsMargins(8, 0, 0, 0);
            said->addWidget(line, 1);
            m_column->addLayout(said);
            m_column->addWidget(buttons);
        }
        more(snap.stashCount - std::min<qsizetype>(stashes.size(), shownRows));
    }

    if (!snap.worktrees.isEmpty() && !snap.errorMessage) {
        any = true;
        section(tr("연결된 작업 트리"));
        for (qsizetype i = 0; i < std::min<qsizetype>(snap.worktrees.size(), shownRows); ++i) {
            const WorktreeInfo &w = snap.worktrees.at(i);
            QStringList parts{w.path, w.branch};
            if (w.prunable)
                parts.append(tr("폴더 없음"));
            else if (w.errorMessage)
                parts.append(*w.errorMessage);
            if (w.operation)
                parts.append(label(*w.operation));
            if (w.changedCount > 0)
                parts.append(tr("변경 %1").arg(w.changedCount));
            QLabel *line = plainLabel(parts.join(QStringLiteral("  \u00B7 ")), this);
            line->setObjectName(QStringLiteral("worktree"));
            QPushButton *open = nullptr;
            if (!w.prunable) {
                open = new QPushButton(tr("열기"), this);
                open->setObjectName(QStringLiteral("openWorktree"));
                open->setAccessibleName(tr("작업 트리 열기: %1").arg(w.path));
                open->setToolTip(tr("이 작업 트리를 목록에 추가하고 저장소 창으로 엽니다"));
                const QString path = w.path;
                connect(open, &QPushButton::clicked, this, [this, path] { m_state.openWorktree(path); });
            }
            row(line, open);
        }
        more(snap.worktrees.size() - shownRows);
    }
    setVisible(any);
    // The new rows shown now: a layout shows what is added to it only by a
    // queued call, and until then counts it as nothing, which left the
    // panel the height of its margins.
    for (QWidget *child : m_scroll->widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
    }
    fit();
    // A second rebuild before the first one's focus was given keeps what
    // the first one took: by then the keyboard was already out of the panel.
    if (m_pendingFocus)
        QTimer::singleShot(0, this, &WorkPanel::restoreFocus);
}

WorkPanel::FocusKey WorkPanel::keyOf(QWidget *control) const
{
    const QList<QPushButton *> same = findChildren<QPushButton *>(control->objectName());
    return {control->objectName(), control->accessibleName(), control->accessibleDescription(),
            int(same.indexOf(qobject_cast<QPushButton *>(control)))};
}

void WorkPanel::restoreFocus()
{
    if (!m_pendingFocus)
        return;
    const FocusKey key = *std::exchange(m_pendingFocus, std::nullopt);
    // The rows of the last rebuild: not the old ones, hidden on their way out.
    auto current = [this](QPushButton *b) {
        for (QWidget *w = b; w && w != this; w = w->parentWidget()) {
            if (w->isHidden() && w->testAttribute(Qt::WA_WState_ExplicitShowHide))
                return false;
        }
        return true;
    };
    auto usable = [&](QPushButton *b) { return b->isEnabled() && current(b); };
    QList<QPushButton *> same;
    for (QPushButton *b : findChildren<QPushButton *>(key.objectName)) {
        if (usable(b))
            same.append(b);
    }
    QPushButton *next = nullptr;
    for (QPushButton *b : std::as_const(same)) {
        if (!next && b->accessibleName() == key.accessibleName && b->accessibleDescription() == key.accessibleDescription)
            next = b;
    }
    // Its row gone: the same button of the row that took its place.
    if (!next && !same.isEmpty())
        next = same.at(std::clamp(key.index, 0, int(same.size()) - 1));
    // No such row left: the step that comes next, else whatever the panel has.
    bool owed = false;
    if (!next) {
        // The old panel's 계속, on its way out, may be found first.
        for (QPushButton *go : findChildren<QPushButton *>(QStringLiteral("continueOperation"))) {
            if (!current(go))
                continue;
            if (go->isEnabled())
                next = go;
            else
                owed = true; // waits on the run that resolved the last conflict: given once it ends
        }
    }
    if (!next) {
        for (QPushButton *b : findChildren<QPushButton *>()) {
            if (usable(b)) {
                next = b;
                break;
            }
        }
    }
    m_standIn.clear();
    if (owed) {
        // Without this the keyboard stayed on the stand-in (중단) once 계속 came back.
        m_owedFocus = key;
        m_standIn = next;
    }
    if (!next)
        return;
    // Shown now rather than by the layout's queued call, so it can take the keyboard.
    for (QWidget *w = next; w && w != this; w = w->parentWidget()) {
        if (w->isHidden() && !w->testAttribute(Qt::WA_WState_ExplicitShowHide))
            w->show();
    }
    next->setFocus(Qt::OtherFocusReason);
}

bool WorkPanel::eventFilter(QObject *watched, QEvent *event)
{
    const bool rowsChanged = watched == m_scroll->widget() && event->type() == QEvent::LayoutRequest;
    const bool roomChanged = (watched == parentWidget() || watched == m_scroll->viewport()) && event->type() == QEvent::Resize;
    if (rowsChanged || roomChanged)
        fit();
    return QFrame::eventFilter(watched, event);
}

int WorkPanel::rowsHeight(int width) const
{
    return m_column->hasHeightForWidth() ? m_column->totalHeightForWidth(width) : m_column->totalSizeHint().height();
}

void WorkPanel::fit()
{
    // As tall as its rows, so every button shows; past a share of the column
    // it scrolls, and the file list below keeps room for a few files.
    QWidget *rows = m_scroll->widget();
    const int width = m_scroll->width() - 2 * m_scroll->frameWidth();
    int content = rowsHeight(width);
    int cap = content;
    if (QWidget *column = parentWidget(); column && column->layout()) {
        // What the rest of the column needs: everything but this panel at
        // its least, the file list (the part that stretches) a row or two.
        auto *box = qobject_cast<QBoxLayout *>(column->layout());
        QLayout *layout = column->layout();
        const QMargins margins = layout->contentsMargins();
        int others = margins.top() + margins.bottom();
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget() == this || item->isEmpty())
                continue;
            others += (box && box->stretch(i) > 0) ? std::max(listRoom, item->minimumSize().height()) : item->minimumSize().height();
            others += std::max(0, layout->spacing());
        }
        cap = std::min(column->height() * maxShareOfColumn / 100, column->height() - others);
        cap = std::max(cap, leastHeight);
    }
    if (content > cap)
        content = rowsHeight(width - m_scroll->verticalScrollBar()->sizeHint().width());
    const int height = std::min(content, cap) + 2 * m_scroll->frameWidth();
    if (rows->minimumHeight() != content)
        rows->setMinimumHeight(content);
    if (m_scroll->minimumHeight() != height || m_scroll->maximumHeight() != height)
        m_scroll->setFixedHeight(height);
    // The scroll area sizes its rows again now, not at its next resize.
    m_scroll->setWidgetResizable(true);
}

} // namespace velmara
