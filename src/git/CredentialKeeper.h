#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace velmara::CredentialKeeper {

// A background fetch uses the passwords the user's credential helpers keep,
// but git erases a password a server refused: a fetch nobody watched would
// then throw away what the user stored, and their next Fetch would fail
// once more before it could ask. So background runs reach each of the
// user's helpers through this program, which passes "get" and "store" on to
// git's own `git credential` with that one helper, and drops "erase".

// The config for a background run: the helper list emptied, then each of
// `helpers` (key, value as the user set it) wrapped by `program`.
QList<std::pair<QString, QString>> wrappedHelpers(const QList<std::pair<QString, QString>> &helpers, const QString &program);

// The helper mode: `program --credential-keep KEY VALUE ACTION`, the
// credential on standard input and, for "get", the answer on standard output.
inline constexpr const char *mode = "--credential-keep";
int run(const QString &key, const QString &value, const QString &action);

// `text` for sh, in single quotes.
QString shellQuoted(const QString &text);

} // namespace velmara::CredentialKeeper
