#include "DiffView.h"
#include "views/common/Painting.h"
#include "views/common/ColorRoles.h"

#include "views/common/ElidedLabel.h"
#include "platform/Settings.h"
#include "git/GitService.h"
#include "views/common/Divider.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QVBoxLayout>

#include <limits>

namespace velmara {

namespace {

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
    QWidget *m_owner;
};

} // namespace

// The text itself; bands of colour are painted under the visible lines.
class DiffTextView : public QPlainTextEdit
{
public:
    explicit DiffTextView(QWidget *parent) : QPlainTextEdit(parent)
    {
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setFrameShape(QFrame::NoFrame);
        setUndoRedoEnabled(false);
        document()->setDocumentMargin(8);
        m_highlighter = new DiffHighlighter(document(), this);
    }
    void setLines(const QString &text, bool omission)
    {
        // Which block is the omission row must be known before the
        // highlighter runs over the new text.
        m_highlighter->setDocument(nullptr);
        setPlainText(text);
        if (omission)
            document()->lastBlock().setUserState(omissionState);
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
            QPainter painter(viewport());
            const QPalette &pal = palette();
            const int height = viewport()->height();
            for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
                const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
                if (r.top() > height)
                    break;
                if (block.userState() == omissionState)
                    continue;
                const QColor band = DiffView::background(DiffView::kindOf(block.text()), pal);
                if (band.alpha() > 0)
                    painter.fillRect(QRectF(0, r.top(), viewport()->width(), r.height()), band);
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

static_assert(DiffView::maxLines == GitService::diffLineLimit, "hunks are offered only within the lines shown");

DiffView::DiffView(Settings &settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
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
    column->addWidget(divider(this));

    m_body = new QStackedWidget(this);
    m_empty = new QLabel(tr("표시할 변경 내용이 없습니다"), this);
    m_empty->setAlignment(Qt::AlignCenter);
    ColorRoles::setTextRole(m_empty, ColorRoles::Role::SecondaryText);
    m_text = new DiffTextView(this);
    m_text->setObjectName(QStringLiteral("diffText"));
    m_text->setAccessibleName(tr("diff 내용"));
    m_body->addWidget(m_empty);
    m_body->addWidget(m_text);
    column->addWidget(m_body, 1);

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
    mono.setPointSizeF(size >= 6 && size <= 72 ? size : 11.5);
    m_text->setFont(mono);
}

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
    default: return Qt::transparent;
    }
}

QString DiffView::omissionText(qint64 lines)
{
    return tr("… %n줄 생략 (diff가 너무 큽니다)", nullptr, int(std::min<qint64>(lines, std::numeric_limits<int>::max())));
}

void DiffView::setDiff(const DiffText &diff, const QString &title)
{
    // The same file read again (a hunk staged, the disk changed): the view
    // stays where it was, with the cursor on the same line.
    const bool sameFile = title == m_title->text() && m_body->currentWidget() == m_text;
    const int scroll = m_text->verticalScrollBar()->value();
    const int line = m_text->textCursor().blockNumber();
    m_title->setText(title);
    if (diff.text.trimmed().isEmpty() && diff.omittedLines == 0) {
        m_omitted = 0;
        m_body->setCurrentWidget(m_empty);
        return;
    }
    // A text longer than the cap (not read through the bounded reader) is cut here.
    QString text = diff.text;
    qint64 omitted = diff.omittedLines;
    qsizetype newlines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n' && ++newlines == maxLines) {
            omitted += text.count(u'\n', Qt::CaseSensitive) - newlines + 1;
            text.truncate(i);
            break;
        }
    }
    m_omitted = omitted;
    if (omitted > 0)
        text += u'\n' + omissionText(omitted);
    // A carriage return alone would start a line of its own in the view and
    // the lines would no longer be git's: shown as a sign instead.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n')) || c == QChar::ParagraphSeparator)
            text[i] = QChar(0x240D);
    }
    m_text->setLines(text, omitted > 0);
    m_body->setCurrentWidget(m_text);
    if (sameFile) {
        QTextCursor cursor(m_text->document()->findBlockByNumber(std::min(line, m_text->document()->blockCount() - 1)));
        m_text->setTextCursor(cursor);
        m_text->verticalScrollBar()->setValue(scroll);
    }
    Q_EMIT diffShown();
}

DiffView::~DiffView()
{
    // The toolbar watches the text: it goes while this is still a DiffView,
    // not among the children after the text.
    delete m_toolbar;
}

void DiffView::setToolbar(QWidget *bar)
{
    // Under the title, above its divider.
    m_toolbar = bar;
    m_column->insertWidget(1, bar);
}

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
