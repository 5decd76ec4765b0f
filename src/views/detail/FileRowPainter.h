#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;
class QPalette;

namespace velmara {

// The file row shared by uncommitted changes and a commit's files: a
// coloured badge with the status label, then the path, shortened in the middle.
namespace FileRowPainter {

// "A" and "?" green, "D" red, "R" and "C" purple, "U" orange, others blue.
QColor statusColor(QChar letter, const QPalette &palette);
void paint(QPainter *painter, const QRect &rect, QChar letter, const QString &path, const QPalette &palette);
constexpr int badgeWidth = 64;

} // namespace FileRowPainter

} // namespace velmara
