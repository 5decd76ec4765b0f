// The settings file as the application reads it: any file content gives
// every key a value of its kind (a wrong kind reads as the default), and
// numbers are always finite.
#include "FuzzCheck.h"

#include "platform/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace velmara;

namespace {
QTemporaryDir *folder = nullptr;
int inputs = 0;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A new name each time: the settings layer caches files by name.
    const QString path = folder->filePath(QStringLiteral("s%1.ini").arg(++inputs));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    {
        Settings settings(path);
        const QStringList keys{QStringLiteral("sortMode"),      QStringLiteral("cardDensity"),  QStringLiteral("appearance"),
                               QStringLiteral("graphLimit"),    QStringLiteral("autoFetchMinutes"), QStringLiteral("keepAwake"),
                               QStringLiteral("showMenuBar"),   QStringLiteral("diffFontSize"), QStringLiteral("AppleLanguages"),
                               QStringLiteral("pushAfterCommit"), QStringLiteral("selectedGroup"), QStringLiteral("x")};
        for (const QString &key : keys) {
            settings.boolValue(key);
            settings.intValue(key);
            FUZZ_CHECK(std::isfinite(settings.doubleValue(key)));
            settings.stringValue(key);
            settings.stringList(key);
        }
    }
    QFile::remove(path);
    return 0;
}
