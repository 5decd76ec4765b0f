/*
 * Turns one search word into the folder of a registered repository, for the "path" and "open"
 * commands. Both go through find(), which checks the call, reads the registry and reports each
 * failure on stderr; path() then prints the result to stdout, while folderToOpen() hands it to its
 * caller. A wrong call gives 2, and a search without one usable folder gives 1.
 */
#include "FindCommand.h"

#include <QFileInfo>

#include "Console.h"

#include "store/RegistryFile.h"
#include "store/RepoSearch.h"

#include <QCoreApplication>

#include <cstdio>

namespace velmara {

namespace {
struct FindText {
    Q_DECLARE_TR_FUNCTIONS(FindCommand)
};

// Writes exitCode only on failure, so it means something only when nothing is returned, unless the
// caller set it first.
std::optional<RepoEntry> find(const QStringList &arguments, const QString &command, int *exitCode)
{
    if (arguments.size() != 1 || arguments.first().trimmed().isEmpty() || arguments.first().startsWith(QStringLiteral("--"))) {
        print(stderr, FindCommand::usage(command));
        *exitCode = 2;
        return std::nullopt;
    }
    const RegistryFile::Contents contents = RegistryFile::read(RegistryFile::defaultPath());
    QList<RepoEntry> tied;
    if (const auto entry = RepoSearch::best(contents.entries, arguments.first(), &tied)) {
        if (QFileInfo(entry->path).isDir())
            return entry;
        // Registered, but the folder is gone: no path to go to.
        *exitCode = 1;
        print(stderr, FindText::tr("%1: 등록된 폴더가 없습니다 (지워졌거나 옮겨졌습니다). velmara remove로 목록에서 지울 수 있습니다")
                          .arg(terminalPath(entry->path)) + u'\n');
        return std::nullopt;
    }
    *exitCode = 1;
    // Without a best entry, `tied` tells the two cases apart: empty means no match, otherwise it
    // holds the equal candidates.
    if (tied.isEmpty()) {
        print(stderr, FindText::tr("'%1'에 맞는 저장소가 없습니다 (velmara list로 등록된 저장소를 볼 수 있습니다)").arg(terminalText(arguments.first())) + u'\n');
        return std::nullopt;
    }
    print(stderr, FindText::tr("'%1'에 똑같이 맞는 저장소가 %n개 있습니다. 더 길게 적어 주세요:", nullptr, int(tied.size()))
                      .arg(terminalText(arguments.first())) + u'\n');
    for (const RepoEntry &e : std::as_const(tied))
        print(stderr, QStringLiteral("  ") + terminalPath(e.path) + u'\n');
    return std::nullopt;
}
} // namespace

QString FindCommand::usage(const QString &command)
{
    return command == QStringLiteral("open") ? FindText::tr("사용법: velmara open 이름\n이름에 맞는 저장소의 상세 창을 엽니다.\n")
                                             : FindText::tr("사용법: velmara path 이름\n이름에 맞는 저장소의 경로를 출력합니다. 예: cd \"$(velmara path api)\"\n");
}

int FindCommand::path(const QStringList &arguments)
{
    int code = 0;
    const auto entry = find(arguments, QStringLiteral("path"), &code);
    if (!entry)
        return code;
    // The path as it is, for "cd": not escaped for display.
    std::fputs(entry->path.toLocal8Bit().constData(), stdout);
    // Shell command substitution drops this line break, so `cd "$(velmara path api)"` gets the
    // bare path.
    std::fputc('\n', stdout);
    return 0;
}

std::optional<QString> FindCommand::folderToOpen(const QStringList &arguments, int *exitCode)
{
    const auto entry = find(arguments, QStringLiteral("open"), exitCode);
    return entry ? std::optional<QString>(entry->path) : std::nullopt;
}

} // namespace velmara
