#pragma once

#include "views/dashboard/CardGridView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace velmara::test {

// The first card's menu, opened from the keyboard (Shift+F10) as a person
// would; none when it did not open.
inline QMenu *openFirstCardMenu(CardGridView &grid)
{
    grid.setFocus();
    grid.setCurrentIndex(grid.model()->index(0, 0));
    QTest::keyClick(grid.viewport(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = nullptr;
    QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; });
    return menu;
}

} // namespace velmara::test
