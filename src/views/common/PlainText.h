#pragma once

#include <QString>

namespace velmara::PlainText {

// A tool tip that shows `text` as written. Qt reads a tool tip that looks
// like markup as markup: a folder named "<b>x" would turn bold, or worse.
inline QString toolTip(const QString &text)
{
    return text.isEmpty() ? text : QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// A widget's tool tip that shows `text` as written, and the same words as
// its accessible description: a screen reader reads a tool tip as the
// description, and would read the markup above aloud.
template<typename Widget>
void setToolTip(Widget *widget, const QString &text)
{
    widget->setToolTip(toolTip(text));
    widget->setAccessibleDescription(text);
}

// Menu items and buttons take "&" as the mark of a shortcut letter: a
// name's own "&" is doubled to stay a character.
inline QString label(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace velmara::PlainText
