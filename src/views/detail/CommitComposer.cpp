/*
 * Builds the commit form and keeps it in step with DetailState, which holds the message draft and
 * the push choice. Edits and ticks go into the state through its setters; the state's signals come
 * back to update(), which rewrites the labels, the button and the blocked reason from it. The
 * comparisons in update() keep that round trip from writing back what the widgets already show.
 * Pressing the button starts commitStaged(), and the outcome is seen only through those same
 * signals.
 */
#include "CommitComposer.h"
#include "views/common/ColorRoles.h"

#include "DetailState.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace velmara {

CommitComposer::CommitComposer(DetailState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    m_message = new QPlainTextEdit(this);
    m_message->setObjectName(QStringLiteral("commitMessage"));
    m_message->setPlaceholderText(tr("커밋 메시지"));
    m_message->setAccessibleName(tr("커밋 메시지"));
    // Tab moves the focus on to the next control instead of being typed into the message.
    m_message->setTabChangesFocus(true);
    m_message->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Escape leaves the field instead of closing the window over the text.
    m_message->installEventFilter(this);
    column->addWidget(m_message);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_staged = new QLabel(this);
    m_staged->setObjectName(QStringLiteral("stagedCount"));
    QFont caption = m_staged->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_staged->setFont(caption);
    m_pushAfter = new QCheckBox(tr("커밋 후 바로 푸시"), this);
    m_pushAfter->setObjectName(QStringLiteral("pushAfterCommit"));
    m_pushAfter->setFont(caption);
    m_pushAfter->setToolTip(tr("커밋이 성공하면 이어서 푸시합니다 (업스트림이 없으면 origin 에 생성)"));
    m_commit = new QPushButton(this);
    m_commit->setObjectName(QStringLiteral("commit"));
    // As wide as its longer label: ticking "커밋 후 바로 푸시" must not move
    // the box under the pointer.
    {
        // Never shown, only measured: it wears the icon and style of the pushing look for both
        // texts, and the wider result becomes the least width of the real button.
        QPushButton probe;
        probe.setIcon(QIcon(QStringLiteral(":/icons/arrow.up.circle.fill.white.svg")));
        probe.setStyleSheet(ColorRoles::filledButtonStyle(ColorRoles::Role::Orange));
        int widest = 0;
        for (const QString &text : {tr("커밋 + 푸시"), tr("커밋")}) {
            probe.setText(text);
            widest = std::max(widest, probe.sizeHint().width());
        }
        m_commit->setMinimumWidth(widest);
    }
    row->addWidget(m_staged);
    row->addStretch(1);
    row->addWidget(m_pushAfter);
    row->addWidget(m_commit);
    column->addLayout(row);
    m_blocked = new QLabel(this);
    m_blocked->setObjectName(QStringLiteral("commitBlocked"));
    m_blocked->setTextFormat(Qt::PlainText);
    m_blocked->setWordWrap(true);
    m_blocked->setFont(caption);
    ColorRoles::setTextRole(m_blocked, ColorRoles::Role::Magenta);
    m_blocked->hide();
    column->addWidget(m_blocked);

    // When the state reports the edit back, update() finds the same text in the field and leaves
    // it alone, so the cursor stays where the user types.
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        m_state.setCommitMessage(m_message->toPlainText());
        fitMessageHeight();
    });
    connect(m_pushAfter, &QCheckBox::toggled, &m_state, &DetailState::setPushAfterCommit);
    // The enabled look dates from the last update(), so canCommit() is asked again at the moment
    // of the click.
    connect(m_commit, &QPushButton::clicked, this, [this] {
        if (m_state.canCommit())
            QCoro::connect(m_state.commitStaged(), this, [] {});
    });
    // The braces need signal pointers of one type for the loop to deduce it; a signal with other
    // arguments needs a connect of its own.
    for (auto signal : {&DetailState::workingChangesChanged, &DetailState::operatingChanged, &DetailState::commitMessageChanged,
                        &DetailState::pushAfterCommitChanged, &DetailState::snapshotChanged})
        connect(&state, signal, this, &CommitComposer::update);
    // Both calls reach through the child pointers, so they come after every widget is made.
    // update() also brings in a draft the state already holds.
    fitMessageHeight();
    update();
}

bool CommitComposer::eventFilter(QObject *watched, QEvent *event)
{
    // Only a bare Escape is taken; with a modifier held it goes on to the editor as usual.
    if (watched == m_message && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
        // The next Escape, from outside the field, closes the window; the
        // message stays as the repository's draft.
        Q_EMIT messageLeft();
        // A listener to messageLeft() may already have moved the focus, and then there is nothing
        // left to clear.
        if (m_message->hasFocus())
            m_message->clearFocus();
        // Returning true keeps the key from the editor, and accepting it keeps it from travelling
        // on to the parent widgets.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Blocks are the lines the user ended, not the wrapped ones: 1 block gives two lines, 3 give
// three, 9 give four.
void CommitComposer::fitMessageHeight()
{
    // Grows with the message from two lines to four, then scrolls.
    const int lines = std::clamp(int(m_message->document()->blockCount()), 2, 4);
    const int line = m_message->fontMetrics().lineSpacing();
    // With a line of 17 pixels, a margin of 4 and a frame of 1, two lines come to 34 + 8 + 2 = 44.
    m_message->setFixedHeight(lines * line + 2 * int(m_message->document()->documentMargin()) + 2 * m_message->frameWidth());
}

// Hides QWidget::update(): an unqualified call in this class refreshes from the state and does not
// ask for a repaint.
void CommitComposer::update()
{
    // Only a different text is written, because setPlainText() drops the cursor position and the
    // undo history.
    if (m_message->toPlainText() != m_state.commitMessage())
        m_message->setPlainText(m_state.commitMessage());
    const qsizetype staged = m_state.stagedCount();
    m_staged->setText(tr("%n개 파일 스테이징됨", nullptr, int(staged)));
    ColorRoles::setTextRole(m_staged, staged >= 1 ? ColorRoles::Role::Blue : ColorRoles::Role::SecondaryText);
    const bool pushAfter = m_state.pushAfterCommit();
    if (m_pushAfter->isChecked() != pushAfter)
        m_pushAfter->setChecked(pushAfter);
    m_commit->setText(pushAfter ? tr("커밋 + 푸시") : tr("커밋"));
    m_commit->setIcon(QIcon(pushAfter ? QStringLiteral(":/icons/arrow.up.circle.fill.white.svg")
                                      : QStringLiteral(":/icons/checkmark.circle.fill.svg")));
    m_commit->setStyleSheet(ColorRoles::filledButtonStyle(pushAfter ? ColorRoles::Role::Orange : ColorRoles::Role::Accent));
    m_commit->setEnabled(m_state.canCommit());
    // Why 커밋 cannot be pressed, said beside it rather than by git afterwards.
    const QString blocked = m_state.commitBlockedReason();
    // An empty reason also clears the tool tip and the description that an earlier one left on the
    // button.
    m_blocked->setText(blocked);
    m_blocked->setVisible(!blocked.isEmpty());
    m_commit->setToolTip(blocked);
    m_commit->setAccessibleDescription(blocked);
}

} // namespace velmara
