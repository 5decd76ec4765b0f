// The file lists: "--name-status" of a commit, "status --porcelain=v2 -z" of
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
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<WorkingChange> working = ChangeParsing::parseWorkingChanges(bytes);
    FUZZ_CHECK(working.size() <= bytes.count('\0') + 1);
    for (const WorkingChange &w : working)
        FUZZ_CHECK(!w.path.isEmpty() && !w.gitPath.isEmpty() && !w.gitPath.contains('\0'));
    for (const BranchInfo &b : ChangeParsing::parseLocalBranches(output))
        FUZZ_CHECK(!b.name.isEmpty() && !b.isRemote && !b.name.contains(u'\n'));
    for (const BranchInfo &b : ChangeParsing::parseRemoteBranches(output))
        FUZZ_CHECK(!b.name.isEmpty() && b.isRemote && !b.isCurrent);
    return 0;
}
