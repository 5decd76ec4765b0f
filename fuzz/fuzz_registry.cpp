// The registry file reader: whatever the file holds, it reads as a list of
// entries (perhaps with repairs) or as damaged, and what it keeps writes
// and reads back the same.
#include "FuzzCheck.h"

#include "store/RegistryFile.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const RegistryFile::Contents contents = RegistryFile::decode(fuzz::bytes(data, size));
    FUZZ_CHECK(contents.status == RegistryFile::Status::Loaded || contents.status == RegistryFile::Status::Damaged);
    if (contents.status != RegistryFile::Status::Loaded) {
        FUZZ_CHECK(contents.entries.isEmpty());
        return 0;
    }
    for (const RepoEntry &entry : contents.entries) {
        FUZZ_CHECK(!entry.id.isNull());
        FUZZ_CHECK(!entry.path.isEmpty() && entry.path.size() <= RegistryFile::maxPathLength);
        if (entry.group)
            FUZZ_CHECK(entry.group->size() <= RegistryFile::maxGroupLength);
    }
    const RegistryFile::Contents again = RegistryFile::decode(RegistryFile::encode(contents.entries));
    FUZZ_CHECK(again.status == RegistryFile::Status::Loaded);
    FUZZ_CHECK(again.repairs.isEmpty());
    FUZZ_CHECK(again.entries == contents.entries);
    return 0;
}
