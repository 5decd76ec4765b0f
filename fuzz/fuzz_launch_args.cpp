// The launch arguments (NUL-separated in the input): "-key value" pairs,
// the folders among them, and the same made absolute.
#include "FuzzCheck.h"

#include "platform/Settings.h"

using namespace velmara;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList arguments{QStringLiteral("velmara")};
    for (const QByteArray &word : fuzz::bytes(data, size).split('\0'))
        arguments.append(QString::fromUtf8(word));
    const QHash<QString, QString> pairs = Settings::parseLaunchArguments(arguments);
    const QStringList folders = Settings::launchFolders(arguments);
    FUZZ_CHECK(pairs.size() + folders.size() <= arguments.size() - 1);
    for (const QString &folder : folders)
        FUZZ_CHECK(!folder.isEmpty() && !folder.startsWith(u'-'));
    const QStringList absolute = Settings::withAbsoluteFolders(arguments);
    FUZZ_CHECK(absolute.size() == arguments.size());
    FUZZ_CHECK(Settings::launchFolders(absolute).size() == folders.size());
    for (const QString &folder : Settings::launchFolders(absolute))
        FUZZ_CHECK(folder.startsWith(u'/'));
    // Making them absolute changes no switch or value.
    FUZZ_CHECK(Settings::parseLaunchArguments(absolute) == pairs);
    return 0;
}
