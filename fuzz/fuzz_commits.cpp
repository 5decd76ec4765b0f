// The commit list and graph log readers, and the field splitter and time
// reader they are built on.
#include "FuzzCheck.h"

#include "git/CommitParsing.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString output = fuzz::text(data, size);
    const QList<CommitInfo> commits = CommitParsing::parseCommits(output);
    FUZZ_CHECK(commits.size() <= output.count(u'\n') + 1);
    for (const CommitInfo &c : commits)
        FUZZ_CHECK(!c.hash.isEmpty() && !c.hash.contains(u'\n'));

    const QList<GraphCommit> graph = CommitParsing::parseGraphCommits(output);
    FUZZ_CHECK(graph.size() <= output.count(u'\n') + 1);
    for (const GraphCommit &g : graph) {
        FUZZ_CHECK(!g.hash.isEmpty());
        for (const QString &parent : g.parents)
            FUZZ_CHECK(!parent.isEmpty() && !parent.contains(u' '));
    }

    // At most maxSplits + 1 pieces that join back to the text.
    const int maxSplits = size > 0 ? data[0] % 8 : 0;
    const QList<QStringView> pieces = CommitParsing::splitLimited(output, u'\t', maxSplits);
    FUZZ_CHECK(pieces.size() <= maxSplits + 1);
    QString joined;
    for (qsizetype i = 0; i < pieces.size(); ++i)
        joined += (i ? QStringLiteral("\t") : QString()) + pieces.at(i).toString();
    FUZZ_CHECK(pieces.isEmpty() ? output.isEmpty() : joined == output);

    if (const auto when = CommitParsing::parseSeconds(output))
        FUZZ_CHECK(when->isValid());
    return 0;
}
