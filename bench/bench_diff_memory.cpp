// Peak memory while the diff of a 60 MB file (121 MB of diff text) is read,
// bounded as the diff pane reads it and, for comparison, whole.
#include "BenchSupport.h"
#include "git/GitCLI.h"
#include "git/GitService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace velmara;

namespace {

using bench::statusKb;

// Resets the peak so each measurement starts from the current size.
void resetPeak()
{
    // Writing 5 makes Linux set VmHWM back to the current resident size. If the file cannot be
    // opened, the old peak simply stays.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void git(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("/usr/bin/git"), args);
    p.waitForFinished(-1);
}

void writeBig(const QString &path, const char *word)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QByteArray line;
    // The number is padded to 12 digits, so with a three-letter word each line is 53 bytes, and
    // 1,135,000 of them make about 60.2 MB.
    for (int i = 0; i < 1135000; ++i) {
        line = word;
        line += " line number " + QByteArray::number(i).rightJustified(12, '0') + " padding padding padding\n";
        f.write(line);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString repo = dir.path();
    // Set before the first git run, because child processes take their environment from this one;
    // the system-wide git configuration is then left out.
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    qputenv("GIT_AUTHOR_NAME", "Bench");
    qputenv("GIT_AUTHOR_EMAIL", "b@example.invalid");
    qputenv("GIT_COMMITTER_NAME", "Bench");
    qputenv("GIT_COMMITTER_EMAIL", "b@example.invalid");
    git(repo, {QStringLiteral("init"), QStringLiteral("-q")});
    writeBig(repo + QStringLiteral("/big.txt"), "old");
    git(repo, {QStringLiteral("add"), QStringLiteral("big.txt")});
    git(repo, {QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("c")});
    // The other word changes every line against the commit, so the diff removes 1,135,000 lines
    // and adds as many.
    writeBig(repo + QStringLiteral("/big.txt"), "new");
    std::printf("file: %.1f MB\n", double(QFile(repo + QStringLiteral("/big.txt")).size()) / 1e6);

    resetPeak();
    const qint64 base = statusKb("VmRSS:");
    const DiffText diff = QCoro::waitFor(
        GitService::workingDiff({u' ', u'M', QStringLiteral("big.txt"), QStringLiteral("big.txt")}, repo));
    const qint64 boundedPeak = statusKb("VmHWM:");
    std::printf("bounded read: %lld lines kept, %lld omitted; peak %.1f MB above the baseline\n",
                qlonglong(diff.text.count(u'\n') + 1), qlonglong(diff.omittedLines), double(boundedPeak - base) / 1024);

    // The peak is reset again, or the first read's would carry over. The text kept in diff is
    // still alive and so belongs to this new baseline, not to the whole read.
    resetPeak();
    const qint64 base2 = statusKb("VmRSS:");
    const QStringList args{QStringLiteral("diff"), QStringLiteral("HEAD"), QStringLiteral("--"), QStringLiteral("big.txt")};
    const GitCLI::Output whole = QCoro::waitFor(GitCLI::run(args, repo));
    const qint64 wholePeak = statusKb("VmHWM:");
    std::printf("whole read (for comparison): %.1f MB of text; peak %.1f MB above the baseline\n",
                double(whole.stdout.size()) / 1e6, double(wholePeak - base2) / 1024);
    return 0;
}
