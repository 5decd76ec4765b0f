/*
 * Runs the terminal commands that list, change, fetch, pull or push the registered repositories,
 * and maps their outcomes to exit codes. TerminalCommands::run() takes the command word, parses
 * the rest with the options that command allows, opens a RepoStore and stops if the registry has a
 * problem. Commands that change the registry wait for the save in finishSaving() before they
 * report success. The others narrow the entries with scopeOf(), await the store's bulk operation
 * and then read its results back from the store. During a pull or push, Interrupts turns Ctrl+C
 * into a cancel request to that store.
 */
#include "TerminalCommands.h"

#include "CommandLine.h"
#include "Console.h"
#include "StatusCommand.h"
#include "platform/Settings.h"
#include "store/RepoStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace velmara {

namespace {

// Supplies tr() with the "TerminalCommands" translation context to the free functions and the
// coroutines here.
struct CommandText {
    Q_DECLARE_TR_FUNCTIONS(TerminalCommands)
};

// The split command line. `error` holds the first argument that was refused and is empty when
// parsing went through; the other fields are of use only in that case.
struct Parsed {
    QStringList positional;
    std::optional<QString> group;
    bool yes = false;
    bool json = false;
    QString error;
};

// The three flags say which options the command takes. An option that is not allowed falls through
// to the error branch, so "list --json" is refused rather than ignored.
Parsed parse(const QStringList &arguments, bool allowGroup, bool allowYes, bool allowJson)
{
    Parsed parsed;
    bool onlyPositional = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // A lone "-" counts as a positional argument, as does anything after "--".
        if (onlyPositional || !a.startsWith(u'-') || a == QStringLiteral("-")) {
            parsed.positional.append(a);
        } else if (a == QStringLiteral("--")) {
            // "--group" as the last argument has no value to take, so the next condition fails and
            // it ends up reported as an error.
            onlyPositional = true;
        } else if (allowGroup && a == QStringLiteral("--group") && i + 1 < arguments.size()) {
            parsed.group = arguments.at(++i);
        } else if (allowGroup && a.startsWith(QStringLiteral("--group="))) {
            // "--group=" is 8 characters long, so "--group=work" gives "work".
            parsed.group = a.mid(8);
        } else if (allowYes && (a == QStringLiteral("--yes") || a == QStringLiteral("-y"))) {
            parsed.yes = true;
        } else if (allowJson && a == QStringLiteral("--json")) {
            parsed.json = true;
        } else {
            parsed.error = a;
            break;
        }
    }
    return parsed;
}

// A group scope as the dashboard names it: "__ungrouped__" is the entries
// without a group; absent is every entry.
QList<RepoEntry> scopeOf(const RepoStore &store, const std::optional<QString> &group)
{
    if (!group)
        return store.entries();
    // An entry without a group never equals a named one, because an empty optional compares
    // unequal to a value. A group name that no entry carries therefore gives an empty scope, not
    // an error.
    QList<RepoEntry> scope;
    for (const RepoEntry &entry : store.entries()) {
        const bool inScope = *group == QStringLiteral("__ungrouped__") ? !entry.group : entry.group == *group;
        if (inScope)
            scope.append(entry);
    }
    return scope;
}

QList<StatusCommand::Row> rowsOf(const RepoStore &store, const QList<RepoEntry> &scope)
{
    QList<StatusCommand::Row> rows;
    // An entry the store has no snapshot for still gets a row, with a default snapshot. `savedAt`
    // is left unset, so the table shows these rows as live state.
    for (const RepoEntry &entry : scope)
        rows.append({entry.path, QFileInfo(entry.path).fileName(), store.snapshot(entry.id).value_or(RepoSnapshot())});
    return rows;
}

QString usageOf(const QString &command)
{
    return CommandLine::commandHelp(command).value_or(CommandLine::usage());
}

// Returns 2, the code for a wrong command line, so a script can tell it from work that failed. It
// also serves for positional arguments a command doesn't take.
int usageError(const QString &command, const QString &what)
{
    print(stderr, CommandText::tr("알 수 없는 옵션: %1").arg(terminalText(what)) + u'\n' + usageOf(command));
    return 2;
}

void printRefusals(const QList<RepoStore::RefusedFolder> &refused)
{
    for (const RepoStore::RefusedFolder &folder : refused)
        print(stderr, CommandText::tr("건너뜀: %1 — %2").arg(terminalPath(folder.path), RepoStore::refusalText(folder.reason)) + u'\n');
}

// Ctrl+C during a bulk push: the push running now is stopped (git cleans
// up) and the rest are skipped, instead of the process dying mid-push.
class Interrupts : public QObject
{
public:
    Interrupts()
    {
        // If the pipe can't be made, no handler is installed and Ctrl+C keeps its earlier effect.
        // Non-blocking matters at both ends: the handler must not stall on a full pipe, and the
        // drain loop must end once the pipe is empty.
        if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        struct sigaction action {};
        // A signal handler may call just async-signal-safe functions, which rules out Qt and the
        // store. It writes one byte, and the notifier picks that up in the event loop, where
        // ordinary code can run.
        action.sa_handler = [](int) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
        };
        ::sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &m_previous);
        m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            // Empties the pipe first, so several quick presses of Ctrl+C that are already waiting
            // lead to one call of the handler.
            char byte = 0;
            while (::read(s_pipe[0], &byte, 1) > 0) {
            }
            if (m_onInterrupt)
                m_onInterrupt();
        });
    }
    ~Interrupts() override
    {
        // The notifier exists only if the constructor got as far as installing the handler, so it
        // tells whether there is anything to undo. The earlier SIGINT action goes back before the
        // pipe is closed; in the other order a signal could write to a closed descriptor.
        if (!m_notifier)
            return;
        ::sigaction(SIGINT, &m_previous, nullptr);
        ::close(s_pipe[0]);
        ::close(s_pipe[1]);
    }
    void onInterrupt(std::function<void()> handler) { m_onInterrupt = std::move(handler); }

private:
    // Static because the signal handler is a plain function without access to an object. Two
    // instances alive at once would overwrite each other's pipe.
    static inline int s_pipe[2] = {-1, -1};
    // What SIGINT did before, put back by the destructor.
    struct sigaction m_previous {};
    QSocketNotifier *m_notifier = nullptr;
    std::function<void()> m_onInterrupt;
};

// The registry's state after a change: a failed save is the command's failure.
QCoro::Task<int> finishSaving(RepoStore &store)
{
    // The store saves asynchronously and returns an empty string when the save worked. Callers
    // print their success lines after this, so nothing is announced that did not reach the file.
    const QString problem = co_await store.waitForSave();
    if (problem.isEmpty())
        co_return 0;
    print(stderr, terminalText(problem) + u'\n');
    co_return 1;
}

QJsonObject jsonOf(const RepoStore::PullAllRow &row)
{
    // "commits" is the number a branch moved forward by, so it carries `behind` only for an
    // updated branch. One that was 4 behind but was not updated reports 0.
    QJsonArray branches;
    for (const BranchForward &b : row.outcome.branches) {
        branches.append(QJsonObject{{QStringLiteral("name"), b.name},
                                    {QStringLiteral("current"), b.current},
                                    {QStringLiteral("before"), b.before},
                                    {QStringLiteral("after"), b.after},
                                    {QStringLiteral("result"), RepoForward::resultName(b.result)},
                                    {QStringLiteral("commits"), b.result == BranchForward::Result::Updated ? b.behind : 0},
                                    {QStringLiteral("reason"), b.reason}});
    }
    QJsonObject repo{{QStringLiteral("path"), row.entry.path},
                     {QStringLiteral("name"), QFileInfo(row.entry.path).fileName()},
                     {QStringLiteral("result"), RepoForward::resultName(row.outcome.result)},
                     {QStringLiteral("reason"), row.outcome.reason},
                     {QStringLiteral("branches"), branches}};
    // These two keys are present only when the repository has a failure; readers of the JSON must
    // expect them to be absent.
    if (row.outcome.failure) {
        repo.insert(QStringLiteral("failure"), row.outcome.failure->title);
        repo.insert(QStringLiteral("details"), row.outcome.failure->details);
    }
    return repo;
}

// A terminal has no one to ask: a repository that wants a password or a
// passphrase fails, and says where it would be asked.
QCoro::Task<int> pullAll(RepoStore &store, QList<RepoEntry> scope, bool json)
{
    // Nothing to pull is a success. With --json an empty array is still printed, so the output
    // parses.
    if (scope.isEmpty()) {
        if (json)
            print(stdout, QStringLiteral("[]\n"));
        else
            print(stdout, CommandText::tr("당길 저장소가 없습니다") + u'\n');
        co_return 0;
    }
    // Lives until the coroutine ends, so the handler's reference to the store stays valid while
    // the pull runs.
    Interrupts interrupts;
    interrupts.onInterrupt([&store] {
        print(stderr, CommandText::tr("중단하는 중… 새 저장소는 시작하지 않고 돌고 있는 git은 멈춥니다") + u'\n');
        store.cancelPullAll();
    });
    const std::optional<QList<RepoEntry>> given = scope;
    co_await store.pullAllAsync(given, false);
    const QList<RepoStore::PullAllRow> rows = store.pullAllResults().value_or(QList<RepoStore::PullAllRow>());
    bool failed = false, stopped = false;
    QJsonArray all;
    for (const RepoStore::PullAllRow &row : rows) {
        // Both flags gather over all rows, as one run can hold failed and cancelled repositories
        // together.
        failed |= row.outcome.result == RepoForward::Result::Failed;
        stopped |= row.outcome.result == RepoForward::Result::Cancelled;
        if (json) {
            // JSON rows are collected and printed as one array after the loop; text rows are
            // printed one by one.
            all.append(jsonOf(row));
            continue;
        }
        print(stdout, terminalText(RepoStore::pullAllRowText(row), true) + u'\n');
        if (row.outcome.failure && row.outcome.failure->needsLogin())
            print(stderr, QStringLiteral("   ") + CommandText::tr("터미널에서는 묻지 않습니다: 창에서 모두 당기기를 누르면 묻습니다") + u'\n');
    }
    if (json)
        print(stdout, QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Indented)));
    else
        print(stdout, RepoStore::pullAllSummary(rows) + u'\n');
    // Being stopped outranks failure. 130 is the shell's usual code for an end by Ctrl+C: 128 plus
    // 2, the number of SIGINT.
    co_return stopped ? 130 : (failed ? 3 : 0);
}

} // namespace

bool TerminalCommands::handles(const QString &command)
{
    // The words run() has a branch for. A new command needs both, because push-all is the
    // fall-through at the end of run() and would catch a word added here alone.
    static const QStringList commands{QStringLiteral("list"),   QStringLiteral("add"),   QStringLiteral("scan"),
                                      QStringLiteral("remove"), QStringLiteral("fetch"), QStringLiteral("push-all"),
                                      QStringLiteral("pull-all")};
    return commands.contains(command);
}

QCoro::Task<int> TerminalCommands::run(QStringList arguments)
{
    // `arguments` must not be empty: takeFirst() needs an element.
    const QString command = arguments.takeFirst();
    // For add and scan the group is the one new entries are put in; for fetch, pull-all and
    // push-all it narrows which entries are worked on.
    const bool takesGroup = command != QStringLiteral("list") && command != QStringLiteral("remove");
    const Parsed p = parse(arguments, takesGroup, command == QStringLiteral("push-all"), command == QStringLiteral("pull-all"));
    if (!p.error.isEmpty())
        co_return usageError(command, p.error);

    // A terminal can wait for the list longer than a window's save: eight
    // writers at once behind a disk busy flushing took more than the
    // window's ten seconds. Ctrl+C still stops the wait.
    RepoStore store(Settings::shared(), {QString(), false, std::chrono::seconds(60)});
    if (!store.setAsideStoreFile().isEmpty())
        print(stderr, CommandText::tr("저장소 목록 파일을 읽을 수 없어 옮겨 두었습니다: %1").arg(store.setAsideStoreFile()) + u'\n');
    for (const QString &repair : store.registryRepairs())
        print(stderr, terminalText(repair) + u'\n');
    if (!store.registryProblem().isEmpty()) {
        // Nothing is changed, listed or pushed from a list that could not be read.
        print(stderr, terminalText(store.registryProblem()) + u'\n');
        co_return 1;
    }

    if (command == QStringLiteral("list")) {
        if (!p.positional.isEmpty())
            co_return usageError(command, p.positional.first());
        // One path per line, then a tab and the group in brackets if it has one, so the path can
        // be cut off at the tab.
        for (const RepoEntry &entry : store.entries())
            print(stdout, terminalPath(entry.path)
                              + (entry.group ? QStringLiteral("\t[") + terminalText(*entry.group) + u']' : QString()) + u'\n');
        co_return 0;
    }

    if (command == QStringLiteral("add") || command == QStringLiteral("scan")) {
        QStringList folders = p.positional;
        // add takes one or more folders and scan exactly one. Anything else prints the usage and
        // returns 2.
        if (folders.isEmpty() || (command == QStringLiteral("scan") && folders.size() != 1)) {
            print(stderr, usageOf(command));
            co_return 2;
        }
        if (command == QStringLiteral("scan")) {
            const QString root = RepoStore::standardizedPath(folders.first());
            if (!QFileInfo(root).isDir()) {
                print(stderr, CommandText::tr("폴더가 없습니다: %1").arg(terminalPath(root)) + u'\n');
                co_return 1;
            }
            // From here scan is the same as add: the repositories found under the root replace the
            // folder that was given.
            folders = RepoStore::findGitRepos(root);
            if (folders.isEmpty()) {
                print(stderr, CommandText::tr("저장소를 찾지 못했습니다: %1").arg(terminalPath(root)) + u'\n');
                co_return 1;
            }
        }
        QList<RepoStore::RefusedFolder> refused;
        // Refused folders are listed but don't fail the command as long as at least one was added.
        // With three folders and one refused, two are saved and the code is 0.
        const QList<RepoEntry> added = store.addPaths(folders, p.group, &refused);
        printRefusals(refused);
        if (added.isEmpty()) {
            print(stderr, CommandText::tr("추가한 저장소가 없습니다") + u'\n');
            co_return 1;
        }
        const int saved = co_await finishSaving(store);
        if (saved != 0)
            co_return saved;
        for (const RepoEntry &entry : added)
            print(stdout, CommandText::tr("추가됨: %1").arg(terminalPath(entry.path)) + u'\n');
        print(stdout, CommandText::tr("저장소 %n개를 추가했습니다", nullptr, int(added.size())) + u'\n');
        co_return 0;
    }

    if (command == QStringLiteral("remove")) {
        if (p.positional.isEmpty()) {
            print(stderr, usageOf(command));
            co_return 2;
        }
        QStringList removed;
        // An unregistered path is reported and skipped, and the rest are still removed. The code
        // is 1 if none was removed or the save failed.
        for (const QString &given : p.positional) {
            const QString path = RepoStore::standardizedPath(given);
            const auto found = store.entryAt(path);
            if (!found) {
                print(stderr, CommandText::tr("등록되지 않은 경로입니다: %1").arg(terminalPath(path)) + u'\n');
                continue;
            }
            store.remove(*found);
            removed.append(path);
        }
        if (removed.isEmpty())
            co_return 1;
        const int saved = co_await finishSaving(store);
        if (saved != 0)
            co_return saved;
        for (const QString &path : std::as_const(removed))
            print(stdout, CommandText::tr("등록 해제됨: %1").arg(terminalPath(path)) + u'\n');
        co_return 0;
    }

    // fetch, pull-all and push-all work on registered entries chosen by group, so a path here is
    // an error.
    if (!p.positional.isEmpty())
        co_return usageError(command, p.positional.first());
    // Already the optional the store takes: a conversion inside co_await
    // would make a temporary, which g++ 12 destroys twice.
    const std::optional<QList<RepoEntry>> scope = scopeOf(store, p.group);

    if (command == QStringLiteral("fetch")) {
        // Earlier fetch problems are handed to the store before the refresh starts, limited to the
        // same scope.
        store.retryFetchProblems(scope);
        co_await store.refreshAllAsync(true, scope);
        print(stdout, StatusCommand::toTable(rowsOf(store, *scope), QDateTime::currentDateTimeUtc()));
        // Each failure by name: a table row alone would read as fetched.
        bool failed = false;
        for (const RepoEntry &entry : *scope) {
            // Entries with no snapshot or no fetch problem are passed over; one problem is enough
            // to make the command return 1.
            const auto snap = store.snapshot(entry.id);
            if (!snap || !snap->fetchProblem)
                continue;
            failed = true;
            print(stderr, CommandText::tr("\u274C %1: Fetch 실패: %2").arg(terminalText(QFileInfo(entry.path).fileName()),
                                                                         terminalText(snap->fetchProblem->words))
                              + u'\n');
            // At most the first three lines of the details are shown, each indented under its
            // repository's line.
            const QString said = snap->fetchProblem->details.section(u'\n', 0, 2).trimmed();
            if (!said.isEmpty())
                print(stderr, QStringLiteral("   ") + terminalText(said, true).replace(u'\n', QStringLiteral("\n   ")) + u'\n');
        }
        co_return failed ? 1 : 0;
    }

    if (command == QStringLiteral("pull-all"))
        co_return co_await pullAll(store, *scope, p.json);

    // push-all: the counts come from a fresh read, as the dashboard's would.
    co_await store.refreshAllAsync(false, scope);
    QStringList waiting;
    for (const RepoEntry &entry : *scope) {
        const auto snap = store.snapshot(entry.id);
        // A repository with nothing ahead is left out. One that is 3 ahead is listed as its folder
        // name and "(↑3)".
        if (snap && snap->ahead >= 1)
            waiting.append(QStringLiteral("%1 (\u2191%2)").arg(terminalText(QFileInfo(entry.path).fileName())).arg(snap->ahead));
    }
    if (waiting.isEmpty()) {
        print(stdout, CommandText::tr("푸시할 저장소가 없습니다") + u'\n');
        co_return 0;
    }
    print(stdout, CommandText::tr("푸시할 저장소:") + u'\n' + waiting.join(u'\n') + u'\n');
    // Without --yes the user has to agree. An empty line or the end of input counts as no, so a
    // script with no input pushes nothing and gets 1.
    if (!p.yes) {
        print(stdout, CommandText::tr("모두 푸시할까요? [y/N] "));
        QTextStream in(stdin);
        const QString answer = in.readLine().trimmed().toLower();
        if (answer != QStringLiteral("y") && answer != QStringLiteral("yes")) {
            print(stdout, CommandText::tr("취소했습니다") + u'\n');
            co_return 1;
        }
    }
    // Set up after the question, so Ctrl+C at the prompt still has its usual effect and ends the
    // program.
    Interrupts interrupts;
    interrupts.onInterrupt([&store] {
        print(stderr, CommandText::tr("중단하는 중… 지금 푸시를 멈추고 나머지는 건너뜁니다") + u'\n');
        store.cancelBulkPush();
    });
    co_await store.pushAllAheadAsync(scope);
    const QStringList lines = store.bulkPushResults().value_or(QStringList());
    for (const QString &line : lines)
        print(stdout, terminalText(line, true) + u'\n');
    // The outcome is read from the mark at the start of each result line, ❌ for failed and ⏹ for
    // stopped. If the store's lines began differently, this would return 0. As with pull-all,
    // being stopped comes first.
    const bool failed = std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(u'\u274C'); });
    const bool stopped = std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.startsWith(u'\u23F9'); });
    co_return stopped ? 130 : (failed ? 1 : 0);
}

} // namespace velmara
