// The commit graph view on a merge-heavy history made here: 10,000 commits
// on 30 branches that merge into each other often. Times reading the log's
// text into rows, the lane layout and the first paint (the git run itself
// excluded), one scroll step, and the memory the graph adds to an open
// sheet; then the same with the default limit of 150.
// Run under a display (xvfb-run) or QT_QPA_PLATFORM=offscreen.
#include "BenchSupport.h"
#include "git/CommitParsing.h"
#include "git/GitCLI.h"
#include "platform/Settings.h"
#include "store/RepoStore.h"
#include "views/detail/DetailState.h"
#include "views/detail/DetailWindow.h"
#include "views/graph/CommitGraphView.h"
#include "views/graph/GraphModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace velmara;

namespace {

using bench::ms;

QString makeHistory(const QString &root, int commits, int branches)
{
    const QString repo = root + QStringLiteral("/history");
    QDir().mkpath(repo);
    QByteArray stream;
    QRandomGenerator random(42);
    QList<int> tipMark(branches, 0);
    int mark = 0;
    for (int i = 0; i < commits; ++i) {
        const int b = i < branches ? i : int(random.bounded(branches));
        ++mark;
        stream += "commit refs/heads/b" + QByteArray::number(b) + "\nmark :" + QByteArray::number(mark)
                  + "\ncommitter Bench <b@example.invalid> " + QByteArray::number(1600000000 + i) + " +0000\n"
                  + "data <<EOT\nWork " + QByteArray::number(i) + " on branch " + QByteArray::number(b) + "\nEOT\n";
        if (tipMark[b])
            stream += "from :" + QByteArray::number(tipMark[b]) + "\n";
        else if (i > 0)
            stream += "from :1\n";
        // One commit in five merges another branch's tip.
        if (i > branches && random.bounded(5) == 0) {
            const int other = int(random.bounded(branches));
            if (other != b && tipMark[other])
                stream += "merge :" + QByteArray::number(tipMark[other]) + "\n";
        }
        stream += "M 100644 inline f" + QByteArray::number(b) + ".txt\ndata <<EOT\n" + QByteArray::number(i) + "\nEOT\n\n";
        tipMark[b] = mark;
    }
    QFile file(root + QStringLiteral("/stream"));
    file.open(QIODevice::WriteOnly);
    file.write(stream);
    file.close();
    QProcess git;
    git.setWorkingDirectory(repo);
    git.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("git init -q -b b0 . && git fast-import --quiet < ../stream && "
                                                                          "git reset -q --hard b0")});
    git.waitForFinished(-1);
    return repo;
}

void measure(DetailWindow &window, Settings &settings, qint64 limit)
{
    settings.setValue(QStringLiteral("graphLimit"), limit);
    const QString folder = window.state().entry().path;
    // The git run alone, to leave it out.
    const QStringList args{QStringLiteral("log"), QStringLiteral("--all"), QStringLiteral("--topo-order"),
                           u'-' + QString::number(limit), QString::fromUtf16(CommitParsing::graphFormat)};
    QElapsedTimer gitRun;
    gitRun.start();
    const GitCLI::Output out = QCoro::waitFor(GitCLI::run(args, folder));
    const double gitMs = ms(gitRun);

    const qint64 before = bench::statusKb("VmRSS:");
    CommitGraphView &graph = window.graph();
    QElapsedTimer shown;
    shown.start();
    const QList<GraphCommit> commits = CommitParsing::parseGraphCommits(out.stdout);
    const double parsed = ms(shown);
    graph.model().setCommits(commits);
    const double laidOut = ms(shown);
    // The list lays its rows out on a zero timer: that belongs to the first paint.
    graph.list()->doItemsLayout();
    graph.list()->viewport()->repaint();
    const double painted = ms(shown);
    std::printf("graphLimit %lld: %lld rows, %lld lanes; git run %.0f ms (left out); parsing %.1f, layout %.1f, first paint %.1f: "
                "%.1f ms in all\n",
                qlonglong(limit), qlonglong(commits.size()), qlonglong(graph.model().layout().laneCount), gitMs, parsed,
                laidOut - parsed, painted - laidOut, painted);

    std::vector<double> steps;
    QScrollBar *bar = graph.list()->verticalScrollBar();
    for (int i = 0; i < 60 && bar->value() < bar->maximum(); ++i) {
        QElapsedTimer step;
        step.start();
        bar->setValue(bar->value() + bar->singleStep() * 3);
        graph.list()->viewport()->repaint();
        steps.push_back(ms(step));
    }
    if (!steps.empty()) {
        // The first scroll of the process also sets up the scroll bar's own
        // machinery once; it is shown apart so that it does not hide the steady cost.
        std::printf("  first scroll step: %.2f ms\n", steps.front());
        steps.erase(steps.begin());
    }
    if (!steps.empty()) {
        std::sort(steps.begin(), steps.end());
        std::printf("  scroll step repaint: %.2f ms median, %.2f ms worst\n", steps[steps.size() / 2], steps.back());
    }
    std::printf("  memory the graph adds to the open sheet: %.1f MB\n", double(bench::statusKb("VmRSS:") - before) / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    std::printf("making a history of 10000 commits on 30 branches...\n");
    const QString repo = makeHistory(scratch.path(), 10000, 30);
    Settings settings(scratch.path() + QStringLiteral("/settings.ini"));
    settings.setValue(QStringLiteral("autoFetchMinutes"), 0);
    RepoStore store(settings, {scratch.path() + QStringLiteral("/repos.json"), false});
    const RepoEntry entry = store.addPaths({repo}, std::nullopt).first();
    (void)QTest::qWaitFor([&] { return store.snapshot(entry.id) && !store.isRefreshing(entry.id); }, 60000);

    DetailWindow window(store, settings, entry);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    // The graph is shown the way the mode selector shows it, and left to load once.
    window.state().setMode(DetailState::Mode::Graph);
    (void)QTest::qWaitFor([&] { return !window.graph().isLoading(); }, 60000);
    measure(window, settings, 10000);
    measure(window, settings, 150);
    return 0;
}
