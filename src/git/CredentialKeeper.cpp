#include "CredentialKeeper.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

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

int run(const QString &key, const QString &value, const QString &action)
{
    // What git would do with a refused password: nothing, here.
    if (action == QStringLiteral("erase"))
        return 0;
    if (action != QStringLiteral("get") && action != QStringLiteral("store"))
        return 0;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QByteArray credential = in.readAll();
    // git itself runs the one helper, the way it always does, outside any
    // repository and with none of the background run's config (which names
    // this program again).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys()) {
        if (name.startsWith(QStringLiteral("GIT_CONFIG_KEY_")) || name.startsWith(QStringLiteral("GIT_CONFIG_VALUE_")))
            env.remove(name);
    }
    env.remove(QStringLiteral("GIT_CONFIG_COUNT"));
    env.remove(QStringLiteral("GIT_CONFIG_PARAMETERS"));
    env.remove(QStringLiteral("GIT_DIR"));
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    env.insert(QStringLiteral("GIT_ASKPASS"), QString());
    QProcess git;
    git.setProcessEnvironment(env);
    git.setWorkingDirectory(QStringLiteral("/"));
    git.start(QStringLiteral("git"), {QStringLiteral("-c"), QStringLiteral("credential.helper="), QStringLiteral("-c"), key + u'=' + value,
                                      QStringLiteral("credential"), action == QStringLiteral("get") ? QStringLiteral("fill")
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
        QFile out;
        if (out.open(stdout, QIODevice::WriteOnly))
            out.write(git.readAllStandardOutput());
    }
    return 0;
}

} // namespace velmara::CredentialKeeper
