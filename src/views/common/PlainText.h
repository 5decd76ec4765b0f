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

// Word-wrapped text breaks only at spaces: a branch name or path of 200
// characters would hold its label (and the panel around it) wider than the
// window. A zero-width space after each '/', '-', '_' or '.' of a long run,
// and every 24 characters where it has none, lets it wrap there; what a
// screen reader or the clipboard gets stays the text itself.
inline QString wrappable(const QString &text)
{
    constexpr int longRun = 24;
    QString out;
    out.reserve(text.size() + text.size() / 8);
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        out.append(c);
        if (c.isSpace()) {
            run = 0;
            continue;
        }
        // A surrogate pair is one character: never split between its halves.
        if (c.isHighSurrogate())
            continue;
        ++run;
        if (run >= longRun || (run > 8 && (c == u'/' || c == u'-' || c == u'_' || c == u'.'))) {
            out.append(QChar(0x200B));
            run = 0;
        }
    }
    return out;
}

} // namespace velmara::PlainText
