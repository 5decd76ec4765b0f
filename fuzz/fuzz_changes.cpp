// The file lists: "--name-status" of a commit, "status --porcelain -z" of
// the working tree, and the local and remote branch lists.
#include "FuzzCheck.h"

#include "git/ChangeParsing.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString output = fuzz::text(data, size);
    for (const FileChange &f : ChangeParsing::parseNameStatus(output)) {
        FUZZ_CHECK(!f.status.isEmpty());
        FUZZ_CHECK(!f.gitPath.isEmpty());
    }
    const QList<WorkingChange> working = ChangeParsing::parseWorkingChanges(output);
    FUZZ_CHECK(working.size() <= output.count(QChar(0)) + 1);
    for (const WorkingChange &w : working)
        FUZZ_CHECK(!w.path.isEmpty() && !w.path.contains(QChar(0)));
    for (const BranchInfo &b : ChangeParsing::parseLocalBranches(output))
        FUZZ_CHECK(!b.name.isEmpty() && !b.isRemote && !b.name.contains(u'\n'));
    for (const BranchInfo &b : ChangeParsing::parseRemoteBranches(output))
        FUZZ_CHECK(!b.name.isEmpty() && b.isRemote && !b.isCurrent);
    return 0;
}
