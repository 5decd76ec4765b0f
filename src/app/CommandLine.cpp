/*
 * Sorts the words of a launch into an action and writes the texts that answer a help, version or
 * unknown word. decide() returns a Decision; answer() prints from it and gives the exit code,
 * while windows, terminal commands and repository searches are left to the caller. The command
 * table feeds the full help, the one-command help and the short usage, but decide() recognises
 * words by its own tests, so the two have to be kept in step. Nothing is stored between calls: the
 * tables are built each time they are asked for.
 */
#include "CommandLine.h"

#include "Console.h"
#include "StatusCommand.h"
#include "TerminalCommands.h"
#include "platform/Localization.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace velmara {

namespace {

// Lends the free functions here a tr() in the context "CommandLine". noDisplaySource names that
// context by hand, so both must stay alike for its translation to be found.
struct LaunchText {
    Q_DECLARE_TR_FUNCTIONS(CommandLine)
};

struct Entry {
    QString synopsis;
    QString summary;
};

// The name is matched as typed and stays untranslated; the synopsis may hold translated argument
// words. Details may be empty, and otherwise bring their own final line break, since commandHelp()
// adds none after them.
struct CommandEntry {
    QString name;
    Entry entry;
    // Lines under the synopsis in `velmara help COMMAND`.
    QString details;
};

QList<CommandEntry> commands()
{
    // Built at call time because tr() chooses the translation when it runs; a static table would
    // keep the language of its first use. A row added here only documents a command, it does not
    // make decide() accept it.
    return {
        {QStringLiteral("list"), {QStringLiteral("list"), LaunchText::tr("등록된 저장소를 한 줄에 하나씩 보여 줍니다 (그룹은 탭 뒤에)")}, {}},
        {QStringLiteral("add"),
         {LaunchText::tr("add 경로... [--group 그룹]"), LaunchText::tr("저장소를 등록합니다")},
         LaunchText::tr("없는 경로, 저장소가 아닌 폴더, 이미 등록된 경로는 이유와 함께 알리고 건너뜁니다.\n"
                        "하나도 등록하지 못하면 1로 끝납니다.\n")},
        {QStringLiteral("scan"),
         {LaunchText::tr("scan 폴더 [--group 그룹]"), LaunchText::tr("폴더 아래 세 단계까지 저장소를 찾아 등록합니다")},
         LaunchText::tr("숨은 폴더와 링크는 따라가지 않습니다. 새로 등록한 저장소가 없으면 1로 끝납니다.\n")},
        {QStringLiteral("remove"),
         {LaunchText::tr("remove 경로..."), LaunchText::tr("등록을 해제합니다 (폴더는 지우지 않습니다)")},
         LaunchText::tr("하나도 해제하지 못하면 1로 끝납니다.\n")},
        {QStringLiteral("fetch"),
         {LaunchText::tr("fetch [--group 그룹]"), LaunchText::tr("모두 fetch한 뒤 상태 표를 보여 줍니다")}, {}},
        {QStringLiteral("push-all"),
         {LaunchText::tr("push-all [--group 그룹] [--yes]"), LaunchText::tr("푸시 대기 저장소를 모두 푸시합니다")},
         LaunchText::tr("--yes 가 없으면 목록을 보여 주고 묻습니다. Ctrl+C는 지금 푸시를 멈추고 나머지를 건너뜁니다.\n"
                        "하나라도 실패하면 1, 중단하면 130으로 끝납니다.\n")},
        {QStringLiteral("pull-all"),
         {LaunchText::tr("pull-all [--group 그룹] [--json]"), LaunchText::tr("모두 fetch하고 앞으로만 옮기면 되는 브랜치를 당깁니다")},
         LaunchText::tr("갈라진 브랜치, 진행 중인 작업, 분리된 HEAD, 업스트림이 없는 브랜치, 들어오는 커밋이 건드리는 변경은\n"
                        "이유와 함께 그대로 둡니다. 비밀번호가 필요한 저장소는 묻지 않고 실패로 알립니다.\n"
                        "실패가 없으면 0, fetch나 당기기가 실패하면 3, 잘못된 옵션은 2, Ctrl+C로 멈추면 130으로 끝납니다.\n")},
        {QStringLiteral("status"),
         {LaunchText::tr("status [--json] [--fetch] [--attention] [--cached] [경로...]"), LaunchText::tr("상태를 표나 JSON으로 보여 줍니다")}, {}},
        {QStringLiteral("path"),
         {LaunchText::tr("path 이름"), LaunchText::tr("이름에 맞는 저장소의 경로를 출력합니다")},
         LaunchText::tr("이름의 일부나 경로의 일부로 찾습니다. 예: cd \"$(velmara path api)\"\n"
                        "맞는 저장소가 없거나 똑같이 맞는 것이 여럿이면 후보를 보여 주고 1로 끝납니다.\n")},
        {QStringLiteral("open"),
         {LaunchText::tr("open 이름"), LaunchText::tr("이름에 맞는 저장소의 상세 창을 엽니다")},
         LaunchText::tr("실행 중인 창이 있으면 그 창에서 엽니다. 찾는 방법은 path와 같습니다.\n")},
        {QStringLiteral("help"), {LaunchText::tr("help [명령]"), LaunchText::tr("명령의 사용법을 보여 줍니다")}, {}},
    };
}

QList<Entry> windowSwitches()
{
    // Apart from commands() because these are not commands: usage() leaves them out, and `velmara
    // help -openRepo` is answered as an unknown word.
    return {
        {LaunchText::tr("폴더..."), LaunchText::tr("등록된 폴더는 상세 창을 열고, 등록되지 않은 폴더는 추가할지 묻습니다")},
        {LaunchText::tr("-openRepo 경로"), LaunchText::tr("등록된 저장소의 상세 창을 엽니다")},
        {QStringLiteral("-openAddPanel YES"), LaunchText::tr("저장소 추가 창을 엽니다")},
        {QStringLiteral("-openSettings YES"), LaunchText::tr("설정 창을 엽니다")},
    };
}

// Columns as a terminal draws them: Hangul and other wide letters take two cells.
qsizetype cells(const QString &text)
{
    // size() would misalign the columns: "add 경로" is 6 characters but 4 + 2 * 2 = 8 cells.
    qsizetype width = 0;
    for (const QChar c : text)
        width += (c.unicode() >= 0x1100 && (c.unicode() <= 0x115F || c.unicode() >= 0x2E80)) ? 2 : 1;
    return width;
}

QString row(const Entry &entry)
{
    constexpr qsizetype column = 26;
    const QString lead = QStringLiteral("  ") + entry.synopsis;
    // The 2 keeps at least two spaces before the summary. "  list" is 6 cells and gets 20 spaces;
    // a lead of 24 cells still fits with two, and one of 25 sends the summary to the next line,
    // indented to the same column.
    if (cells(lead) + 2 <= column)
        return lead + QString(column - cells(lead), u' ') + entry.summary + u'\n';
    return lead + u'\n' + QString(column, u' ') + entry.summary + u'\n';
}

// Only marked for translation here, because it is looked up in two ways: through tr() once an
// application exists, and through Localization before that.
const char *const noDisplaySource = QT_TRANSLATE_NOOP("CommandLine",
                                                     "velmara: 창을 열 디스플레이가 없습니다. 데스크톱 세션에서 실행하거나 "
                                                     "xvfb-run velmara 처럼 가상 화면에서 실행하세요. 터미널 명령(velmara "
                                                     "--help)은 디스플레이 없이 동작합니다.");

bool isHelpWord(const QString &word)
{
    return word == QStringLiteral("--help") || word == QStringLiteral("-h");
}

} // namespace

CommandLine::Decision CommandLine::decide(const QStringList &arguments)
{
    // The order of the tests matters. Help words come before the single-dash test, which would
    // take "-h" for a window switch, and command words come before the folder test, so a folder
    // called "status" has to be written "./status".
    if (arguments.isEmpty())
        return {Action::Window, {}};
    const QString &first = arguments.first();
    if (isHelpWord(first))
        return {Action::Help, {}};
    // value(1) is an empty string when no command follows, which answer() takes as a request for
    // the whole help.
    if (first == QStringLiteral("help"))
        return {Action::Help, arguments.value(1)};
    if (first == QStringLiteral("--version"))
        return {Action::Version, {}};
    if (first == QStringLiteral("path") || first == QStringLiteral("open")) {
        if (arguments.size() == 2 && isHelpWord(arguments.at(1)))
            return {Action::Help, first};
        // The word is the command, not the name searched for; the caller passes the remaining
        // arguments on itself.
        return {first == QStringLiteral("path") ? Action::Find : Action::Open, first};
    }
    if (first == QStringLiteral("status") || TerminalCommands::handles(first)) {
        // `velmara add --help` is the command's help, not a path named "--help".
        if (arguments.size() == 2 && isHelpWord(arguments.at(1)))
            return {Action::Help, first};
        return {Action::Terminal, first};
    }
    // Single-dash switches belong to the window (and to Qt: -platform, -style).
    if (first.startsWith(u'-') && !first.startsWith(QStringLiteral("--")))
        return {Action::Window, {}};
    // A folder for the window: anything that reads as a path. A bare word
    // that names nothing is a mistyped command.
    if (!first.startsWith(u'-') && (first.contains(u'/') || first == QStringLiteral(".") || QFileInfo::exists(first)))
        return {Action::Window, {}};
    // Besides mistyped commands, this catches an empty first word and double-dash options not
    // matched above.
    return {Action::Unknown, first};
}

QString CommandLine::help()
{
    QString text = LaunchText::tr("사용법: velmara [폴더...] [-openRepo 경로] [-openAddPanel YES] [-openSettings YES]\n"
                                  "  또는: velmara 명령 [인자...]\n"
                                  "로컬 git 저장소들을 한눈에 보여 주고 푸시를 기다리는 작업을 알려 줍니다.\n"
                                  "인자 없이 실행하면 창을 엽니다. 명령은 디스플레이 없이 터미널에서 동작합니다.\n");
    text += u'\n' + LaunchText::tr("창:") + u'\n';
    for (const Entry &entry : windowSwitches())
        text += row(entry);
    text += u'\n' + LaunchText::tr("명령:") + u'\n';
    for (const CommandEntry &command : commands())
        text += row(command.entry);
    text += u'\n' + LaunchText::tr("옵션:") + u'\n';
    text += row({QStringLiteral("-h, --help"), LaunchText::tr("이 도움말을 보여 줍니다")});
    text += row({QStringLiteral("--version"), LaunchText::tr("버전을 보여 줍니다")});
    text += u'\n'
            + LaunchText::tr("--group __ungrouped__ 는 그룹이 없는 저장소입니다.\n"
                             "종료 코드: 0 성공, 1 실패했거나 한 일이 없음, 2 잘못된 사용법.\n"
                             "명령 하나의 설명: velmara help 명령\n");
    return text;
}

std::optional<QString> CommandLine::commandHelp(const QString &command)
{
    // Answered before the table is searched, so the row for "status" shapes only the lists in
    // help() and usage().
    if (command == QStringLiteral("status"))
        return StatusCommand::usage();
    for (const CommandEntry &c : commands()) {
        if (c.name == command)
            return LaunchText::tr("사용법: velmara %1").arg(c.entry.synopsis) + u'\n' + c.entry.summary + u'\n' + c.details;
    }
    return std::nullopt;
}

QString CommandLine::usage()
{
    QString text = LaunchText::tr("사용법:") + u'\n';
    for (const CommandEntry &command : commands())
        text += QStringLiteral("  velmara ") + command.entry.synopsis + u'\n';
    return text + LaunchText::tr("자세한 설명: velmara --help") + u'\n';
}

QString CommandLine::version()
{
    // The number is whatever was set on QCoreApplication beforehand; none is kept here.
    return QStringLiteral("velmara ") + QCoreApplication::applicationVersion() + u'\n';
}

QString CommandLine::unknownCommand(const QString &word)
{
    // The word is echoed from the command line, so it is escaped first: an ESC character prints as
    // \x1b.
    return LaunchText::tr("알 수 없는 명령입니다: %1").arg(terminalText(word)) + u'\n';
}

int CommandLine::answer(const Decision &decision)
{
    switch (decision.action) {
    case Action::Version:
        print(stdout, version());
        return 0;
    case Action::Help:
        // Help that was asked for goes to stdout with 0, so it can be piped. A wrong word goes to
        // stderr with 2 and leaves stdout empty.
        if (decision.word.isEmpty()) {
            print(stdout, help());
            return 0;
        }
        if (const auto text = commandHelp(decision.word)) {
            print(stdout, *text);
            return 0;
        }
        print(stderr, unknownCommand(decision.word) + usage());
        return 2;
    case Action::Unknown:
        print(stderr, unknownCommand(decision.word) + usage());
        return 2;
    // Listed by name instead of under a default, so a compiler that checks enum switches can point
    // out a new action. These print nothing here.
    case Action::Window:
    case Action::Terminal:
    case Action::Find:
    case Action::Open:
        break;
    }
    return 2;
}

bool CommandLine::displayConfigured(const QStringList &arguments)
{
    // A variable set to an empty string counts as not set. Only the presence of a value is tested,
    // so true does not promise that the display can be reached.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    return arguments.contains(QStringLiteral("-platform")) || arguments.contains(QStringLiteral("--platform"));
}

QString CommandLine::noDisplay()
{
    return LaunchText::tr(noDisplaySource) + u'\n';
}

QString CommandLine::noDisplayBeforeApplication(const QStringList &chosenLanguages)
{
    // Without an application object tr() has no translator to ask and would return the source
    // text, so the languages are passed in.
    return Localization::translateEarly("CommandLine", noDisplaySource, chosenLanguages) + u'\n';
}

} // namespace velmara
