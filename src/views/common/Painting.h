#pragma once

#include <QColor>
#include <QFont>

// Small helpers the painted views (cards, lists, graph, diff) share.
namespace velmara::Painting {

inline QColor faded(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// `base` at `factor` times its size.
inline QFont scaled(const QFont &base, double factor, bool bold = false)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

} // namespace velmara::Painting
