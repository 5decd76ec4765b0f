#pragma once

// What the files of DashboardView share: the settings keys it reads and a
// few small helpers. Not for use outside the dashboard.

#include <QString>

class QHBoxLayout;
class QPushButton;

namespace velmara::DashboardParts {

inline const QString sortKey = QStringLiteral("sortMode");
inline const QString scopeKey = QStringLiteral("selectedGroup");
inline const QString densityKey = QStringLiteral("cardDensity");

// "'회사" + rest: a group name quoted at the front of a text.
QString quoted(const QString &group, const QString &rest);
// The centred pair of buttons under an empty grid.
QHBoxLayout *buttonRow(QPushButton *first, QPushButton *second);

} // namespace velmara::DashboardParts
