// The running instance's reader of what a second launch sends: any bytes
// give a list or nothing, and a list read is exactly what was sent.
#include "FuzzCheck.h"

#include "platform/SingleInstance.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray message = fuzz::bytes(data, size);
    if (const auto launch = SingleInstance::decodeLaunch(message))
        FUZZ_CHECK(SingleInstance::encodeMessage(launch->arguments, launch->activationToken) == message);
    return 0;
}
