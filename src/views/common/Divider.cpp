/*
 * Builds a plain horizontal line, owned by the given parent and coloured from the palette by
 * stylesheet.
 */
#include "Divider.h"

#include <QFrame>

namespace velmara {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return line;
}

} // namespace velmara
