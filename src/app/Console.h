#pragma once

#include <QString>

#include <cstdio>

namespace velmara {

// Terminal output in UTF-8, flushed at once so it interleaves with git's.
inline void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Folder names, branches and git's messages come from outside: a control
// character in them (an escape sequence in a folder name) is shown as an
// escape, never sent to the terminal as a command. Line breaks may stay in
// messages that span lines.
inline QString terminalText(const QString &text, bool keepLineBreaks = false)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (keepLineBreaks && u == '\n')
            out += c;
        else if (u == '\t')
            out += QStringLiteral("\\t");
        else if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\r')
            out += QStringLiteral("\\r");
        else if (u < 0x20 || u == 0x7F)
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else if (u >= 0x80 && u <= 0x9F)
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// A path as one field of a line: as it is, or, when it holds a control
// character or begins with a quote, in double quotes with C-style escapes
// (\" \\ \t \n \r \xNN), so one entry stays one line.
inline QString terminalPath(const QString &path)
{
    const QString escaped = terminalText(path);
    if (escaped == path && !path.startsWith(u'"'))
        return path;
    QString quoted = path;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + terminalText(quoted) + u'"';
}

} // namespace velmara
