// Finishing work in the repository window, at scale: one hunk staged out of
// a 4,000-line diff (500 hunks), and 500 stashes listed. git runs through a
// small wrapper that notes when each run starts and ends, so the figures
// are this program's own time around git: the click to the repainted list
// and diff, less the time git itself ran. Run under a display (xvfb-run)
// or QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "git/GitCLI.h"
#include "git/GitService.h"
#include "platform/Settings.h"
#include "store/RepoStore.h"
#include "views/detail/DetailState.h"
#include "views/detail/DetailWindow.h"
#include "views/detail/DiffPane.h"
#include "views/detail/DiffView.h"
#include "views/detail/HunkBar.h"
#include "views/detail/WorkPanel.h"
#include "views/detail/WorkingListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <cstdio>

using namespace velmara;

namespace {

using bench::ms;
using bench::sh;


// git behind a script that appends "start end" in seconds per run.
struct TimedGit {
    QString log;
    // Writes the wrapper script and points GitCLI at it, so the git runs GitCLI starts from then
    // on are logged until the destructor sets the executable again. The script saves git's exit
    // code before echo overwrites it, and exits with it, so callers still see failures.
    explicit TimedGit(const QString &dir) : log(dir + QStringLiteral("/git-times"))
    {
        const QString wrapper = dir + QStringLiteral("/git");
        QFile f(wrapper);
        f.open(QIODevice::WriteOnly);
        // EPOCHREALTIME is read without starting a program.
        f.write("#!/bin/bash\nstart=$EPOCHREALTIME\n/usr/bin/git \"$@\"\ncode=$?\necho \"$start $EPOCHREALTIME\" >> '"
                + log.toUtf8() + "'\nexit $code\n");
        // The script must be closed before it is run: Linux refuses to execute a file that is open
        // for writing. A newly created file also lacks the execute permission added next.
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        GitCLI::setExecutableForTesting(wrapper);
    }
    ~TimedGit() { GitCLI::setExecutableForTesting(QString()); }
    // Removing the log is enough, as the wrapper's >> creates it again on the next run. Until then
    // busy() finds no file and returns 0.
    void reset() { QFile::remove(log); }
    // The time covered by at least one git run, in ms.
    double busy() const
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        std::vector<std::pair<qint64, qint64>> runs;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            // The stamps are seconds with a fraction and are kept as whole nanoseconds. The log
            // ends in a newline, so the last piece of the split is empty and fails the check for
            // two parts.
            if (parts.size() == 2)
                runs.emplace_back(qint64(parts.at(0).toDouble() * 1e9), qint64(parts.at(1).toDouble() * 1e9));
        }
        // Sorted by start, the runs can be merged in one pass, so that overlapping ones are not
        // counted twice. Runs of 0-10, 5-12 and 20-25 ms add 10, 2 and 5, which is 17 ms and not
        // the 22 of a plain sum.
        std::sort(runs.begin(), runs.end());
        qint64 covered = 0;
        qint64 reach = 0;
        for (const auto &[start, end] : runs) {
            const qint64 from = std::max(start, reach);
            if (end > from)
                covered += end - from;
            // The maximum matters when a short run lies inside a longer one: the end reached so
            // far must not move back.
            reach = std::max(reach, end);
        }
        return double(covered) / 1e6;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::setCommitter();
    QTemporaryDir root;
    const QString repo = root.path() + QStringLiteral("/repo");
    QDir().mkpath(repo);
    // 10,000 lines, one changed in every 20: 500 hunks of 8 lines.
    QByteArray original;
    QByteArray changed;
    // The changed lines are 10, 30, 50 and so on up to 9990. The 19 equal lines between two of
    // them are more than git's three lines of context on either side can join, so each change is a
    // hunk of its own: 3 + 1 removed + 1 added + 3.
    for (int i = 0; i < 10000; ++i) {
        const QByteArray line = "line " + QByteArray::number(i) + " of an ordinary source file\n";
        original += line;
        changed += i % 20 == 10 ? "changed " + line : line;
    }
    {
        QFile f(repo + QStringLiteral("/big.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(original);
    }
    sh(QStringLiteral("git init -q -b main . && git add . && git commit -qm base"), repo);
    {
        QFile f(repo + QStringLiteral("/big.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(changed);
    }

    Settings settings(root.path() + QStringLiteral("/settings.ini"));
    settings.setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore store(settings, {root.path() + QStringLiteral("/repos.json"), false});
    const RepoEntry entry = store.addPaths({repo}, std::nullopt).first();
    (void)QTest::qWaitFor([&] { return store.snapshot(entry.id) && !store.isRefreshing(entry.id); }, 60000);
    DetailWindow window(store, settings, entry);
    window.resize(1200, 800);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    // This code selects no file itself; the wait that follows is for the diff the window puts up
    // on its own.
    DetailState &s = window.state();
    (void)QTest::qWaitFor([&] { return !s.isLoading() && !s.isDiffLoading() && !s.diff().isEmpty(); }, 60000);
    QApplication::processEvents();
    // Both are looked up once and used in all rounds, so the widgets have to survive the refreshes
    // that staging causes.
    QPlainTextEdit *text = window.diffPane().workingDiff()->textView();
    HunkBar &bar = *window.diffPane().hunkBar();
    std::printf("diff shown: %lld lines, %lld hunks\n", qlonglong(text->document()->blockCount()),
                qlonglong(s.hunkSections().value(0).hunks.size()));

    // Created only now, so the first load is not logged. The wrapper and its log lie beside the
    // repository, where git does not see them as untracked files.
    TimedGit timed(root.path());
    std::vector<double> ours;
    std::vector<double> totals;
    for (int round = 0; round < 15; ++round) {
        // The first unstaged hunk, scrolled to and clicked.
        QTextBlock block = text->document()->begin();
        // Once a hunk is staged there are two sections, and the search starts at the second one's
        // first block. From the top it would stop at a "+changed" line that is staged already.
        if (s.hunkSections().size() == 2)
            block = text->document()->findBlockByNumber(s.hunkSections().at(1).first);
        while (block.isValid() && !block.text().startsWith(u"+changed"))
            block = block.next();
        // The click below takes its height from the cursor's rectangle, so the block must be
        // scrolled into view first. Selecting the hunk happens before the clock starts and is not
        // part of the figure.
        text->setTextCursor(QTextCursor(block));
        text->ensureCursorVisible();
        QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(60, text->cursorRect().center().y()));
        timed.reset();
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(bar.stageButton(), Qt::LeftButton);
        // The flag may rise only after some events have run, so this loop waits for it before the
        // next one waits for it to fall. The limit of 100 ms ends the wait if the flag is never
        // seen up.
        while (!s.isApplyingHunks() && t.elapsed() < 100)
            QCoreApplication::processEvents();
        while (s.isApplyingHunks())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        window.workingList().viewport()->repaint();
        text->viewport()->repaint();
        const double total = ms(t);
        totals.push_back(total);
        // busy() reads the log after the total is taken, so that reading is not in the figure. A
        // total of 40 ms with git covering 28 leaves 12 ms.
        ours.push_back(total - timed.busy());
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("  round %d: %.1f ms, git %.1f ms, staged %s\n", round, total, timed.busy(), qPrintable(sh(QStringLiteral("git diff --cached --stat | tail -1"), repo)));
    }
    const bench::Spread all = bench::spread(totals);
    const bench::Spread own = bench::spread(ours);
    std::printf("one hunk staged from the 4000-line diff, click to repainted list and diff: %.1f ms median in all; "
                "%.1f ms median, %.1f ms worst after git\n",
                all.median, own.median, own.worst);

    // The parts of this program's share, one by one.
    {
        const DiffText shown = s.diff();
        std::vector<double> views, rules;
        for (int i = 0; i < 10; ++i) {
            QElapsedTimer t;
            t.start();
            window.diffPane().workingDiff()->setDiff(shown, QStringLiteral("big.txt"));
            text->viewport()->repaint();
            views.push_back(ms(t));
            t.restart();
            (void)s.hunkSections();
            rules.push_back(ms(t));
        }
        std::printf("  of which: the diff set and painted %.1f ms, its hunks found %.1f ms\n", bench::spread(views).median,
                    bench::spread(rules).median);
    }

    // 500 stashes: git's output parsed, and the panel built and painted.
    // Each its own commit: the stash reflog keeps no two entries of one.
    sh(QStringLiteral("git stash -q && oid=$(git rev-parse stash@{0}) && tree=$(git rev-parse $oid^{tree}) && "
                      "for i in $(seq 1 499); do c=$(git commit-tree $tree -p HEAD -p $oid^2 -m \"WIP on main: stash $i\"); "
                      "git stash store -m \"WIP on main: stash $i\" $c; done"),
       repo);
    // The script's one real stash and the 499 commits built from its tree and index parent make
    // 500. git is started directly here, so its output is a plain string that can be parsed again
    // and again with no git time in it.
    QProcess list;
    list.setWorkingDirectory(repo);
    list.start(QStringLiteral("git"), GitService::stashListArguments(500));
    list.waitForFinished(-1);
    const QString output = QString::fromUtf8(list.readAllStandardOutput());
    std::vector<double> parses;
    qsizetype parsed = 0;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        parsed = GitService::parseStashes(output).size();
        parses.push_back(ms(t));
    }
    // The state was last loaded before the stashes existed, so it is read again before panels are
    // built from it.
    QCoro::waitFor(s.loadDetails());
    std::vector<double> panels;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer t;
        t.start();
        // A new panel each round makes the time include construction and layout as well as the
        // paint. Its destruction comes after the time is taken.
        WorkPanel panel(s);
        panel.resize(460, 600);
        panel.show();
        panel.repaint();
        panels.push_back(ms(t));
    }
    std::printf("%lld stashes parsed after git: %.2f ms median; panel built and painted: %.1f ms median, %.1f ms worst\n",
                qlonglong(parsed), bench::spread(parses).median, bench::spread(panels).median, bench::spread(panels).worst);
    return 0;
}
