#pragma once

class QAbstractItemView;
class QModelIndex;
class QWidget;

namespace velmara {

// Rows of an item view as a screen reader reads them, with the controls
// that sit on some rows (index widgets) in their place among them. Qt's own
// list interface knows only the cells, so buttons placed on a row were
// reachable by Tab yet missing from the accessibility tree.
// Call once per view that places widgets on its rows.
void exposeIndexWidgets(QAbstractItemView *view);
// Puts `widget` on the row of `index`, read as a child of the view.
void placeOnRow(QAbstractItemView *view, const QModelIndex &index, QWidget *widget);

} // namespace velmara
