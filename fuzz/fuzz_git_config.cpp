// The git config reader the background guard uses to find program-valued
// keys: any text gives entries with lower-case section and name, and never
// a name git would not accept.
#include "FuzzCheck.h"

#include "git/GitConfigParsing.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<GitConfigParsing::Entry> entries = GitConfigParsing::parse(fuzz::bytes(data, size));
    for (const GitConfigParsing::Entry &e : entries) {
        FUZZ_CHECK(!e.section.isEmpty() && !e.name.isEmpty());
        FUZZ_CHECK(e.section == e.section.toLower() && e.name == e.name.toLower());
        FUZZ_CHECK(!e.hasValue ? e.value.isEmpty() : true);
        for (const QChar c : e.name)
            FUZZ_CHECK(c.isLetterOrNumber() || c == u'-');
        FUZZ_CHECK(e.name.at(0).isLetter());
        FUZZ_CHECK(e.key().endsWith(u'.' + e.name));
    }
    return 0;
}
