#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <unistd.h>

namespace velmara::test {

// A folder on a tiny file system of its own that can be filled to the last
// byte: a real full disk, not a simulated error. Needs permission to mount
// (root, as in CI); `available()` says whether the test can go on.
class FullDisk
{
public:
    explicit FullDisk(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=64k"), QStringLiteral("tmpfs"), folder});
        m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_folder});
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool available() const { return m_mounted; }

    // Takes every byte that is left but `leave` (whole pages of 4096).
    void fill(qint64 leave = 0)
    {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        // Smaller pieces for what is left of the last page.
        const QByteArray byte(1, 'x');
        while (filler.write(byte) == 1) {
        }
        if (leave > 0)
            filler.resize(std::max<qint64>(0, (filler.size() / 4096) * 4096 - leave));
    }
    void release() { QFile::remove(fillerPath()); }

private:
    QString fillerPath() const { return m_folder + QStringLiteral("/.filler"); }
    QString m_folder;
    bool m_mounted = false;
};

} // namespace velmara::test
