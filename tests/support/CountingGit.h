#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace velmara::test {

// A git that notes where it runs and which command (the first word that is
// not an option or an option's value) before it runs the real one: put on
// the PATH of a program, or handed to GitCLI::setExecutableForTesting.
class CountingGit
{
public:
    explicit CountingGit(const QString &folder)
        : m_folder(folder), m_log(folder + QStringLiteral("/runs"))
    {
        QFile script(program());
        if (script.open(QIODevice::WriteOnly)) {
            script.write("#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in -c|-C) skip=1;; -*) ;; *) if [ -n \"$skip\" ]; then skip=; else "
                         "printf '%s\\t%s\\n' \"$PWD\" \"$a\" >> '" + QFile::encodeName(m_log) + "'; break; fi;; esac; done\n"
                         "exec /usr/bin/git \"$@\"\n");
            script.close();
        }
        QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString folder() const { return m_folder; }
    QString program() const { return m_folder + QStringLiteral("/git"); }
    // The commands run since the last call, in order; only those run in `in` when it is given.
    QStringList takeCommands(const QString &in = QString())
    {
        QFile file(m_log);
        QStringList commands;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
                if (in.isEmpty() || line.section(u'\t', 0, 0) == in)
                    commands.append(line.section(u'\t', 1));
            }
        }
        QFile::remove(m_log);
        return commands;
    }

private:
    QString m_folder;
    QString m_log;
};

} // namespace velmara::test
