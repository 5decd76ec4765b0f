/*
 * Asks git for its configuration listing and for a trace of its repository set-up, then turns both
 * raw outputs into typed values. The listing on standard output goes through the parser, which
 * cuts it into entries held as bytes; an entry's accessors derive its parts from the key and
 * origin on each call. The trace on standard error is taken apart separately, giving the
 * repository's folders and whatever text was not trace. Nothing here starts a process or keeps
 * state between calls.
 */
#include "ConfigListing.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <QStringDecoder>

namespace velmara::ConfigListing {

QStringList arguments()
{
    return {QStringLiteral("config"), QStringLiteral("--list"), QStringLiteral("--show-scope"),
            QStringLiteral("--show-origin"), QStringLiteral("-z")};
}

QList<std::pair<QString, QString>> setupTraceEnvironment()
{
    // Bare: no time and source line before each line of the trace.
    return {{QStringLiteral("GIT_TRACE_SETUP"), QStringLiteral("2")}, {QStringLiteral("GIT_TRACE_BARE"), QStringLiteral("1")}};
}

namespace {

// git writes a backslash, a line feed and a carriage return in a traced
// path as \\, \n and \r.
QString unquoted(const QString &traced)
{
    // A single pass, so an escaped backslash followed by the letter n stays those two characters
    // and does not become a line feed. A lone backslash at the end is kept.
    QString out;
    out.reserve(traced.size());
    for (qsizetype i = 0; i < traced.size(); ++i) {
        if (traced.at(i) == u'\\' && i + 1 < traced.size()) {
            const QChar next = traced.at(++i);
            out.append(next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next);
        } else {
            out.append(traced.at(i));
        }
    }
    return out;
}

QString resolvedIn(const QString &cwd, const QString &path)
{
    const QString absolute = path.startsWith(u'/') ? path : cwd + u'/' + path;
    // The canonical path is empty when the file does not exist; the path is then only tidied
    // textually, with links left unresolved.
    const QString real = QFileInfo(absolute).canonicalFilePath();
    return real.isEmpty() ? QDir::cleanPath(absolute) : real;
}

} // namespace

std::pair<SetupTrace, QString> takeSetupTrace(const QString &standardError)
{
    static const QString head = QStringLiteral("setup: ");
    QHash<QString, QString> fields;
    QStringList rest;
    for (const QString &line : standardError.split(u'\n')) {
        if (line.startsWith(head)) {
            // The search starts after the prefix and takes the first match, so a value may itself
            // contain a colon and space. In "setup: cwd: /a" the colon is at 10, giving "cwd" and
            // "/a".
            const qsizetype colon = line.indexOf(QStringLiteral(": "), head.size());
            if (colon > 0) {
                fields.insert(line.mid(head.size(), colon - head.size()), line.mid(colon + 2));
                continue;
            }
        }
        rest.append(line);
    }
    SetupTrace trace;
    const QString worktree = fields.value(QStringLiteral("worktree"));
    const QString cwd = unquoted(fields.value(QStringLiteral("cwd")));
    // A missing field reads as empty and fails the slash test. The two git folders need only be
    // present, since relative ones are resolved against cwd.
    if (worktree.startsWith(u'/') && cwd.startsWith(u'/') && fields.contains(QStringLiteral("git_dir"))
        && fields.contains(QStringLiteral("git_common_dir"))) {
        trace.inWorkTree = true;
        trace.topLevel = unquoted(worktree);
        trace.gitDir = resolvedIn(cwd, unquoted(fields.value(QStringLiteral("git_dir"))));
        trace.commonDir = resolvedIn(cwd, unquoted(fields.value(QStringLiteral("git_common_dir"))));
    }
    return {trace, rest.join(u'\n')};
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
    // Differs from testing the subsection for emptiness: "a..b" has one that is empty, "a.b" has
    // none. Without a dot both searches give -1, so the answer is false.
    return key.indexOf('.') != key.lastIndexOf('.');
}

QList<Entry> parse(const QByteArray &output)
{
    // Each record: scope NUL origin NUL key [LF value] NUL. A value may hold
    // newlines of its own; the key never does.
    QList<Entry> entries;
    qsizetype pos = 0;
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
        // Fields are read strictly in this order, each call moving the position past its NUL.
        if (!field(e.scope) || !field(e.origin) || !field(keyAndValue))
            break;
        // Only the first line feed separates key from value. "a.b" alone has no value, while "a.b"
        // plus a line feed has an empty one.
        const qsizetype newline = keyAndValue.indexOf('\n');
        if (newline < 0) {
            e.key = keyAndValue;
        } else {
            e.key = keyAndValue.left(newline);
            e.value = keyAndValue.mid(newline + 1);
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
    // Stateless makes a sequence cut off at the end an error too, instead of being held for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace velmara::ConfigListing
