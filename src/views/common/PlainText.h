#pragma once

#include <QString>

namespace velmara::PlainText {

// A tool tip that shows `text` as written. Qt reads a tool tip that looks
// like markup as markup: a folder named "<b>x" would turn bold, or worse.
inline QString toolTip(const QString &text)
{
    return text.isEmpty() ? text : QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// Menu items and buttons take "&" as the mark of a shortcut letter: a
// name's own "&" is doubled to stay a character.
inline QString label(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace velmara::PlainText
