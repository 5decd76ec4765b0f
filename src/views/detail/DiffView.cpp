/*
 * Shows one git diff as read-only, coloured, selectable text under a title row. setDiff keeps the
 * diff it is given and passes on to render, which condenses it or takes it whole, works out which
 * rows stand for omitted lines and hands text and rows to the text view. The view stores those
 * rows as block state, which the highlighter (text colour) and paintEvent (bands behind the text)
 * check before they ask kindOf about a line. showWhole runs render again on the kept diff. An
 * accessible interface of its own tells screen readers where each character is drawn.
 */
#include "DiffView.h"
#include "views/common/Painting.h"
#include "views/common/ColorRoles.h"

#include "views/common/ElidedLabel.h"
#include "platform/Settings.h"
#include "git/DiffCondense.h"
#include "git/GitService.h"
#include "views/common/Divider.h"
#include "views/common/FlowLayout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

#include <limits>

namespace velmara {

namespace {

// Read by applyFont and compared in the constructor's valueChanged handler, so a changed size
// reaches open views only while both use this key.
const QString fontKey = QStringLiteral("diffFontSize");

using Painting::faded;

QColor cyan(const QPalette &p)
{
    return ColorRoles::text(ColorRoles::Role::Teal, p);
}
QColor green(const QPalette &p)
{
    return ColorRoles::text(ColorRoles::Role::Green, p);
}
QColor red(const QPalette &p)
{
    return ColorRoles::text(ColorRoles::Role::Red, p);
}

// The omission row is the document's last block when lines were left out.
constexpr int omissionState = 1;

// Gives each block one format over its whole length. It reads the block state and never sets it,
// so setLines must have marked the omission rows before this runs.
class DiffHighlighter : public QSyntaxHighlighter
{
public:
    explicit DiffHighlighter(QTextDocument *document, QWidget *owner) : QSyntaxHighlighter(document), m_owner(owner) {}

protected:
    void highlightBlock(const QString &text) override
    {
        const QPalette &palette = m_owner->palette();
        QTextCharFormat format;
        if (currentBlockState() == omissionState) {
            format.setForeground(faded(palette.color(QPalette::Text), 0.55));
            // Relative to the view's own font: at 11.5 points an omission row is drawn at about
            // 9.8.
            format.setFontPointSize(m_owner->font().pointSizeF() * 0.85);
        } else {
            const DiffView::LineKind kind = DiffView::kindOf(text);
            format.setForeground(DiffView::foreground(kind, palette));
            if (kind == DiffView::LineKind::Section)
                format.setFontWeight(QFont::Bold);
        }
        setFormat(0, int(text.size()), format);
    }

private:
    // The text view that holds the document. Palette and font are read from it at each highlight,
    // not copied.
    QWidget *m_owner;
};

// DiffTextView declares no Q_OBJECT, so by class name it can't be told from any other
// QPlainTextEdit. This property marks the ones textFactory answers for.
const char textAccessibleProperty[] = "velmaraDiffText";

// The diff's text as a screen reader reads it, each character where it is
// drawn: Qt's own interface for a plain text edit puts every character at
// the view's corner (its layout knows each line's height, not its place),
// so a reader could not follow the caret or a selection on screen.
class DiffTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DiffTextAccessible(QPlainTextEdit *edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

    QPlainTextEdit *edit() const { return static_cast<QPlainTextEdit *>(widget()); }

    // The base class doesn't offer the text interface, so without this answer a reader would never
    // reach the text methods below.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = edit()->isReadOnly();
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return edit()->toPlainText();
        return QAccessibleWidget::text(t);
    }

    // A text edit has one selection at most, so only index 0 can give a range; otherwise both ends
    // stay 0. Start is never after end, whichever way the user dragged.
    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        const QTextCursor c = edit()->textCursor();
        if (index == 0 && c.hasSelection()) {
            *start = c.selectionStart();
            *end = c.selectionEnd();
        }
    }
    int selectionCount() const override { return edit()->textCursor().hasSelection() ? 1 : 0; }
    // With room for only one selection, adding one replaces what was selected.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        QTextCursor c = edit()->textCursor();
        c.clearSelection();
        edit()->setTextCursor(c);
    }
    // Leaves the anchor at start and the caret at end. Both are clamped first, because QTextCursor
    // ignores a position outside the document and the caret would stay where it was.
    void setSelection(int, int start, int end) override
    {
        QTextCursor c(edit()->document());
        c.setPosition(clamped(start));
        c.setPosition(clamped(end), QTextCursor::KeepAnchor);
        edit()->setTextCursor(c);
    }
    int cursorPosition() const override { return edit()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor c = edit()->textCursor();
        c.setPosition(clamped(position));
        edit()->setTextCursor(c);
    }
    QString text(int start, int end) const override
    {
        // A reversed range gives an empty string. Without the max, start 5 and end 4 would pass -1
        // to mid, which means everything to the end.
        return edit()->toPlainText().mid(start, std::max(0, end - start));
    }
    // The document counts its closing paragraph separator too: "abc" counts 4 there and 3 here,
    // and an empty text gives 0.
    int characterCount() const override { return edit()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override
    {
        // From the caret's place before the character to the one after it,
        // on the line it is drawn on, in screen coordinates.
        QTextCursor at(edit()->document());
        at.setPosition(clamped(offset));
        const QRect before = edit()->cursorRect(at);
        QRect r = before;
        if (offset < characterCount()) {
            // With the caret at x 40 before the character and 47 after it, the right edge becomes
            // 46 and the width 7. At a line break or a wrap the next place is on another line, so
            // an average width stands in. Past the last character the rectangle is the caret's
            // own.
            QTextCursor next = at;
            next.movePosition(QTextCursor::NextCharacter);
            const QRect after = edit()->cursorRect(next);
            if (after.top() == before.top() && after.left() > before.left())
                r.setRight(after.left() - 1);
            else
                r.setWidth(edit()->fontMetrics().averageCharWidth());
        }
        return QRect(edit()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    // Points outside the viewport are turned away first, since cursorForPosition would answer with
    // the nearest character instead.
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint inside = edit()->viewport()->mapFromGlobal(point);
        if (!edit()->viewport()->rect().contains(inside))
            return -1;
        return edit()->cursorForPosition(inside).position();
    }
    // Selects the range as well as scrolling: ensureCursorVisible follows the caret, which
    // setSelection leaves at the end of the range.
    void scrollToSubstring(int start, int end) override
    {
        setSelection(0, start, end);
        edit()->ensureCursorVisible();
    }
    // Reports no attributes and an empty run at offset, so the colours of the lines aren't passed
    // on to a reader.
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    // The upper bound is included, as the caret may stand after the last character.
    int clamped(int position) const { return std::clamp(position, 0, characterCount()); }
};

// Null means "not ours" and lets Qt look further, so other plain text edits keep the interface
// they had. Qt takes ownership of the one returned.
QAccessibleInterface *textFactory(const QString &, QObject *object)
{
    auto *edit = qobject_cast<QPlainTextEdit *>(object);
    if (edit && edit->property(textAccessibleProperty).toBool())
        return new DiffTextAccessible(edit);
    return nullptr;
}

// Every DiffTextView calls this from its constructor; the static flag registers the factory once
// for the whole process.
void installTextAccessible()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(textFactory);
        installed = true;
    }
}

} // namespace

// The text itself; bands of colour are painted under the visible lines.
class DiffTextView : public QPlainTextEdit
{
public:
    explicit DiffTextView(QWidget *parent) : QPlainTextEdit(parent)
    {
        // Factory and property both have to be in place before the query below, which may already
        // create the interface.
        installTextAccessible();
        setProperty(textAccessibleProperty, true);
        // One Qt made while the base was built goes: ours is made on the next question.
        if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(this); made && !dynamic_cast<DiffTextAccessible *>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        setReadOnly(true);
        // Comes after setReadOnly, which sets the interaction flags itself and would drop
        // selection by keyboard.
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // A wrapped line is still one block, so block numbers keep counting lines of the text and
        // not lines on screen.
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setFrameShape(QFrame::NoFrame);
        setUndoRedoEnabled(false);
        document()->setDocumentMargin(8);
        // The document is its parent and deletes it, also after setLines has detached and attached
        // it again.
        m_highlighter = new DiffHighlighter(document(), this);
    }
    // The rows are block numbers in text, counted from 0. A row outside the text is skipped.
    void setLines(const QString &text, const QList<int> &omissionRows)
    {
        // Which blocks are rows of ours must be known before the
        // highlighter runs over the new text.
        m_highlighter->setDocument(nullptr);
        setPlainText(text);
        for (const int row : omissionRows) {
            if (QTextBlock block = document()->findBlockByNumber(row); block.isValid())
                block.setUserState(omissionState);
        }
        // Attaching it again sets off highlighting of the new text, now that the states are set.
        m_highlighter->setDocument(document());
    }
    // Lines a hunk action would take, marked along the left edge; -1: none.
    void setMarked(int first, int last)
    {
        if (first == m_markFirst && last == m_markLast)
            return;
        m_markFirst = first;
        m_markLast = last;
        viewport()->update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The bands go down first and the base class draws the text over them. The inner scope
            // ends this painter before the base class opens its own on the same viewport.
            QPainter painter(viewport());
            const QPalette &pal = palette();
            const int height = viewport()->height();
            // Walks from the first visible block to the bottom edge only, so a repaint costs the
            // same however long the diff is.
            for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
                const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
                if (r.top() > height)
                    break;
                // Skips the mark too, so a marked range that crosses an omission row shows a gap
                // there.
                if (block.userState() == omissionState)
                    continue;
                const QColor band = DiffView::background(DiffView::kindOf(block.text()), pal);
                if (band.alpha() > 0)
                    painter.fillRect(QRectF(0, r.top(), viewport()->width(), r.height()), band);
                // Both ends are included: 3 and 5 mark three blocks. Block numbers start at 0, so
                // -1, -1 matches none.
                if (block.blockNumber() >= m_markFirst && block.blockNumber() <= m_markLast)
                    painter.fillRect(QRectF(0, r.top(), 3, r.height()), pal.color(QPalette::Highlight));
            }
        }
        QPlainTextEdit::paintEvent(event);
    }

private:
    DiffHighlighter *m_highlighter;
    int m_markFirst = -1;
    int m_markLast = -1;
};

// maxLines is also the cap render passes to condenseDiff. Changing only one of the two constants
// stops the build.
static_assert(DiffView::maxLines == GitService::diffLineLimit, "hunks are offered only within the lines shown");

DiffView::DiffView(Settings &settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
    // setToolbar inserts at index 1 of this column, so the header has to stay its first item.
    auto *column = m_column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(8);
    auto *icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/doc.text.magnifyingglass.svg")).pixmap(16, 16));
    icon->setAccessibleName(tr("diff"));
    m_title = new ElidedLabel(Qt::ElideMiddle, this);
    m_title->setObjectName(QStringLiteral("diffTitle"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_title->setFont(mono);
    header->addWidget(icon);
    header->addWidget(m_title, 1);
    column->addLayout(header);

    // A long diff says so, with the ways to see all of it.
    m_longBar = new QWidget(this);
    m_longBar->setObjectName(QStringLiteral("longDiffBar"));
    auto *longRow = new FlowLayout(m_longBar, FlowLayout::Align::Spread, 6);
    longRow->setContentsMargins(12, 0, 12, 8);
    m_longSaid = new QLabel(m_longBar);
    m_longSaid->setObjectName(QStringLiteral("longDiffSaid"));
    m_longSaid->setTextFormat(Qt::PlainText);
    ColorRoles::setTextRole(m_longSaid, ColorRoles::Role::SecondaryText);
    longRow->addWidget(m_longSaid);
    auto *longButtons = new QWidget(m_longBar);
    auto *buttonRow = new QHBoxLayout(longButtons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    auto *whole = new QPushButton(tr("전체 diff 보기"), longButtons);
    // render finds the button by this name and uses it at once, so the two strings must stay the
    // same.
    whole->setObjectName(QStringLiteral("showWholeDiff"));
    whole->setToolTip(tr("생략한 줄까지 이 diff를 모두 보여 줍니다"));
    connect(whole, &QPushButton::clicked, this, &DiffView::showWhole);
    auto *open = new QPushButton(tr("편집기에서 열기"), longButtons);
    open->setObjectName(QStringLiteral("openLongDiffFile"));
    open->setToolTip(tr("이 파일을 설정한 편집기에서 엽니다"));
    // Only passes the click on; opening the file is left to whoever listens.
    connect(open, &QPushButton::clicked, this, &DiffView::openFileRequested);
    m_openFile = open;
    // Stays hidden until setFileCanOpen(true), even while the bar is shown.
    m_openFile->hide();
    buttonRow->addWidget(whole);
    buttonRow->addWidget(open);
    longRow->addWidget(longButtons);
    m_longBar->hide();
    column->addWidget(m_longBar);
    column->addWidget(divider(this));

    m_body = new QStackedWidget(this);
    m_empty = new QLabel(tr("표시할 변경 내용이 없습니다"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    ColorRoles::setTextRole(m_empty, ColorRoles::Role::SecondaryText);
    m_text = new DiffTextView(this);
    m_text->setObjectName(QStringLiteral("diffText"));
    m_text->setAccessibleName(tr("diff 내용"));
    // The first page added becomes the current one, so a view that has had no diff yet says there
    // is nothing to show.
    m_body->addWidget(m_empty);
    m_body->addWidget(m_text);
    column->addWidget(m_body, 1);

    // Needs m_text, so it can't move above the line that makes it.
    applyFont();
    connect(&settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == fontKey)
            applyFont();
    });
}

void DiffView::applyFont()
{
    // Read live: changing the size in the settings enlarges open diffs at once.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const double size = m_settings.doubleValue(fontKey);
    // Sizes outside 6 to 72 fall back to 11.5 rather than to the nearest limit: 100 gives 11.5,
    // while 72 is kept.
    mono.setPointSizeF(size >= 6 && size <= 72 ? size : 11.5);
    m_text->setFont(mono);
}

// Judges a line by its prefix alone, without the lines around it. "+++ b/a.cpp" stops at Header
// before the single "+" is tried, "+int x" is Added, and an empty line falls through to Context.
DiffView::LineKind DiffView::kindOf(QStringView line)
{
    if (line.startsWith(DiffText::sectionMark))
        return LineKind::Section;
    if (line.startsWith(u"+++") || line.startsWith(u"---") || line.startsWith(u"diff --git") || line.startsWith(u"index "))
        return LineKind::Header;
    if (line.startsWith(u"@@"))
        return LineKind::Hunk;
    if (line.startsWith(u'+'))
        return LineKind::Added;
    if (line.startsWith(u'-'))
        return LineKind::Removed;
    return LineKind::Context;
}

QColor DiffView::foreground(LineKind kind, const QPalette &palette)
{
    switch (kind) {
    case LineKind::Header: return faded(palette.color(QPalette::Text), 0.55);
    case LineKind::Hunk: return cyan(palette);
    case LineKind::Added: return green(palette);
    case LineKind::Removed: return red(palette);
    // Sections keep the plain text colour; the highlighter's bold and their band set them apart.
    case LineKind::Section:
    case LineKind::Context: break;
    }
    return palette.color(QPalette::Text);
}

QColor DiffView::background(LineKind kind, const QPalette &palette)
{
    switch (kind) {
    case LineKind::Hunk: return faded(cyan(palette), 0.08);
    case LineKind::Added: return faded(green(palette), 0.10);
    case LineKind::Removed: return faded(red(palette), 0.10);
    case LineKind::Section: return faded(palette.color(QPalette::Text), 0.08);
    // Header and Context lines end here. Transparent has alpha 0, which paintEvent takes as no
    // band to fill.
    default: return Qt::transparent;
    }
}

QString DiffView::omissionText(qint64 lines)
{
    // %n takes an int, so a larger count is capped and can't wrap round: 3,000,000,000 is shown as
    // 2,147,483,647.
    return tr("… %n줄 생략 (diff가 너무 큽니다)", nullptr, int(std::min<qint64>(lines, std::numeric_limits<int>::max())));
}

void DiffView::setDiff(const DiffText &diff, const QString &title)
{
    // The same file read again (a hunk staged, the disk changed): the view
    // stays where it was, with the cursor on the same line.
    const bool sameFile = title == m_title->text() && m_body->currentWidget() == m_text;
    // Scroll and line are read before render replaces the text they belong to.
    const int scroll = m_text->verticalScrollBar()->value();
    const int line = m_text->textCursor().blockNumber();
    // Another title goes back to the condensed view. The same title keeps the whole view, so a
    // reread after staging doesn't fold it up again.
    if (title != m_title->text())
        m_whole = false;
    m_title->setText(title);
    m_diff = diff;
    // Empty text with omitted lines still goes to render, which says how many are missing. On this
    // early return diffShown isn't emitted, and the next diff counts as new even under the same
    // title.
    if (diff.text.trimmed().isEmpty() && diff.omittedLines == 0) {
        m_omitted = 0;
        m_longBar->hide();
        m_body->setCurrentWidget(m_empty);
        return;
    }
    render(sameFile, scroll, line);
}

void DiffView::setFileCanOpen(bool can)
{
    m_openFile->setVisible(can);
}

// Works from the kept m_diff, so nothing is read again. The choice lasts until setDiff brings
// another title.
void DiffView::showWhole()
{
    if (m_whole)
        return;
    m_whole = true;
    render(true, m_text->verticalScrollBar()->value(), m_text->textCursor().blockNumber());
}

void DiffView::render(bool sameFile, int scroll, int line)
{
    // Past the cap: every hunk with both sides, each run shortened, rather
    // than the first lines alone (a file all changed read as emptied).
    CondensedDiff shown;
    if (m_whole) {
        shown.text = m_diff.text;
        shown.verbatimLines = int(m_diff.text.count(u'\n') + 1);
    } else {
        shown = condenseDiff(m_diff.text, int(maxLines));
    }
    QString text = shown.text;
    QList<int> rows = shown.omissionRows;
    const qint64 unread = m_diff.omittedLines;
    // Adds the lines condensing left out to those never read: 2000 and 200 give 2200.
    m_omitted = shown.leftOut + unread;
    if (unread > 0) {
        // Must be worked out before the row is appended. "a\nb" has one newline and blocks 0 and
        // 1, so the new row is block 2.
        rows.append(int(text.count(u'\n') + 1));
        text += u'\n' + omissionText(unread);
    }
    // A carriage return alone would start a line of its own in the view and
    // the lines would no longer be git's: shown as a sign instead.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "\r\n" pair is left alone, as the view takes it for one break. One character replaces
        // one, so the row numbers collected above still hold.
        const QChar c = text.at(i);
        if ((c == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n')) || c == QChar::ParagraphSeparator)
            text[i] = QChar(0x240D);
    }
    m_text->setLines(text, rows);
    m_body->setCurrentWidget(m_text);
    // 5999 newlines and 200 unread lines make 6200 in all; with 2200 omitted the bar speaks of
    // 4000 shown.
    const qint64 all = qint64(m_diff.text.count(u'\n')) + 1 + unread;
    if (m_omitted > 0) {
        m_longSaid->setText(tr("긴 diff: %1줄 중 %2줄을 보여 줍니다").arg(all).arg(all - m_omitted));
        // Whole already, or nothing more was read: only the editor shows more.
        m_longBar->findChild<QPushButton *>(QStringLiteral("showWholeDiff"))->setVisible(!m_whole && shown.condensed());
        m_longBar->show();
    } else {
        m_longBar->hide();
    }
    if (sameFile) {
        QTextCursor cursor(m_text->document()->findBlockByNumber(std::min(line, m_text->document()->blockCount() - 1)));
        m_text->setTextCursor(cursor);
        m_text->verticalScrollBar()->setValue(scroll);
    }
    // Comes last, when text, bar and cursor are settled, so a listener can read them from its
    // slot.
    Q_EMIT diffShown();
}

DiffView::~DiffView()
{
    // The toolbar watches the text: it goes while this is still a DiffView,
    // not among the children after the text.
    delete m_toolbar;
}

// The layout makes the bar a child of this view, and the destructor deletes it, so the caller must
// not. One bar per view: m_toolbar holds only the latest.
void DiffView::setToolbar(QWidget *bar)
{
    // Under the title, above its divider.
    m_toolbar = bar;
    m_column->insertWidget(1, bar);
}

// Counts rows of the text as shown, omission rows included. A new text doesn't clear the range, so
// it has to be set again after diffShown.
void DiffView::setMarkedLines(int first, int last)
{
    m_text->setMarked(first, last);
}

QPlainTextEdit *DiffView::textView() const
{
    return m_text;
}

bool DiffView::showsEmptyState() const
{
    return m_body->currentWidget() == m_empty;
}

QString DiffView::title() const
{
    return m_title->text();
}

} // namespace velmara
