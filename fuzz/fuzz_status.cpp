// The snapshot's readers of git's output: the porcelain status with its
// branch header, the local-only commit graph, the worktree list, the last
// commit line, and the number reader under them.
#include "FuzzCheck.h"

#include "git/LocalWork.h"
#include "git/StatusParsing.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    const StatusParsing::Status status = StatusParsing::parseStatus(bytes);
    FUZZ_CHECK(status.ahead >= 0 && status.behind >= 0 && status.stashCount >= 0);
    FUZZ_CHECK(status.changedCount >= 0 && status.changedCount <= bytes.count('\0') + 1);
    FUZZ_CHECK(status.hasAheadBehind || (status.ahead == 0 && status.behind == 0));

    const LocalWork::Graph graph = LocalWork::Graph::parse(bytes);
    FUZZ_CHECK(graph.size() <= bytes.count('\n') + 1);
    const QByteArray first = bytes.left(bytes.indexOf(' '));
    FUZZ_CHECK(graph.reachableFrom(first) <= graph.size());
    for (const LocalWork::BranchWork &b : LocalWork::branchesWithWork(bytes, graph))
        FUZZ_CHECK(b.localOnlyCommits >= 0 && b.localOnlyCommits <= graph.size());
    for (const StatusParsing::Worktree &tree : StatusParsing::parseWorktrees(bytes))
        FUZZ_CHECK(!tree.path.isNull());

    const QString output = fuzz::text(data, size);
    const auto last = StatusParsing::parseLastCommit(output);
    if (last.subject)
        FUZZ_CHECK(!last.subject->endsWith(u'\n'));
    if (last.date)
        FUZZ_CHECK(last.date->isValid());
    if (const auto number = StatusParsing::parseDecimal(output)) {
        // Only a sign and digits make a number.
        const qsizetype first = output.startsWith(u'+') || output.startsWith(u'-') ? 1 : 0;
        FUZZ_CHECK(output.size() > first);
        for (qsizetype i = first; i < output.size(); ++i)
            FUZZ_CHECK(output.at(i) >= u'0' && output.at(i) <= u'9');
        FUZZ_CHECK((*number < 0) == (output.startsWith(u'-') && *number != 0));
    }
    return 0;
}
