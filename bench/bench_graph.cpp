// Time per call of the lane layout (10,000 commits, 30 branches running at
// once) and of parsing 5,000 lines of graph query output.
#include "git/CommitParsing.h"
#include "model/GraphLayout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmara;

namespace {

// The number in hexadecimal, padded with zeros to the 40 digits of a SHA-1: 255 becomes 38 zeros
// and "ff". Different numbers give different hashes, so the index serves as identity.
QString hashOf(int n)
{
    return QStringLiteral("%1").arg(n, 40, 16, QChar(u'0'));
}

// History grown forward in time on 30 branches with occasional merges, then
// listed newest first, which is a valid topological order.
QList<GraphCommit> generate(int count, int branches)
{
    // The fixed seed produces the same history on every run, which keeps timings comparable.
    QRandomGenerator random(42);
    // Holds the index of each branch's newest commit, -1 while it has none. A branch's first
    // commit forks from a random earlier one, and commit 0 alone has no parent.
    std::vector<int> heads(size_t(branches), -1);
    QList<GraphCommit> forward;
    for (int n = 0; n < count; ++n) {
        GraphCommit c;
        c.hash = hashOf(n);
        const int b = int(random.bounded(branches));
        if (heads[size_t(b)] >= 0)
            c.parents.append(hashOf(heads[size_t(b)]));
        else if (n > 0)
            c.parents.append(hashOf(int(random.bounded(n))));
        // One commit in ten tries to merge, but is left with a single parent if it draws its own
        // branch or an empty one.
        if (random.bounded(10) == 0) {
            const int other = int(random.bounded(branches));
            if (other != b && heads[size_t(other)] >= 0)
                c.parents.append(hashOf(heads[size_t(other)]));
        }
        c.author = QStringLiteral("Bench");
        c.date = QDateTime::fromSecsSinceEpoch(1700000000 + n);
        c.subject = QStringLiteral("commit %1").arg(n);
        heads[size_t(b)] = n;
        forward.append(c);
    }
    // Parents always have lower numbers than their children, so the reversed list shows every
    // child before its parents.
    std::reverse(forward.begin(), forward.end());
    return forward;
}

// Needs at least one run; with 30 it returns element 15 of the sorted times.
template <typename F> double medianMs(int runs, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QList<GraphCommit> commits = generate(10000, 30);
    qint64 lanes = 0;
    const double layoutMs = medianMs(30, [&] { lanes = GraphLayout::compute(commits).laneCount; });
    std::printf("layout of %lld commits (30 branches): %.2f ms per call, %lld lanes\n", qlonglong(commits.size()),
                layoutMs, qlonglong(lanes));

    QString output;
    const QChar us(0x1f);
    // Takes the newest 5,000 commits, so generate() must have made at least that many. Every 50th
    // line carries ref names, 100 in all; the rest leave that field empty but keep its separators.
    for (int i = 0; i < 5000; ++i) {
        const GraphCommit &c = commits.at(i);
        output += c.hash + us + c.parents.join(u' ') + us + c.author + us + QString::number(c.date.toSecsSinceEpoch())
                  + us + (i % 50 == 0 ? QStringLiteral("origin/b%1, tag: v%1").arg(i) : QString()) + us + c.subject
                  + u'\n';
    }
    qsizetype parsed = 0;
    const double parseMs = medianMs(30, [&] { parsed = CommitParsing::parseGraphCommits(output).size(); });
    std::printf("parsing %lld graph lines: %.2f ms per call\n", qlonglong(parsed), parseMs);
    return 0;
}
