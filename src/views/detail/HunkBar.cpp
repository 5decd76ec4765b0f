/*
 * Shows which part of a working file's diff the text cursor or selection covers, and stages,
 * unstages or discards just that part. Each diffShown caches the sections and lines. Cursor,
 * selection and busy-state changes then make update() recompute the target from that cache and set
 * the label, buttons and marked lines. Buttons and keys both end in applyHunks() with that target.
 * The side acted on is remembered until the next diffShown, so the cursor can move to another hunk
 * of the same side.
 */
#include "HunkBar.h"

#include "DetailState.h"
#include "views/common/ColorRoles.h"
#include "views/detail/DiffView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

namespace velmara {

using namespace HunkRules;

HunkBar::HunkBar(DetailState &state, DiffView &view, QWidget *parent) : QWidget(parent), m_state(state), m_view(view)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("hunkTarget"));
    m_label->setToolTip(tr("다음 헝크 N, 이전 헝크 P, 줄 선택 Shift+화살표"));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    ColorRoles::setTextRole(m_label, ColorRoles::Role::SecondaryText);
    row->addWidget(m_label, 1);

    // The tip doubles as the accessible description, so a screen reader gets the same explanation
    // and shortcut as the tooltip.
    auto button = [this, row](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAccessibleDescription(tip);
        row->addWidget(b);
        return b;
    };
    m_stage = button(QStringLiteral("hunkStage"), tr("스테이지"), tr("커서가 있는 헝크나 선택한 줄을 스테이징합니다 (S)"));
    m_unstage = button(QStringLiteral("hunkUnstage"), tr("스테이징 취소"),
                       tr("커서가 있는 헝크나 선택한 줄을 스테이징에서 뺍니다 (U)"));
    m_discard = button(QStringLiteral("hunkDiscard"), tr("버리기…"),
                       tr("커서가 있는 헝크나 선택한 줄을 작업 폴더에서 버립니다. 먼저 묻습니다 (Delete)"));
    connect(m_stage, &QPushButton::clicked, this, [this] { act(Action::Stage); });
    connect(m_unstage, &QPushButton::clicked, this, [this] { act(Action::Unstage); });
    connect(m_discard, &QPushButton::clicked, this, &HunkBar::askDiscard);

    // The key filter sits on the text view because that is the widget holding focus while the user
    // moves through the diff.
    QPlainTextEdit *text = m_text = m_view.textView();
    text->installEventFilter(this);
    connect(text, &QPlainTextEdit::cursorPositionChanged, this, &HunkBar::update);
    connect(text, &QPlainTextEdit::selectionChanged, this, &HunkBar::update);
    // The cache has to be refreshed before the cursor moves, since moveToNextHunk() looks its
    // hunks up in m_sections and the line numbers of the previous text no longer apply.
    connect(&m_view, &DiffView::diffShown, this, [this] {
        m_sections = m_state.hunkSections();
        m_lines = splitLines(m_state.diff().text);
        if (m_actedOn)
            moveToNextHunk(*m_actedOn);
        // Cleared after one use, so a later reload that no action here caused leaves the cursor
        // where it is.
        m_actedOn.reset();
        // Needed even after a move: the cursor may not have changed position while the sections
        // under it did, and m_target still indexes the old list.
        update();
    });
    connect(&m_state, &DetailState::operatingChanged, this, &HunkBar::update);
    update();
}

// Recomputes the target and everything derived from it. It hides QWidget::update(), so calling it
// here does not schedule a repaint.
void HunkBar::update()
{
    const QPlainTextEdit *text = m_view.textView();
    const QTextCursor cursor = text->textCursor();
    const QTextDocument *document = text->document();
    const int line = cursor.blockNumber();
    int anchor = document->findBlock(cursor.anchor()).blockNumber();
    // A selection ending at the start of a line does not take that line.
    int end = line;
    if (cursor.hasSelection()) {
        const int upper = std::max(cursor.anchor(), cursor.position());
        const QTextBlock last = document->findBlock(upper);
        if (last.position() == upper && last.blockNumber() > std::min(anchor, line)) {
            if (cursor.position() > cursor.anchor())
                end = last.blockNumber() - 1;
            else
                anchor = last.blockNumber() - 1;
        }
    }
    m_target = target(m_sections, anchor, end, cursor.hasSelection());

    const Section *section = m_target.valid() ? &m_sections.at(m_target.section) : nullptr;
    // While another operation runs all three buttons are disabled, which also blocks the S, U and
    // Delete keys, as eventFilter() checks the buttons.
    const bool idle = !m_state.isOperating();
    m_stage->setEnabled(idle && section && allows(*section, Action::Stage));
    m_discard->setEnabled(idle && section && allows(*section, Action::Discard));
    m_unstage->setEnabled(idle && section && allows(*section, Action::Unstage));
    // Stage and discard appear together and unstage replaces them on the staged side. With no
    // section the stage pair stays visible but disabled.
    m_stage->setVisible(!section || section->side == Side::Unstaged);
    // isVisibleTo(this) asks whether the button would show if the bar did. Plain isVisible() would
    // be false whenever the bar itself is hidden, and the wrong buttons would come up.
    m_discard->setVisible(m_stage->isVisibleTo(this));
    m_unstage->setVisible(!m_stage->isVisibleTo(this));

    QString words;
    if (section) {
        const Count c = count(m_lines, *section, m_target);
        // A selection can lie wholly on context or header lines. The target is then valid but
        // changes nothing, so the actions are turned off while the label reports 0 and 0.
        if (c.isEmpty()) {
            m_stage->setEnabled(false);
            m_unstage->setEnabled(false);
            m_discard->setEnabled(false);
        }
        words = (cursor.hasSelection() ? tr("선택한 줄: 추가 %1줄, 삭제 %2줄") : tr("이 헝크: 추가 %1줄, 삭제 %2줄"))
                    .arg(c.added)
                    .arg(c.removed);
    } else {
        // Without a target the label explains why, from specific to general: the section under the
        // cursor is whole-file only, the change itself cannot be split, or the cursor is merely
        // outside a hunk.
        for (const Section &s : std::as_const(m_sections)) {
            if (line >= s.first && line <= s.last && !s.wholeFileOnly.isEmpty())
                words = s.wholeFileOnly;
        }
        if (words.isEmpty() && m_state.selection()) {
            if (const auto *w = std::get_if<DiffSelection::Working>(&m_state.selection()->value()))
                words = wholeFileReason(w->change);
        }
        if (words.isEmpty() && !m_sections.isEmpty())
            words = tr("헝크 안을 클릭하거나 줄을 선택하면 그 부분만 스테이징하거나 버릴 수 있습니다");
    }
    m_label->setText(words);
    m_label->setAccessibleName(words);
    // No words means there is nothing to explain or act on, so the bar gives up its space.
    setVisible(!words.isEmpty());
    // -1 for both ends stands for no marked lines.
    m_view.setMarkedLines(section ? m_target.from : -1, section ? m_target.to : -1);
}

QString HunkBar::description() const
{
    return m_label->text();
}

// Hunks are visited in line order. A cursor already inside a hunk of this side stays put;
// otherwise the first hunk starting at or below it wins, and failing that the last one above. With
// hunks at 5-9 and 20-30, a cursor on 12 goes to 20 and one on 40 also goes to 20.
void HunkBar::moveToNextHunk(Side side)
{
    // After a part was taken, the next one of the same side is under the
    // cursor: S pressed again takes the next hunk.
    QPlainTextEdit *text = m_view.textView();
    const int line = text->textCursor().blockNumber();
    const Hunk *next = nullptr;
    const Hunk *last = nullptr;
    for (const Section &section : std::as_const(m_sections)) {
        if (section.side != side)
            continue;
        for (const Hunk &hunk : section.hunks) {
            if (line >= hunk.header && line <= hunk.last)
                return;
            if (hunk.header >= line && !next)
                next = &hunk;
            last = &hunk;
        }
    }
    if (!next)
        next = last;
    if (!next)
        return;
    text->setTextCursor(QTextCursor(text->document()->findBlockByNumber(next->header)));
    text->ensureCursorVisible();
}

// The binary searches below need the headers in ascending order, which holds because sections and
// their hunks are stored in text order.
void HunkBar::stepHunk(int step)
{
    // Every hunk of the file in the order shown, whichever side it is on.
    QList<int> headers;
    for (const Section &section : std::as_const(m_sections)) {
        for (const Hunk &hunk : section.hunks)
            headers.append(hunk.header);
    }
    const int line = m_text->textCursor().blockNumber();
    int to = -1;
    if (step > 0) {
        const auto next = std::upper_bound(headers.cbegin(), headers.cend(), line);
        to = next == headers.cend() ? -1 : *next;
    } else {
        // The start of the hunk the cursor is in, then the one before.
        const auto at = std::lower_bound(headers.cbegin(), headers.cend(), line);
        to = at == headers.cbegin() ? -1 : *std::prev(at);
    }
    if (to < 0)
        return;
    m_text->setTextCursor(QTextCursor(m_text->document()->findBlockByNumber(to)));
    m_text->ensureCursorVisible();
}

// Callers come from the buttons and keys, and the target is whatever update() last computed. The
// diff text goes along because the target's line numbers mean something only within it.
void HunkBar::act(Action action)
{
    if (!m_target.valid())
        return;
    // Recorded before the call so that the diffShown handler finds it when the diff is read again.
    m_actedOn = m_sections.at(m_target.section).side;
    QCoro::connect(m_state.applyHunks(action, m_target, m_state.diff().text), this, [](const GitCLI::Output &) {});
}

void HunkBar::askDiscard()
{
    // An enabled button implies a valid target with at least one changed line, which the section
    // lookup below relies on.
    if (!m_discard->isEnabled())
        return;
    // Target, text and side are copied now because the box does not block: the diff may be
    // reloaded while the question is open, and the answer must apply to the lines that were
    // counted in it.
    const Target chosen = m_target;
    const QString shownText = m_state.diff().text;
    const Count c = count(splitLines(shownText), m_sections.at(chosen.section), chosen);
    QString path;
    if (const auto *w = std::get_if<DiffSelection::Working>(&m_state.selection()->value()))
        path = w->change.displayPath;
    auto *box = new QMessageBox(QMessageBox::Warning, tr("변경 버리기"),
                                tr("%1에서 추가 %2줄, 삭제 %3줄을 버릴까요?").arg(path).arg(c.added).arg(c.removed),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("hunkDiscardConfirm"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(tr("작업 폴더의 파일에서 이 변경을 되돌립니다. 버린 내용은 되살릴 수 없습니다."));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *yes = box->addButton(tr("버리기"), QMessageBox::DestructiveRole);
    yes->setObjectName(QStringLiteral("hunkDiscardYes"));
    QPushButton *no = box->addButton(tr("취소"), QMessageBox::RejectRole);
    // Enter answers with cancel, since discarded lines cannot be brought back.
    box->setDefaultButton(no);
    const Side side = m_sections.at(chosen.section).side;
    connect(yes, &QPushButton::clicked, this, [this, chosen, shownText, side] {
        m_actedOn = side;
        QCoro::connect(m_state.applyHunks(Action::Discard, chosen, shownText), this, [](const GitCLI::Output &) {});
    });
    box->open();
}

bool HunkBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out so that Delete on the number pad works too. With Shift,
        // Ctrl or Alt held the key goes on to the text view.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (key->key() == Qt::Key_S && m_stage->isVisibleTo(this) && m_stage->isEnabled()) {
                act(Action::Stage);
                return true;
            }
            if (key->key() == Qt::Key_U && m_unstage->isVisibleTo(this) && m_unstage->isEnabled()) {
                act(Action::Unstage);
                return true;
            }
            // Consumed even when there is no hunk to go to, unlike the action keys, which pass
            // through when their button is hidden or disabled.
            if (key->key() == Qt::Key_N || key->key() == Qt::Key_P) {
                stepHunk(key->key() == Qt::Key_N ? 1 : -1);
                return true;
            }
            if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && m_discard->isVisibleTo(this)
                && m_discard->isEnabled()) {
                askDiscard();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmara
