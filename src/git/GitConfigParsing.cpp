/*
 * Turns the bytes of a git config file into a flat list of entries in file order. parse drives one
 * Reader through the text and hands it to readSection after a "[" and to readValue after an "=",
 * so each helper picks up exactly where the last one stopped. The current section and subsection
 * persist across lines and are copied into every entry that follows. The first malformed construct
 * ends the parse, and the entries completed before it are still returned.
 */
#include "GitConfigParsing.h"

namespace velmara::GitConfigParsing {

namespace {

// Plain comparisons keep this independent of the locale, and bytes of multi-byte UTF-8 characters
// match none of these helpers.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isKeyChar(char c)
{
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '-';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Characters as git's reader hands them out: CR LF reads as LF, and the end
// of the text reads as one last LF.
class Reader
{
public:
    explicit Reader(const QByteArray &text) : m_text(text)
    {
        // Without this skip the first mark byte would fail parse's letter check and the whole file
        // would give no entries.
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }
    char next()
    {
        if (m_pos >= m_text.size()) {
            // Set only by a read past the last byte, so a real final LF still leaves atEnd()
            // false.
            m_eof = true;
            return '\n';
        }
        char c = m_text.at(m_pos++);
        if (c == '\r' && m_pos < m_text.size() && m_text.at(m_pos) == '\n')
            c = m_text.at(m_pos++);
        return c;
    }
    bool atEnd() const { return m_eof; }

private:
    // Held by reference: the text must outlive the reader.
    const QByteArray &m_text;
    qsizetype m_pos = 0;
    bool m_eof = false;
};

// "[section]", "[section \"sub\"]" or the old "[section.sub]"; the "[" is read.
bool readSection(Reader &in, QString &section, QString &subsection)
{
    QByteArray base;
    for (;;) {
        const char c = in.next();
        if (in.atEnd())
            return false;
        if (c == ']')
            break;
        if (isSpace(c)) {
            // A quoted subsection follows; any character may be escaped in it.
            char q = c;
            // Stopping at LF keeps a header on one line; a newline here fails the quote check
            // below.
            while (isSpace(q) && q != '\n')
                q = in.next();
            if (q != '"')
                return false;
            QByteArray sub;
            for (;;) {
                char s = in.next();
                if (s == '\n')
                    return false;
                if (s == '"')
                    break;
                if (s == '\\') {
                    // The backslash is dropped and the next character kept as it is, so "\t" here
                    // gives "t", unlike in a value.
                    s = in.next();
                    if (s == '\n')
                        return false;
                }
                sub.append(s);
            }
            if (in.next() != ']')
                return false;
            section = QString::fromUtf8(base);
            subsection = QString::fromUtf8(sub);
            return !base.isEmpty();
        }
        if (!isKeyChar(c) && c != '.')
            return false;
        base.append(lower(c));
    }
    // Splits at the first dot: "[branch.Dev.x]" gives section "branch" and subsection "dev.x",
    // lower-cased unlike a quoted one.
    const qsizetype dot = base.indexOf('.');
    section = QString::fromUtf8(dot < 0 ? base : base.left(dot));
    subsection = dot < 0 ? QString() : QString::fromUtf8(base.mid(dot + 1));
    return !section.isEmpty();
}

// After "=": quotes, escapes, comments, and trailing space dropped.
bool readValue(Reader &in, QByteArray &value)
{
    bool quote = false;
    bool comment = false;
    // Whitespace seen outside quotes but not yet written. It is flushed only when more content
    // follows, so "a  b  # x" yields "a  b" and the last two spaces are lost. A tab comes out as a
    // space.
    int spaces = 0;
    for (;;) {
        char c = in.next();
        // A quote still open at the end of the line makes the value invalid.
        if (c == '\n')
            return !quote;
        if (comment)
            continue;
        if (isSpace(c) && !quote) {
            if (!value.isEmpty())
                ++spaces;
            continue;
        }
        if (!quote && (c == ';' || c == '#')) {
            comment = true;
            continue;
        }
        for (; spaces > 0; --spaces)
            value.append(' ');
        if (c == '\\') {
            c = in.next();
            switch (c) {
            case '\n':
                // Resumes the outer loop, not the switch, so neither the backslash nor the LF
                // enters the value.
                continue; // the line goes on
            case 't':
                c = '\t';
                break;
            case 'b':
                c = '\b';
                break;
            case 'n':
                c = '\n';
                break;
            case '\\':
            case '"':
                break;
            default:
                return false;
            }
            value.append(c);
            continue;
        }
        if (c == '"') {
            quote = !quote;
            continue;
        }
        value.append(c);
    }
}

} // namespace

// An empty quoted subsection gives the same key as none.
QString Entry::key() const
{
    return subsection.isEmpty() ? section + u'.' + name : section + u'.' + subsection + u'.' + name;
}

QList<Entry> parse(const QByteArray &text)
{
    QList<Entry> entries;
    Reader in(text);
    QString section;
    QString subsection;
    bool comment = false;
    for (;;) {
        char c = in.next();
        if (c == '\n') {
            // End of text arrives as an LF, so this is the only place between entries that has to
            // test for it.
            if (in.atEnd())
                return entries;
            comment = false;
            continue;
        }
        if (comment || isSpace(c))
            continue;
        if (c == '#' || c == ';') {
            comment = true;
            continue;
        }
        if (c == '[') {
            if (!readSection(in, section, subsection))
                return entries;
            // The rest of the line is read on, so "[core] bare = true" works.
            continue;
        }
        if (!isAlpha(c) || section.isEmpty())
            return entries;
        Entry entry{section, subsection, {}, {}, false};
        QByteArray name;
        while (isKeyChar(c)) {
            name.append(lower(c));
            c = in.next();
        }
        while (c == ' ' || c == '\t')
            c = in.next();
        // A bare name leaves hasValue false, while "name =" sets it with an empty value.
        if (c != '\n') {
            if (c != '=')
                return entries;
            QByteArray value;
            if (!readValue(in, value))
                return entries;
            entry.value = QString::fromUtf8(value);
            entry.hasValue = true;
        }
        entry.name = QString::fromUtf8(name);
        entries.append(std::move(entry));
        if (in.atEnd())
            return entries;
    }
}

} // namespace velmara::GitConfigParsing
