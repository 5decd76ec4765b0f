// The snapshot's readers of git's output: ahead/behind counts, the status
// line count, the last commit line, and the number reader under them.
#include "FuzzCheck.h"

#include "git/StatusParsing.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString output = fuzz::text(data, size);
    const auto counts = StatusParsing::parseAheadBehind(output);
    FUZZ_CHECK(counts.ahead >= 0 && counts.behind >= 0);
    FUZZ_CHECK(StatusParsing::countStatusEntries(output) >= 0);
    FUZZ_CHECK(StatusParsing::countStatusEntries(output) <= output.count(u'\n') + 1);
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
