#include "CredentialKeeper.h"
#include "platform/AskPass.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <functional>

namespace velmara::CredentialKeeper {

QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QList<std::pair<QString, QString>> wrappedHelpers(const QList<std::pair<QString, QString>> &helpers, const QString &program)
{
    QList<std::pair<QString, QString>> config;
    if (helpers.isEmpty() || program.isEmpty())
        return config;
    config.append({QStringLiteral("credential.helper"), QString()});
    for (const auto &[key, value] : helpers) {
        // An empty value empties the list there, as the user meant.
        if (value.isEmpty()) {
            config.append({key, QString()});
            continue;
        }
        // git runs "!…" through sh, with the action appended.
        config.append({key, u'!' + shellQuoted(program) + u' ' + QString::fromLatin1(mode) + u' ' + shellQuoted(key) + u' '
                                + shellQuoted(value)});
    }
    return config;
}

namespace {

// The environment for git's own `git credential`: none of the run's config
// (which names this program again) and nothing that could ask.
QProcessEnvironment quietEnvironment(bool keepRepository)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys()) {
        if (name.startsWith(QStringLiteral("GIT_CONFIG_KEY_")) || name.startsWith(QStringLiteral("GIT_CONFIG_VALUE_")))
            env.remove(name);
    }
    env.remove(QStringLiteral("GIT_CONFIG_COUNT"));
    env.remove(QStringLiteral("GIT_CONFIG_PARAMETERS"));
    if (!keepRepository)
        env.remove(QStringLiteral("GIT_DIR"));
    env.remove(QString::fromLatin1(refusedVariable));
    env.remove(QString::fromLatin1(AskPass::tokenVariable));
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    env.insert(QStringLiteral("GIT_ASKPASS"), QString());
    env.insert(QStringLiteral("SSH_ASKPASS"), QString());
    return env;
}

// `git credential fill|approve` with `config` in front; for "get", what
// git found is written to standard output, filtered by `keep`.
int passOn(const QString &action, const QStringList &config, const QProcessEnvironment &env, const QString &folder,
           const std::function<bool(const QByteArray &line)> &keep)
{
    if (action == QStringLiteral("erase"))
        return 0; // what git would do with a refused password: nothing, here
    if (action != QStringLiteral("get") && action != QStringLiteral("store"))
        return 0;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QByteArray credential = in.readAll();
    QProcess git;
    git.setProcessEnvironment(env);
    git.setWorkingDirectory(folder);
    git.start(QStringLiteral("git"), config + QStringList{QStringLiteral("credential"), action == QStringLiteral("get")
                                                                                              ? QStringLiteral("fill")
                                                                                              : QStringLiteral("approve")});
    if (!git.waitForStarted(10000))
        return 1;
    git.write(credential);
    git.closeWriteChannel();
    if (!git.waitForFinished(60000))
        return 1;
    // A helper that knows nothing makes `git credential fill` fail (it may
    // not ask): then nothing is answered, as a helper that knows nothing does.
    if (action == QStringLiteral("get") && git.exitCode() == 0) {
        QByteArray answer;
        for (const QByteArray &line : git.readAllStandardOutput().split('\n')) {
            if (!line.isEmpty() && keep(line))
                answer += line + '\n';
        }
        QFile out;
        if (out.open(stdout, QIODevice::WriteOnly))
            out.write(answer);
    }
    return 0;
}

} // namespace

int run(const QString &key, const QString &value, const QString &action)
{
    // git itself runs the one helper, the way it always does, outside any
    // repository and with none of the background run's config.
    return passOn(action, {QStringLiteral("-c"), QStringLiteral("credential.helper="), QStringLiteral("-c"), key + u'=' + value},
                  quietEnvironment(false), QStringLiteral("/"), [](const QByteArray &) { return true; });
}

QList<std::pair<QString, QString>> userRunHelpers(const QString &program)
{
    if (program.isEmpty())
        return {};
    return {{QStringLiteral("credential.helper"), QString()},
            {QStringLiteral("credential.helper"), u'!' + shellQuoted(program) + u' ' + QString::fromLatin1(userMode)}};
}

int runForUser(const QString &action)
{
    // git starts helpers in the repository it works in: the inner git finds
    // the same configuration there, with every helper as the user set it.
    const bool refused = qEnvironmentVariableIsSet(refusedVariable);
    return passOn(action, {}, quietEnvironment(true), QDir::currentPath(), [refused](const QByteArray &line) {
        // After a refusal: who the user is, not the password the server refused.
        return !refused || !(line.startsWith("password") || line.startsWith("oauth_refresh_token"));
    });
}

} // namespace velmara::CredentialKeeper
