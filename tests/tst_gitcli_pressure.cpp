#include "TestRepo.h"
#include "Waiting.h"

#include "git/GitService.h"

#include <QTest>

#include <sys/resource.h>

using namespace velmara;
using namespace velmara::test;

// Runs in a process of its own: the descriptor limit must be low before
// the runner sizes its queue.
class GitCLIPressureTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void manyReadsUnderLowDescriptorLimit();
};

void GitCLIPressureTest::initTestCase()
{
    rlimit files{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 256);
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &files), 0);
    isolateEnvironment();
}

void GitCLIPressureTest::manyReadsUnderLowDescriptorLimit()
{
    TestRepo repo;
    repo.init().write(QStringLiteral("f"), "x\n").commit(QStringLiteral("c"));
    repo.makeBareRemote();

    // 400 snapshots at once are 2400 git runs competing for 256 descriptors.
    std::vector<QCoro::Task<RepoSnapshot>> reads;
    for (int i = 0; i < 400; ++i)
        reads.push_back(GitService::snapshot(repo.path()));
    int failures = 0;
    for (auto &read : reads) {
        const RepoSnapshot snapshot = QCoro::waitFor(read);
        if (snapshot.errorMessage || !snapshot.hasUpstream || snapshot.branch != QStringLiteral("main"))
            ++failures;
    }
    QCOMPARE(failures, 0);
}

QTEST_GUILESS_MAIN(GitCLIPressureTest)
#include "tst_gitcli_pressure.moc"
