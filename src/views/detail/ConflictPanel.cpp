/*
 * Lays out what can be done about an operation git has stopped in, or about conflicts left with
 * none under way. The constructor reads the snapshot and the conflicts once and builds every
 * widget from them; nothing here listens for later changes, so a panel shows the moment it was
 * made. OperationRules supplies the wording and the rule for continuing, while the buttons hand
 * the work to DetailState. Only aborting takes a detour, through the question in confirmAbort().
 */
#include "ConflictPanel.h"

#include "DetailState.h"
#include "OperationRules.h"
#include "views/common/ElidedLabel.h"
#include "views/common/FlowLayout.h"
#include "views/common/PlainText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

#include <qcoro/qcorotask.h>

namespace velmara {

namespace {
// Plain text, because the words can carry a branch name, which must appear exactly as it is.
QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The accessible name is the text as given, while the face carries what PlainText::label() makes
// of it. An empty tip sets no tool tip.
QPushButton *button(const QString &text, const QString &name, const QString &tip, QWidget *parent)
{
    auto *b = new QPushButton(PlainText::label(text), parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    if (!tip.isEmpty())
        PlainText::setToolTip(b, tip);
    return b;
}
} // namespace

ConflictPanel::ConflictPanel(DetailState &state, QWidget *parent) : QFrame(parent), m_state(state)
{
    setObjectName(QStringLiteral("conflictPanel"));
    const RepoSnapshot snap = state.snapshot();
    // With no operation, op stands at Merge: the side buttons borrow their names from it, while
    // the title, the words and the explanation are replaced by those for a stash.
    const RepoOperation op = snap.operation.value_or(RepoOperation::Merge);
    // Conflicts with nothing under way: a stash applied over changed files.
    const bool standalone = !snap.operation;
    const QList<WorkingChange> conflicts = state.conflicts();
    setAccessibleName(standalone ? tr("충돌") : label(op));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 0, 0);
    column->setSpacing(4);

    QLabel *words = wrapped(standalone ? tr("스태시를 적용하다 충돌한 파일 %n개: 파일마다 한쪽을 고르거나 편집기에서 고친 뒤 "
                                             "해결됨으로 표시하세요.",
                                             nullptr, int(conflicts.size()))
                                       : OperationRules::state(op, conflicts.size()),
                            this);
    words->setObjectName(QStringLiteral("operationState"));
    column->addWidget(words);

    // A bisect has no sides to take, and with no conflicts left only the words and the actions
    // remain.
    if (op != RepoOperation::Bisect && !conflicts.isEmpty()) {
        OperationRules::Sides sides = OperationRules::sides(op, snap.branch);
        if (standalone)
            sides.explanation = tr("'내 것'은 지금 브랜치 %1의 내용, '상대 것'은 적용한 스태시의 변경입니다.").arg(snap.branch);
        if (!sides.explanation.isEmpty()) {
            QLabel *which = wrapped(sides.explanation, this);
            which->setObjectName(QStringLiteral("conflictSides"));
            column->addWidget(which);
        }
        // A few rows, each its path on one line (a long one shortens in the
        // middle, whole in its tool tip) and its buttons under it, on as many
        // lines as the language's words need; the rest are counted, and the
        // working list below names every one.
        for (const WorkingChange &conflict : conflicts.mid(0, shownRows)) {
            auto *name = new ElidedLabel(Qt::ElideMiddle, this);
            name->setText(conflict.displayPath);
            name->setObjectName(QStringLiteral("conflictFile"));
            name->setMinimumWidth(80);
            column->addWidget(name);
            // Made without a parent; addLayout() below hands it to the column.
            auto *line = new FlowLayout(nullptr, FlowLayout::Align::Right, 4);
            QPushButton *mine = button(sides.mine, QStringLiteral("takeMine"), sides.explanation, this);
            QPushButton *theirs = button(sides.theirs, QStringLiteral("takeTheirs"), sides.explanation, this);
            QPushButton *edit = button(tr("편집기에서 열기"), QStringLiteral("editConflict"), QString(), this);
            QPushButton *done = button(tr("해결됨으로 표시"), QStringLiteral("markResolved"),
                                       tr("고친 내용을 스테이징해 이 파일의 충돌을 끝냅니다"), this);
            // Each button says which file it is for, to a screen reader.
            for (QPushButton *b : {mine, theirs, edit, done})
                b->setAccessibleDescription(conflict.path);
            // True takes the side called mine, false the other. The conflict is captured by copy,
            // since the list it comes from ends with the constructor. The answer is awaited on
            // behalf of the state and not the panel, so it does not matter if the panel is gone
            // before git finishes; the other verbs do the same.
            connect(mine, &QPushButton::clicked, this, [this, conflict] {
                QCoro::connect(m_state.takeSide(conflict, true), &m_state, [](const GitCLI::Output &) {});
            });
            connect(theirs, &QPushButton::clicked, this, [this, conflict] {
                QCoro::connect(m_state.takeSide(conflict, false), &m_state, [](const GitCLI::Output &) {});
            });
            connect(edit, &QPushButton::clicked, this, [this, conflict] { m_state.openInEditor(conflict); });
            // Unlike taking a side, this keeps what the user has made of the file and only ends
            // its conflict.
            connect(done, &QPushButton::clicked, this, [this, conflict] {
                QCoro::connect(m_state.markResolved(conflict), &m_state, [](const GitCLI::Output &) {});
            });
            for (QPushButton *b : {mine, theirs, edit, done})
                line->addWidget(b);
            column->addLayout(line);
        }
        // With 9 conflicts, six get rows and this line counts the other 3.
        if (conflicts.size() > shownRows) {
            QLabel *rest = wrapped(tr("외 %n개: 아래 변경사항에서 골라 diff를 보고, 하나씩 해결하면 여기 올라옵니다", nullptr,
                                      int(conflicts.size() - shownRows)),
                                   this);
            rest->setObjectName(QStringLiteral("conflictsMore"));
            column->addWidget(rest);
        }
    }

    // Nothing is under way, so there is nothing to skip, abort or continue.
    if (standalone)
        return;
    auto *actions = new FlowLayout(nullptr, FlowLayout::Align::Right, 6);
    if (op != RepoOperation::Bisect) {
        // Offered only for the operations that GitService says can leave out a step.
        if (GitService::canSkip(op)) {
            QPushButton *skip = button(tr("건너뛰기"), QStringLiteral("skipStep"), tr("지금 적용하려던 커밋(패치)을 빼고 다음으로 넘어갑니다"), this);
            connect(skip, &QPushButton::clicked, this, [this] {
                QCoro::connect(m_state.finishOperation(GitService::Finish::Skip), &m_state, [](const GitCLI::Output &) {});
            });
            actions->addWidget(skip);
        }
    }
    if (op == RepoOperation::Bisect) {
        // The commit git checked out, marked as the user found it.
        const std::tuple<QString, QString, QString, GitService::BisectMark> marks[] = {
            {tr("좋음"), QStringLiteral("bisectGood"), tr("지금 꺼낸 커밋에는 문제가 없습니다"), GitService::BisectMark::Good},
            {tr("나쁨"), QStringLiteral("bisectBad"), tr("지금 꺼낸 커밋에 문제가 있습니다"), GitService::BisectMark::Bad},
            {tr("건너뛰기"), QStringLiteral("bisectSkip"), tr("지금 꺼낸 커밋은 확인할 수 없어 건너뜁니다"), GitService::BisectMark::Skip}};
        // The three marks differ only in words and value, so one loop builds them; their object
        // names keep them apart.
        for (const auto &[text, name, tip, mark] : marks) {
            QPushButton *b = button(text, name, tip, this);
            // Read once while building, so a panel made while git is at work has these buttons
            // off.
            b->setEnabled(!state.isOperating());
            // Before C++20 a lambda cannot capture a structured binding, so the mark is copied to
            // an ordinary variable.
            const GitService::BisectMark chosen = mark;
            connect(b, &QPushButton::clicked, this, [this, chosen] {
                QCoro::connect(m_state.markBisect(chosen), &m_state, [](const GitCLI::Output &) {});
            });
            actions->addWidget(b);
        }
    }
    // Every operation can be aborted, a bisect included, and the label names which one it is.
    QPushButton *abort = button(OperationRules::abortLabel(op), QStringLiteral("abortOperation"), QString(), this);
    connect(abort, &QPushButton::clicked, this, &ConflictPanel::confirmAbort);
    actions->addWidget(abort);
    if (op != RepoOperation::Bisect) {
        QPushButton *next = button(tr("계속"), QStringLiteral("continueOperation"), QString(), this);
        // Two conditions: the rules must allow it for the number of conflicts still open, and no
        // other git work may be running.
        next->setEnabled(OperationRules::canContinue(op, conflicts.size()) && !state.isOperating());
        connect(next, &QPushButton::clicked, this, [this] {
            QCoro::connect(m_state.finishOperation(GitService::Finish::Continue), &m_state, [](const GitCLI::Output &) {});
        });
        actions->addWidget(next);
    }
    column->addLayout(actions);
}

// Reads the snapshot afresh, because the operation may have ended since the panel was built; then
// there is nothing left to ask about.
void ConflictPanel::confirmAbort()
{
    const RepoSnapshot snap = m_state.snapshot();
    if (!snap.operation)
        return;
    // Belongs to the window and not to the panel, so replacing the panel does not take the open
    // question with it. It deletes itself when closed.
    auto *ask = new QMessageBox(QMessageBox::Warning, OperationRules::abortLabel(*snap.operation),
                                OperationRules::abortQuestion(*snap.operation, snap.branch), QMessageBox::NoButton, window());
    ask->setObjectName(QStringLiteral("abortQuestion"));
    ask->setTextFormat(Qt::PlainText);
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *yes = ask->addButton(OperationRules::abortLabel(*snap.operation), QMessageBox::DestructiveRole);
    yes->setObjectName(QStringLiteral("abortConfirm"));
    ask->addButton(tr("취소"), QMessageBox::RejectRole)->setObjectName(QStringLiteral("abortKeep"));
    ask->setDefaultButton(qobject_cast<QPushButton *>(ask->buttons().last()));
    // The lambda holds the state and not this panel, and the state is also the receiver, so the
    // abort still runs if the panel has gone while the question was open.
    DetailState *state = &m_state;
    connect(yes, &QPushButton::clicked, state, [state] {
        QCoro::connect(state->finishOperation(GitService::Finish::Abort), state, [](const GitCLI::Output &) {});
    });
    // Returns at once; the answer comes through the click connected above.
    ask->open();
}

} // namespace velmara
