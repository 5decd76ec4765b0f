#include "ItemViewAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace velmara {

namespace {

const char exposedProperty[] = "velmaraExposesIndexWidgets";

class RowAccessible : public QAccessibleInterface
{
public:
    RowAccessible(QAbstractItemView *view, int row) : m_view(view), m_row(row) {}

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
        auto it = m_rows.constFind(index);
        if (it == m_rows.cend())
            it = m_rows.insert(index, QAccessible::registerAccessibleInterface(new RowAccessible(view(), index)));
        return QAccessible::accessibleInterface(*it);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            if (this->child(i) == child)
                return i;
        }
        return -1;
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

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *view = qobject_cast<QAbstractItemView *>(object);
    if (view && view->property(exposedProperty).toBool())
        return new ViewAccessible(view);
    return nullptr;
}

} // namespace

void exposeIndexWidgets(QAbstractItemView *view)
{
    static bool installed = false;
    if (!installed) {
        QAccessible::installFactory(factory);
        installed = true;
    }
    view->setProperty(exposedProperty, true);
    // An interface Qt made before (a name set in the constructor asks for
    // one) is replaced by this one.
    if (QAccessible::isActive()) {
        if (QAccessibleInterface *old = QAccessible::queryAccessibleInterface(view); old && !dynamic_cast<ViewAccessible *>(old))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
    }
    auto forget = [view] {
        if (!QAccessible::isActive())
            return;
        if (auto *iface = dynamic_cast<ViewAccessible *>(QAccessible::queryAccessibleInterface(view)))
            iface->dropRows();
        QAccessibleEvent event(view, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    };
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, forget);
    QObject::connect(view->model(), &QAbstractItemModel::rowsInserted, view, forget);
    QObject::connect(view->model(), &QAbstractItemModel::rowsRemoved, view, forget);
    QObject::connect(view->model(), &QAbstractItemModel::layoutChanged, view, forget);
}

} // namespace velmara
