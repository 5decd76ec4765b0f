#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace velmara::ConfigListing {

// The arguments of the listing this reads: every key git has in force for a
// repository, with the file it came from and that file's scope, includes
// and conditional includes resolved by git itself.
QStringList arguments();

// One key in force, as git printed it. Bytes, not text: a subsection or a
// path that is not UTF-8 must never be decoded into a different one.
struct Entry {
    QByteArray scope;  // "system", "global", "local", "worktree", "command", ...
    QByteArray origin; // "file:/path", "command line:", "blob:…", "standard input:"
    QByteArray key;    // section and name lower case, the subsection as written
    QByteArray value;
    bool hasValue = false; // a bare "name" has none

    // The user's own configuration: the machine's, the user's, or given on
    // the command line (the environment included). Anything else, the
    // repository's own files and what they include, is not trusted.
    bool isTrusted() const;
    // The path of a "file:" origin, as git printed it; empty for any other origin.
    QByteArray originFile() const;
    // "filter", "x.y", "clean" of "filter.x.y.clean": the subsection is
    // everything between the first and the last dot.
    QByteArray section() const;
    QByteArray subsection() const;
    QByteArray name() const;
    bool hasSubsection() const;

    friend bool operator==(const Entry &, const Entry &) = default;
};

// Reads `git config --list --show-scope --show-origin -z` output. A record
// cut short (no terminating NUL) is dropped; nothing is guessed.
QList<Entry> parse(const QByteArray &output);

// The repository the listing's git found, as git reports it when asked to
// trace its set-up (setupTraceEnvironment) on standard error, before it
// lists: one run then answers where the repository is as well as what its
// config says. Paths absolute, the git folders as the file system names
// them (symbolic links resolved, as rev-parse --absolute-git-dir gives them).
struct SetupTrace {
    bool inWorkTree = false; // git set up a working tree
    QString topLevel;
    QString gitDir;
    QString commonDir;
};
QList<std::pair<QString, QString>> setupTraceEnvironment();
// The trace read out of standard error, and the rest of it, which is git's
// own words (a config it refused, the ownership it doubts). No repository
// when git found none, or reported it in a way not read here.
std::pair<SetupTrace, QString> takeSetupTrace(const QString &standardError);

// Text of bytes that are valid UTF-8, or nothing.
std::optional<QString> strictText(const QByteArray &bytes);

} // namespace velmara::ConfigListing
