/*
 * Builds the accessibility tree of an item view by hand, so that rows holding controls appear as
 * those controls and the other rows as plain list items. A factory registered with QAccessible
 * reads two dynamic properties to choose a widget's interface; exposeIndexWidgets and placeOnRow
 * set them. ViewAccessible leads down from the list to its rows, PlacedAccessible leads up from a
 * control to its list, and the two must agree for a screen reader to move between them. Row
 * interfaces are cached by row number and dropped when the model resets, gains or loses rows, or
 * changes its layout.
 */
#include "ItemViewAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace velmara {

namespace {

// Marks are kept as dynamic properties because the factory is handed only a class name and a
// QObject, and can read these without a subclass.
const char exposedProperty[] = "velmaraExposesIndexWidgets";
const char placedOnProperty[] = "velmaraPlacedOnRowOf";

// A row without a control, known by its view and number. No QObject stands behind it, so Qt cannot
// look it up by object: it is reached through the id that ViewAccessible::child registers.
class RowAccessible : public QAccessibleInterface
{
public:
    RowAccessible(QAbstractItemView *view, int row) : m_view(view), m_row(row) {}
    int row() const { return m_row; }
    const QAbstractItemView *view() const { return m_view.data(); }

    // False once the view is destroyed (the QPointer turns null) or the model has shrunk below
    // this row; the methods that read the model ask this first.
    bool isValid() const override { return m_view && m_row < m_view->model()->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    void setText(QAccessible::Text, const QString &) override {}
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        const QModelIndex index = m_view->model()->index(m_row, 0);
        switch (t) {
        case QAccessible::Name: {
            const QString name = index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? index.data(Qt::DisplayRole).toString() : name;
        }
        case QAccessible::Description: return index.data(Qt::AccessibleDescriptionRole).toString();
        default: return {};
        }
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect answers in the viewport's coordinates, so the viewport maps it to the screen,
        // not the view.
        const QRect r = m_view->visualRect(m_view->model()->index(m_row, 0));
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        const QModelIndex index = m_view->model()->index(m_row, 0);
        s.selectable = index.flags() & Qt::ItemIsSelectable;
        s.focusable = s.selectable;
        // The view needs the keyboard focus as well: a current row in an unfocused list is not
        // reported as focused.
        s.focused = m_view->hasFocus() && m_view->currentIndex() == index;
        s.invisible = !m_view->viewport()->rect().intersects(m_view->visualRect(index));
        return s;
    }

private:
    QPointer<QAbstractItemView> m_view;
    int m_row;
};

class ViewAccessible : public QAccessibleWidget
{
public:
    explicit ViewAccessible(QAbstractItemView *view) : QAccessibleWidget(view, QAccessible::List) {}
    ~ViewAccessible() override { dropRows(); }

    QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(widget()); }

    int childCount() const override { return view()->model() ? view()->model()->rowCount() : 0; }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // A row that holds controls is read as those controls.
        if (QWidget *w = view()->indexWidget(view()->model()->index(index, 0)))
            return QAccessible::queryAccessibleInterface(w);
        // Each row number is registered once and found again by its id. Registering hands the
        // interface to Qt's cache, which then owns it, so dropRows deletes through QAccessible and
        // never with delete.
        auto it = m_rows.constFind(index);
        if (it == m_rows.cend())
            it = m_rows.insert(index, QAccessible::registerAccessibleInterface(new RowAccessible(view(), index)));
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Found by where it is, not by asking every row for its interface.
        if (auto *row = dynamic_cast<const RowAccessible *>(child))
            return row->view() == view() && row->isValid() ? row->row() : -1;
        // Only a direct child of the viewport can be a row's control, as setIndexWidget puts it
        // there; a button nested inside that control gives -1.
        auto *w = child ? qobject_cast<QWidget *>(child->object()) : nullptr;
        if (!w || w->parentWidget() != view()->viewport())
            return -1;
        // The control's centre finds the row, and the comparison confirms that the row really
        // holds this control.
        const QModelIndex index = view()->indexAt(w->geometry().center());
        return index.isValid() && view()->indexWidget(index) == w ? index.row() : -1;
    }

    // Rows are numbers: when the model changes they stand for other items.
    void dropRows()
    {
        for (const QAccessible::Id id : std::as_const(m_rows))
            QAccessible::deleteAccessibleInterface(id);
        m_rows.clear();
    }

private:
    mutable QHash<int, QAccessible::Id> m_rows;
};

// Controls on a row lead up to the list, as the list leads down to them:
// a screen reader asks a control for its parent and its place there, and
// the list's viewport between them is no child of the list's.
class PlacedAccessible : public QAccessibleWidget
{
public:
    explicit PlacedAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Grouping) {}
    QAccessibleInterface *parent() const override
    {
        auto *view = qobject_cast<QAbstractItemView *>(widget()->property(placedOnProperty).value<QObject *>());
        return view ? QAccessible::queryAccessibleInterface(view) : QAccessibleWidget::parent();
    }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *view = qobject_cast<QAbstractItemView *>(object);
    if (view && view->property(exposedProperty).toBool())
        return new ViewAccessible(view);
    auto *w = qobject_cast<QWidget *>(object);
    // An item view that itself sits on a row is left out, so it keeps a list's interface instead
    // of becoming a mere grouping. Null at the end leaves the object to Qt's other factories.
    if (w && !view && w->property(placedOnProperty).value<QObject *>())
        return new PlacedAccessible(w);
    return nullptr;
}

void installFactory()
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(factory);
        installed = true;
    }
}

} // namespace

void placeOnRow(QAbstractItemView *view, const QModelIndex &index, QWidget *widget)
{
    installFactory();
    // The mark goes on before the widget joins the view: an interface is chosen when first asked
    // for and then kept, so a later mark would not change it.
    widget->setProperty(placedOnProperty, QVariant::fromValue<QObject *>(view));
    view->setIndexWidget(index, widget);
}

void exposeIndexWidgets(QAbstractItemView *view)
{
    installFactory();
    // Set before the old interface is dropped, so that the next query already reaches
    // ViewAccessible.
    view->setProperty(exposedProperty, true);
    // An interface Qt made before (a name set in the constructor asks for
    // one, even while no screen reader listens) is replaced by this one:
    // kept, it read the row of controls as one plain list item.
    if (QAccessibleInterface *old = QAccessible::queryAccessibleInterface(view); old && !dynamic_cast<ViewAccessible *>(old))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    // Cached rows are dropped before the event goes out: a reader that answers it by asking for
    // the children gets fresh ones.
    auto forget = [view] {
        if (!QAccessible::isActive())
            return;
        if (auto *iface = dynamic_cast<ViewAccessible *>(QAccessible::queryAccessibleInterface(view)))
            iface->dropRows();
        QAccessibleEvent event(view, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    };
    // These listen to the model the view has at this moment, so it must be set before
    // exposeIndexWidgets is called. With the view as context, the connections end when it does.
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, forget);
    QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, view, forget);
    QObject::connect(view->model(), &QAbstractItemModel::rowsRemoved, view, forget);
    QObject::connect(view->model(), &QAbstractItemModel::layoutChanged, view, forget);
}

} // namespace velmara
