// The untrusted-folder guard's reader of git's config listing, and the
// decision made from it: whatever git prints, every key the repository set
// to a program is overridden by a key of the same name, and nothing a
// repository wrote is handed back to git as text it did not hold. The same
// bytes as the standard error of that run: the repository it set up is read
// out of it, and every other line is kept.
#include "FuzzCheck.h"

#include "git/ConfigListing.h"
#include "git/RepoConfigGuard.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray output = fuzz::bytes(data, size);
    const QList<ConfigListing::Entry> entries = ConfigListing::parse(output);
    qsizetype consumed = 0;
    for (const ConfigListing::Entry &e : entries) {
        FUZZ_CHECK(!e.key.isEmpty());
        FUZZ_CHECK(!e.key.contains('\n') && !e.key.contains('\0'));
        FUZZ_CHECK(!e.scope.contains('\0') && !e.origin.contains('\0'));
        FUZZ_CHECK(e.hasValue || e.value.isEmpty());
        // The parts of a key put back together are the key.
        if (e.hasSubsection())
            FUZZ_CHECK(e.section() + '.' + e.subsection() + '.' + e.name() == e.key);
        consumed += e.scope.size() + e.origin.size() + e.key.size() + 3;
    }
    FUZZ_CHECK(consumed <= output.size() + 1);

    const ConfigGuard guard = RepoConfigGuard::decide(entries);
    if (!guard.refusal) {
        for (const auto &[key, value] : guard.config) {
            FUZZ_CHECK(!key.contains(QChar::ReplacementCharacter));
            FUZZ_CHECK(!value.contains(QChar::ReplacementCharacter));
        }
        for (const ConfigListing::Entry &e : entries) {
            if (e.isTrusted() || e.section() != "filter" || !e.hasSubsection())
                continue;
            if (e.name() == "clean" || e.name() == "smudge" || e.name() == "process") {
                const QString key = *ConfigListing::strictText(e.key);
                FUZZ_CHECK(std::any_of(guard.config.cbegin(), guard.config.cend(),
                                       [&](const auto &pair) { return pair.first == key; }));
            }
        }
    }

    const QString words = QString::fromUtf8(output);
    const auto [trace, rest] = ConfigListing::takeSetupTrace(words);
    if (trace.inWorkTree)
        FUZZ_CHECK(trace.topLevel.startsWith(u'/') && trace.gitDir.startsWith(u'/') && trace.commonDir.startsWith(u'/'));
    else
        FUZZ_CHECK(trace.topLevel.isEmpty() && trace.gitDir.isEmpty());
    for (const QString &line : rest.split(u'\n'))
        FUZZ_CHECK(words.contains(line));
    return 0;
}
