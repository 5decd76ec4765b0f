/*
 * Builds git repositories for tests by running the real git in temporary folders and waiting for
 * each command. isolateEnvironment() comes first, since the git processes inherit the variables it
 * sets. The building methods pass through git(), which fails the test on an error, and many return
 * the repository so that calls can be chained. Repositories cloned from one another share one
 * temporary root, which goes when the last of them does.
 */
#include "TestRepo.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace velmara::test {

namespace {
QString &homeFolder()
{
    static QString home;
    return home;
}
} // namespace

void isolateEnvironment()
{
    // Static, so the folder lasts until the program ends and HOME stays valid for all tests.
    static QTemporaryDir root;
    const QString home = root.path();
    homeFolder() = home;
    for (const char *sub : {"config", "data", "cache", "runtime"})
        QDir(home).mkpath(QString::fromLatin1(sub));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/cache")).toUtf8());
    const QString globalConfig = home + QStringLiteral("/gitconfig");
    QFile config(globalConfig);
    if (config.open(QIODevice::WriteOnly))
        config.write("[init]\n\tdefaultBranch = main\n[advice]\n\tdetachedHead = false\n");
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_CONFIG_GLOBAL", globalConfig.toUtf8());
    // Git prefers these variables to user.name and user.email, so commits work without any
    // identity in the configuration.
    qputenv("GIT_AUTHOR_NAME", "Tester");
    qputenv("GIT_AUTHOR_EMAIL", "tester@example.invalid");
    qputenv("GIT_COMMITTER_NAME", "Tester");
    qputenv("GIT_COMMITTER_EMAIL", "tester@example.invalid");
    qunsetenv("GIT_ASKPASS");
    qunsetenv("SSH_ASKPASS");
    // Left set, these two would point git at another repository, whatever working directory
    // runGit() chooses.
    qunsetenv("GIT_DIR");
    qunsetenv("GIT_WORK_TREE");
    // In test mode QStandardPaths uses folders of its own and ignores the XDG variables set above.
    QStandardPaths::setTestModeEnabled(false);
}

QString isolatedHome()
{
    return homeFolder();
}

TestRepo::TestRepo(const QString &name) : TestRepo(std::make_shared<QTemporaryDir>(), name) {}

TestRepo::TestRepo(std::shared_ptr<QTemporaryDir> root, const QString &name) : m_root(std::move(root))
{
    m_path = m_root->path() + u'/' + name;
    QDir().mkpath(m_path);
}

QString TestRepo::scratch(const QString &name) const
{
    const QString path = m_root->path() + u'/' + name;
    QDir().mkpath(path);
    return path;
}

TestRepo &TestRepo::init()
{
    git({QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    return *this;
}

// The caller owns the process and reads output and exit code from it afterwards, since a QProcess
// cannot be returned by value.
static QProcess *runGit(const QString &dir, const QStringList &arguments, QProcess &process)
{
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("/usr/bin/git"), arguments);
    process.waitForFinished(60000);
    return &process;
}

QString TestRepo::git(const QStringList &arguments, bool allowFailure) const
{
    QProcess process;
    runGit(m_path, arguments, process);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    if (!allowFailure && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)) {
        qWarning("git %s failed: %s", qPrintable(arguments.join(u' ')), process.readAllStandardError().constData());
        QTest::qFail("fixture git command failed", __FILE__, __LINE__);
    }
    return out;
}

int TestRepo::gitCode(const QStringList &arguments) const
{
    QProcess process;
    runGit(m_path, arguments, process);
    // A crash has no exit code of its own, so -1 stands for it.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TestRepo &TestRepo::write(const QString &relative, const QByteArray &contents)
{
    const QString target = file(relative);
    QDir().mkpath(QFileInfo(target).path());
    QFile out(target);
    if (out.open(QIODevice::WriteOnly))
        out.write(contents);
    return *this;
}

QString TestRepo::commit(const QString &message)
{
    // Distinct, increasing dates keep history order independent of the clock.
    ++m_commitCount;
    // Seconds since the epoch and an offset, as git reads them: the first commit gets 1700000060,
    // the second 1700000120.
    const QByteArray date = QByteArray::number(1700000000 + m_commitCount * 60) + " +0000";
    qputenv("GIT_AUTHOR_DATE", date);
    qputenv("GIT_COMMITTER_DATE", date);
    git({QStringLiteral("add"), QStringLiteral("-A")});
    git({QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("--allow-empty"), QStringLiteral("-m"), message});
    // The dates are set in the test's own process for git to inherit. Removed again, they do not
    // fix the dates of commits made by other means.
    qunsetenv("GIT_AUTHOR_DATE");
    qunsetenv("GIT_COMMITTER_DATE");
    return git({QStringLiteral("rev-parse"), QStringLiteral("HEAD")}).trimmed();
}

TestRepo &TestRepo::branch(const QString &name)
{
    git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("-c"), name});
    return *this;
}

TestRepo &TestRepo::diverged(const QStringList &files, bool remote)
{
    init();
    for (const QString &f : files)
        write(f, "base\n");
    commit(QStringLiteral("base"));
    // The remote is cloned between the base commit and the two changes, so it holds only the base:
    // main ends one commit ahead of origin/main, and topic is unknown to the remote.
    if (remote)
        makeBareRemote();
    branch(QStringLiteral("topic"));
    for (const QString &f : files)
        write(f, "topic\n");
    commit(QStringLiteral("topic change"));
    git({QStringLiteral("switch"), QStringLiteral("-q"), QStringLiteral("main")});
    for (const QString &f : files)
        write(f, "main\n");
    commit(QStringLiteral("main change"));
    return *this;
}

QString TestRepo::makeBareRemote()
{
    // A repository in the folder "repo" gets its remote in "repo-remote.git" next to it.
    const QString bare = m_root->path() + u'/' + QFileInfo(m_path).fileName() + QStringLiteral("-remote.git");
    git({QStringLiteral("clone"), QStringLiteral("-q"), QStringLiteral("--bare"), m_path, bare});
    const QString url = QStringLiteral("file://") + bare;
    git({QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"), url});
    // The fetch creates origin/<branch>, without which setting the upstream fails. This needs a
    // branch checked out with at least one commit on it.
    git({QStringLiteral("fetch"), QStringLiteral("-q"), QStringLiteral("origin")});
    const QString current = git({QStringLiteral("branch"), QStringLiteral("--show-current")}).trimmed();
    git({QStringLiteral("branch"), QStringLiteral("-q"), QStringLiteral("--set-upstream-to=origin/") + current});
    return url;
}

std::unique_ptr<TestRepo> TestRepo::clone(const QString &url, const QString &name) const
{
    // The constructor is private, out of reach for std::make_unique. Passing m_root on keeps the
    // folder alive even if the source repository goes first.
    std::unique_ptr<TestRepo> copy(new TestRepo(m_root, name));
    // The constructor has already made the folder; it is removed so that git clone creates it
    // itself.
    QDir(copy->m_path).removeRecursively();
    git({QStringLiteral("clone"), QStringLiteral("-q"), url, copy->m_path});
    copy->m_commitCount = 1000; // dates after anything the source made
    return copy;
}

} // namespace velmara::test
