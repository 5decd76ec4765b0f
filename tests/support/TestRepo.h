#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace velmara::test {

// A list of texts written as UTF-8 literals (the build takes no implicit conversions).
inline QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *text : list)
        out.append(QString::fromUtf8(text));
    return out;
}

// Peak memory means nothing under AddressSanitizer (shadow memory, freed
// blocks held back in quarantine): the sanitizer pass skips those checks
// and keeps every other. The tests' own code is built without the
// sanitizers there, so the build says so (VELMARA_SANITIZED).
#if defined(__SANITIZE_ADDRESS__) || defined(VELMARA_SANITIZED)
inline constexpr bool memoryIsMeasured = false;
#else
inline constexpr bool memoryIsMeasured = true;
#endif

// Points HOME, XDG folders and git's global configuration at a private
// temporary folder and pins author, committer and dates, so fixtures never
// see the machine's own settings. Call once, before anything else runs.
void isolateEnvironment();
QString isolatedHome();

// A real repository in a temporary folder, built with real git.
class TestRepo
{
public:
    // Fresh folder; `init` makes it a repository with branch "main".
    explicit TestRepo(const QString &name = QStringLiteral("repo"));
    TestRepo(const TestRepo &) = delete;
    TestRepo &operator=(const TestRepo &) = delete;

    const QString &path() const { return m_path; }
    QString file(const QString &relative) const { return m_path + u'/' + relative; }

    TestRepo &init();
    // Runs git synchronously here; fails the test on a non-zero exit unless allowed.
    QString git(const QStringList &arguments, bool allowFailure = false) const;
    int gitCode(const QStringList &arguments) const;
    TestRepo &write(const QString &relative, const QByteArray &contents);
    // Stages everything and commits; returns the new hash.
    QString commit(const QString &message);
    TestRepo &branch(const QString &name);
    // A new repository where main and topic change `files` from one base
    // ("base", "topic", "main" in each), main checked out; with a bare
    // remote as origin when `remote`. Merging or rebasing then conflicts.
    TestRepo &diverged(const QStringList &files, bool remote = false);
    // A bare clone beside this repository, set as "origin" and upstream of the current branch.
    QString makeBareRemote();
    // A clone of `url` in a new folder under this fixture's temporary root.
    std::unique_ptr<TestRepo> clone(const QString &url, const QString &name) const;

    // Shared root for folders a test wants next to its repositories.
    QString scratch(const QString &name) const;

private:
    TestRepo(std::shared_ptr<QTemporaryDir> root, const QString &name);
    std::shared_ptr<QTemporaryDir> m_root;
    QString m_path;
    int m_commitCount = 0;
};

} // namespace velmara::test
