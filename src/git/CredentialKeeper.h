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

// A run the user starts keeps the user's whole configuration, yet git would
// still erase a stored password the server refused before anyone typed a
// better one. So it reaches the helpers through one helper of ours, which
// asks git itself (`git credential`, in the repository, with everything the
// user configured) and drops "erase": a stored password is replaced only by
// git's own "approve" of one that worked.
QList<std::pair<QString, QString>> userRunHelpers(const QString &program);
// `program --credential-keep-user ACTION`.
inline constexpr const char *userMode = "--credential-keep-user";
int runForUser(const QString &action);
// Set on the second try of a run whose stored password was refused: the
// helpers' user name is passed on and their password is not, so git asks.
inline constexpr const char *refusedVariable = "VELMARA_STORED_PASSWORD_REFUSED";

// `text` for sh, in single quotes.
QString shellQuoted(const QString &text);

} // namespace velmara::CredentialKeeper
