#include "QuickSwitcher.h"

#include "SwitcherModel.h"
#include "platform/Launcher.h"
#include "platform/Settings.h"
#include "platform/WindowActivation.h"
#include "views/common/ColorRoles.h"
#include "views/common/OpenMenu.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QAbstractItemView>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace velmara {

namespace {

// A repository: its name, its path under it in the secondary colour, its state at the right.
class SwitcherDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Two text lines plus 10 pixels, which are the 5 above and 5 below that paint() trims off: a
    // font height of 17 gives 2 * 17 + 10 = 44.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // No width of its own: a row is as wide as the list shows, never
        // wider (a wider hint made the list scroll sideways and cut the state off).
        return {1, 2 * QFontMetrics(option.font).height() + 10};
    }
    // The row's rectangle within the visible part of the list.
    static QRect visibleRow(const QStyleOptionViewItem &option)
    {
        QRect row = option.rect;
        // The item rectangle can reach past the viewport; clamping its right edge keeps the
        // right-aligned state on screen. Without a view as widget the rectangle stays whole.
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            row.setRight(std::min(row.right(), view->viewport()->rect().right()));
        return row;
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QPalette &pal = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        const QRect row = visibleRow(option);
        if (selected)
            p->fillRect(row, pal.color(QPalette::Highlight));
        const QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
        // On a selected row the path and state take the highlight's text colour, since the
        // secondary colour is picked for the normal background.
        const QColor secondary = selected ? text : ColorRoles::text(ColorRoles::Role::SecondaryText, pal);
        const QRect r = row.adjusted(10, 5, -10, -5);
        const QFontMetrics fm(option.font);
        const QString state = index.data(SwitcherModel::StateRole).toString();
        // The state is measured first, with 12 pixels of gap, and the name gets what remains, so a
        // long name is elided instead of running under the state.
        const int stateWidth = fm.horizontalAdvance(state) + 12;
        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(text);
        p->drawText(QRect(r.left(), r.top(), r.width() - stateWidth, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(bold).elidedText(index.data().toString(), Qt::ElideMiddle, r.width() - stateWidth));
        p->setFont(option.font);
        p->setPen(secondary);
        p->drawText(QRect(r.right() - stateWidth, r.top(), stateWidth, fm.height()), Qt::AlignRight | Qt::AlignVCenter, state);
        p->drawText(QRect(r.left(), r.top() + fm.height(), r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(index.data(SwitcherModel::PathRole).toString(), Qt::ElideMiddle, r.width()));
        p->restore();
    }
};

} // namespace

// Builds the widgets but runs no query; the list gets its first one from openAgain() or from
// typing.
QuickSwitcher::QuickSwitcher(RepoStore &store, Settings &settings, QWidget *parent)
    : QDialog(parent), m_store(store), m_settings(settings)
{
    setObjectName(QStringLiteral("quickSwitcher"));
    setWindowTitle(tr("빠른 전환"));
    setAccessibleName(tr("빠른 전환"));
    resize(560, 420);
    auto *column = new QVBoxLayout(this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("switcherField"));
    m_field->setPlaceholderText(tr("저장소 이름이나 경로 (Enter 열기, Ctrl+Enter 터미널, Alt+Enter 편집기)"));
    m_field->setAccessibleName(tr("저장소 찾기"));
    m_field->installEventFilter(this);
    column->addWidget(m_field);
    m_model = new SwitcherModel(store, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("switcherList"));
    m_list->setAccessibleName(tr("저장소"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SwitcherDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->installEventFilter(this);
    column->addWidget(m_list, 1);
    // Each edit ranks afresh, so the old current row means nothing and the first row is taken.
    // With no match the index is invalid, which clears the current row and makes Enter do nothing.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setQuery(text, recent(m_settings));
        m_list->setCurrentIndex(m_model->index(0));
    });
    // Mouse activation arrives here and opens without modifiers; Enter in the list is consumed by
    // the event filter first, so it does not choose twice.
    connect(m_list, &QListView::activated, this, [this] { chosen(Qt::NoModifier); });
    OpenMenu::reportFailures(this);
}

void QuickSwitcher::openAgain(bool fromOutside)
{
    stopWaiting();
    m_field->clear();
    m_model->setQuery(QString(), recent(m_settings));
    m_list->setCurrentIndex(m_model->index(0));
    show();
    if (fromOutside)
        WindowActivation::forLaunch(windowHandle(), QString());
    else
        WindowActivation::fromInput(windowHandle());
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void QuickSwitcher::closeOnceReplaced()
{
    // Closed at once, it would hand the keyboard to the dashboard for the
    // moment before the new window takes it; the dashboard, activated under
    // a window open over it, then asks for that window a second time, and
    // such a request arriving after the compositor has moved the focus is
    // what it flags as wanting attention. A window that never takes the
    // keyboard leaves the switcher a second later.
    stopWaiting();
    m_replaced = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (focus && focus != windowHandle()) {
            stopWaiting();
            if (isVisible())
                accept();
        }
    });
    if (!m_replaceLimit) {
        m_replaceLimit = new QTimer(this);
        m_replaceLimit->setSingleShot(true);
        connect(m_replaceLimit, &QTimer::timeout, this, [this] {
            stopWaiting();
            if (isVisible())
                accept();
        });
    }
    m_replaceLimit->start(1000);
}

void QuickSwitcher::stopWaiting()
{
    disconnect(m_replaced);
    if (m_replaceLimit)
        m_replaceLimit->stop();
}

QStringList QuickSwitcher::recent(const Settings &settings)
{
    return settings.stringList(recentKey).value_or(QStringList());
}

// Removing the path before prepending it keeps the list free of duplicates: opening B with A, B, C
// stored gives B, A, C. At most 30 paths are kept, so a new one pushes out the oldest.
void QuickSwitcher::noteOpened(Settings &settings, const QString &path)
{
    QStringList list = recent(settings);
    list.removeAll(path);
    list.prepend(path);
    settings.setValue(recentKey, list.mid(0, 30));
}

void QuickSwitcher::chosen(Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    const RepoEntry entry = m_model->entryAt(current.row());
    OpenMenu::reportFailures(parentWidget() ? parentWidget()->window() : this);
    // The target first, while the switcher still has the keyboard: the new
    // window takes it from here, and the dashboard is never asked to come
    // forward in between (a compositor marks such a request as wanting attention).
    if (modifiers & Qt::ControlModifier) {
        Launcher::shared().openTerminal(entry.path, m_settings);
    } else if (modifiers & Qt::AltModifier) {
        Launcher::shared().openEditor(entry.path, m_settings);
    } else {
        Q_EMIT openRequested(entry);
        closeOnceReplaced();
        return;
    }
    accept();
}

// Handles key presses for both field and list; returning true keeps the key from the widget. Moves
// stop at the ends instead of wrapping: with 5 rows, Down on row 4 gives min(5, 4) = 4. Without a
// current row the row is -1, so Down goes to row 0.
bool QuickSwitcher::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || (watched != m_field && watched != m_list))
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const int row = m_list->currentIndex().row();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Passes the modifiers held with Enter on to chosen(), where Ctrl is tested before Alt and
        // so wins when both are down.
        chosen(key->modifiers());
        return true;
    case Qt::Key_Down:
        m_list->setCurrentIndex(m_model->index(std::min(row + 1, m_model->rowCount() - 1)));
        return true;
    case Qt::Key_Up:
        m_list->setCurrentIndex(m_model->index(std::max(row - 1, 0)));
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        break;
    }
    // Printable text typed while the list has focus continues the search: it is inserted in the
    // field, which triggers a new query. Other keys fall through to the widget's own handling.
    if (watched == m_list && !key->text().isEmpty() && key->text().at(0).isPrint()) {
        m_field->setFocus();
        m_field->insert(key->text());
        return true;
    }
    return false;
}

} // namespace velmara
