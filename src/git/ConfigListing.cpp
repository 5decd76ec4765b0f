/*
 * Supplies the git arguments that list the configuration in force and turns the NUL-separated
 * output into entries. parse() fills the entries; their accessors cut a key or an origin apart on
 * demand and store nothing. Everything stays bytes until strictText() is asked for text.
 */
#include "ConfigListing.h"

#include <QStringDecoder>

namespace velmara::ConfigListing {

QStringList arguments()
{
    return {QStringLiteral("config"), QStringLiteral("--list"), QStringLiteral("--show-scope"),
            QStringLiteral("--show-origin"), QStringLiteral("-z")};
}

bool Entry::isTrusted() const
{
    return scope == "system" || scope == "global" || scope == "command";
}

QByteArray Entry::originFile() const
{
    return origin.startsWith("file:") ? origin.mid(5) : QByteArray();
}

QByteArray Entry::section() const
{
    const qsizetype dot = key.indexOf('.');
    return dot < 0 ? key : key.left(dot);
}

QByteArray Entry::subsection() const
{
    // For "filter.x.y.clean" the dots are at 6 and 10, so three bytes from 7 give "x.y". With one
    // dot, as in "core.bare", both searches meet and the result is empty.
    const qsizetype first = key.indexOf('.');
    const qsizetype last = key.lastIndexOf('.');
    return first < 0 || first == last ? QByteArray() : key.mid(first + 1, last - first - 1);
}

QByteArray Entry::name() const
{
    const qsizetype last = key.lastIndexOf('.');
    return last < 0 ? QByteArray() : key.mid(last + 1);
}

bool Entry::hasSubsection() const
{
    return key.indexOf('.') != key.lastIndexOf('.');
}

QList<Entry> parse(const QByteArray &output)
{
    // Each record: scope NUL origin NUL key [LF value] NUL. A value may hold
    // newlines of its own; the key never does.
    QList<Entry> entries;
    qsizetype pos = 0;
    // Takes the bytes up to the next NUL and steps past it; without one, pos stays put and parsing
    // ends.
    auto field = [&](QByteArray &into) {
        const qsizetype end = output.indexOf('\0', pos);
        if (end < 0)
            return false;
        into = output.mid(pos, end - pos);
        pos = end + 1;
        return true;
    };
    while (pos < output.size()) {
        Entry e;
        QByteArray keyAndValue;
        if (!field(e.scope) || !field(e.origin) || !field(keyAndValue))
            break;
        const qsizetype newline = keyAndValue.indexOf('\n');
        if (newline < 0) {
            e.key = keyAndValue;
        } else {
            e.key = keyAndValue.left(newline);
            e.value = keyAndValue.mid(newline + 1);
            // Set even when the value is empty, which keeps "name LF" apart from a bare "name".
            e.hasValue = true;
        }
        if (e.key.isEmpty())
            continue;
        entries.append(std::move(e));
    }
    return entries;
}

std::optional<QString> strictText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs only when the result becomes a QString, so hasError() has to be read
    // after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace velmara::ConfigListing
