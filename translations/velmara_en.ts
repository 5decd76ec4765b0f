<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ko">
<context>
    <name>ChildProcess</name>
    <message numerus="yes">
        <source>git이 %n초 안에 끝나지 않아 중지했습니다.</source>
        <translation>
            <numerusform>git did not finish within %n second and was stopped.</numerusform>
            <numerusform>git did not finish within %n seconds and was stopped.</numerusform>
        </translation>
    </message>
    <message>
        <source>취소됨</source>
        <translation>Cancelled</translation>
    </message>
    <message numerus="yes">
        <source>git의 출력이 %n MB를 넘어 읽기를 중단했습니다.</source>
        <translation>
            <numerusform>git&apos;s output went over %n MB; reading stopped.</numerusform>
            <numerusform>git&apos;s output went over %n MB; reading stopped.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>등록된 저장소를 한 줄에 하나씩 보여 줍니다 (그룹은 탭 뒤에)</source>
        <translation>List the registered repositories, one per line (group after a tab)</translation>
    </message>
    <message>
        <source>add 경로... [--group 그룹]</source>
        <translation>add PATH... [--group GROUP]</translation>
    </message>
    <message>
        <source>저장소를 등록합니다</source>
        <translation>Register repositories</translation>
    </message>
    <message>
        <source>없는 경로, 저장소가 아닌 폴더, 이미 등록된 경로는 이유와 함께 알리고 건너뜁니다.
하나도 등록하지 못하면 1로 끝납니다.
</source>
        <translation>Missing paths, folders that are not repositories and paths already registered are named with the reason and skipped.
Exits with 1 when nothing was registered.
</translation>
    </message>
    <message>
        <source>scan 폴더 [--group 그룹]</source>
        <translation>scan FOLDER [--group GROUP]</translation>
    </message>
    <message>
        <source>폴더 아래 세 단계까지 저장소를 찾아 등록합니다</source>
        <translation>Find and register repositories up to three levels below a folder</translation>
    </message>
    <message>
        <source>숨은 폴더와 링크는 따라가지 않습니다. 새로 등록한 저장소가 없으면 1로 끝납니다.
</source>
        <translation>Hidden folders and links are not followed. Exits with 1 when no new repository was registered.
</translation>
    </message>
    <message>
        <source>remove 경로...</source>
        <translation>remove PATH...</translation>
    </message>
    <message>
        <source>등록을 해제합니다 (폴더는 지우지 않습니다)</source>
        <translation>Unregister repositories (the folders are not deleted)</translation>
    </message>
    <message>
        <source>하나도 해제하지 못하면 1로 끝납니다.
</source>
        <translation>Exits with 1 when nothing was unregistered.
</translation>
    </message>
    <message>
        <source>fetch [--group 그룹]</source>
        <translation>fetch [--group GROUP]</translation>
    </message>
    <message>
        <source>모두 fetch한 뒤 상태 표를 보여 줍니다</source>
        <translation>Fetch every repository, then show the status table</translation>
    </message>
    <message>
        <source>push-all [--group 그룹] [--yes]</source>
        <translation>push-all [--group GROUP] [--yes]</translation>
    </message>
    <message>
        <source>푸시 대기 저장소를 모두 푸시합니다</source>
        <translation>Push every repository with commits waiting</translation>
    </message>
    <message>
        <source>--yes 가 없으면 목록을 보여 주고 묻습니다. Ctrl+C는 지금 푸시를 멈추고 나머지를 건너뜁니다.
하나라도 실패하면 1, 중단하면 130으로 끝납니다.
</source>
        <translation>Without --yes, shows the list and asks first. Ctrl+C stops the push under way and skips the rest.
Exits with 1 when any push failed, 130 when interrupted.
</translation>
    </message>
    <message>
        <source>상태를 표나 JSON으로 보여 줍니다</source>
        <translation>Show the status as a table or as JSON</translation>
    </message>
    <message>
        <source>help [명령]</source>
        <translation>help [COMMAND]</translation>
    </message>
    <message>
        <source>명령의 사용법을 보여 줍니다</source>
        <translation>Show how to use a command</translation>
    </message>
    <message>
        <source>폴더...</source>
        <translation>FOLDER...</translation>
    </message>
    <message>
        <source>등록된 폴더는 상세 창을 열고, 등록되지 않은 폴더는 추가할지 묻습니다</source>
        <translation>Open a registered folder&apos;s detail window; offer to add one not yet registered</translation>
    </message>
    <message>
        <source>-openRepo 경로</source>
        <translation>-openRepo PATH</translation>
    </message>
    <message>
        <source>등록된 저장소의 상세 창을 엽니다</source>
        <translation>Open a registered repository&apos;s detail window</translation>
    </message>
    <message>
        <source>저장소 추가 창을 엽니다</source>
        <translation>Open the panel for adding repositories</translation>
    </message>
    <message>
        <source>설정 창을 엽니다</source>
        <translation>Open the settings window</translation>
    </message>
    <message>
        <source>velmara: 창을 열 디스플레이가 없습니다. 데스크톱 세션에서 실행하거나 xvfb-run velmara 처럼 가상 화면에서 실행하세요. 터미널 명령(velmara --help)은 디스플레이 없이 동작합니다.</source>
        <translation>velmara: no display to open the window on. Start it in a desktop session, or under a virtual screen such as xvfb-run velmara. The terminal commands (velmara --help) work without a display.</translation>
    </message>
    <message>
        <source>사용법: velmara [폴더...] [-openRepo 경로] [-openAddPanel YES] [-openSettings YES]
  또는: velmara 명령 [인자...]
로컬 git 저장소들을 한눈에 보여 주고 푸시를 기다리는 작업을 알려 줍니다.
인자 없이 실행하면 창을 엽니다. 명령은 디스플레이 없이 터미널에서 동작합니다.
</source>
        <translation>Usage: velmara [FOLDER...] [-openRepo PATH] [-openAddPanel YES] [-openSettings YES]
  or:  velmara COMMAND [ARGUMENT...]
Shows many local git repositories at a glance, with the work waiting to be pushed.
Without arguments it opens the window. The commands work in a terminal, without a display.
</translation>
    </message>
    <message>
        <source>창:</source>
        <translation>Window:</translation>
    </message>
    <message>
        <source>명령:</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>옵션:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>이 도움말을 보여 줍니다</source>
        <translation>Show this help</translation>
    </message>
    <message>
        <source>버전을 보여 줍니다</source>
        <translation>Show the version</translation>
    </message>
    <message>
        <source>--group __ungrouped__ 는 그룹이 없는 저장소입니다.
종료 코드: 0 성공, 1 실패했거나 한 일이 없음, 2 잘못된 사용법.
명령 하나의 설명: velmara help 명령
</source>
        <translation>--group __ungrouped__ is the repositories without a group.
Exit status: 0 success, 1 failure or nothing done, 2 wrong usage.
One command explained: velmara help COMMAND
</translation>
    </message>
    <message>
        <source>사용법: velmara %1</source>
        <translation>Usage: velmara %1</translation>
    </message>
    <message>
        <source>사용법:</source>
        <translation>Usage:</translation>
    </message>
    <message>
        <source>자세한 설명: velmara --help</source>
        <translation>More: velmara --help</translation>
    </message>
    <message>
        <source>알 수 없는 명령입니다: %1</source>
        <translation>Unknown command: %1</translation>
    </message>
    <message>
        <source>path 이름</source>
        <translation>path NAME</translation>
    </message>
    <message>
        <source>이름에 맞는 저장소의 경로를 출력합니다</source>
        <translation>Print the path of the repository that matches NAME</translation>
    </message>
    <message>
        <source>이름의 일부나 경로의 일부로 찾습니다. 예: cd &quot;$(velmara path api)&quot;
맞는 저장소가 없거나 똑같이 맞는 것이 여럿이면 후보를 보여 주고 1로 끝납니다.
</source>
        <translation>Finds by a part of the name or of the path. For example: cd &quot;$(velmara path api)&quot;
With no match, or several equally good ones, lists the candidates and exits with 1.
</translation>
    </message>
    <message>
        <source>open 이름</source>
        <translation>open NAME</translation>
    </message>
    <message>
        <source>이름에 맞는 저장소의 상세 창을 엽니다</source>
        <translation>Open the detail window of the repository that matches NAME</translation>
    </message>
    <message>
        <source>실행 중인 창이 있으면 그 창에서 엽니다. 찾는 방법은 path와 같습니다.
</source>
        <translation>In the running window when there is one. Finds as path does.
</translation>
    </message>
    <message>
        <source>status [--json] [--fetch] [--attention] [--cached] [경로...]</source>
        <translation>status [--json] [--fetch] [--attention] [--cached] [PATH...]</translation>
    </message>
    <message>
        <source>pull-all [--group 그룹] [--json]</source>
        <translation>pull-all [--group GROUP] [--json]</translation>
    </message>
    <message>
        <source>모두 fetch하고 앞으로만 옮기면 되는 브랜치를 당깁니다</source>
        <translation>Fetches everything and pulls every branch that only needs to move forward</translation>
    </message>
    <message>
        <source>갈라진 브랜치, 진행 중인 작업, 분리된 HEAD, 업스트림이 없는 브랜치, 들어오는 커밋이 건드리는 변경은
이유와 함께 그대로 둡니다. 비밀번호가 필요한 저장소는 묻지 않고 실패로 알립니다.
실패가 없으면 0, fetch나 당기기가 실패하면 3, 잘못된 옵션은 2, Ctrl+C로 멈추면 130으로 끝납니다.
</source>
        <translation>Diverged branches, operations under way, a detached HEAD, branches without an upstream and changes the incoming
commits touch are left as they were, with the reason. A repository that needs a password is not asked for it and fails.
Exits 0 when nothing failed, 3 when a fetch or a pull failed, 2 for a wrong option, 130 when stopped with Ctrl+C.
</translation>
    </message>
</context>
<context>
    <name>CommitGraphView</name>
    <message>
        <source>&apos;%1&apos; 브랜치로 전환</source>
        <translation>Switch to branch &apos;%1&apos;</translation>
    </message>
</context>
<context>
    <name>CustomActions</name>
    <message>
        <source>&apos;%1&apos; 동작을 실행하지 않았습니다: 값 &apos;%2&apos;이(가) &apos;-&apos;로 시작해 프로그램이 옵션으로 읽을 수 있습니다</source>
        <translation>The action &apos;%1&apos; was not run: the value &apos;%2&apos; starts with &apos;-&apos;, which the program could read as an option</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 동작에 실행할 프로그램이 없습니다. 설정에서 정해 주세요</source>
        <translation>The action &apos;%1&apos; has no program to run. Set one in the settings</translation>
    </message>
</context>
<context>
    <name>DashboardView</name>
    <message>
        <source>수동 정렬 — 카드를 드래그해서 순서를 바꿀 수 있어요</source>
        <translation>Manual order — drag cards to rearrange them</translation>
    </message>
    <message>
        <source>정렬: %1</source>
        <translation>Sort: %1</translation>
    </message>
    <message numerus="yes">
        <source>자동 Fetch: %n분마다</source>
        <translation>
            <numerusform>Auto fetch: every %n minute</numerusform>
            <numerusform>Auto fetch: every %n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>자동 Fetch 꺼짐</source>
        <translation>Auto fetch off</translation>
    </message>
    <message numerus="yes">
        <source>푸시 대기 중인 저장소 %n개를 모두 푸시할까요?</source>
        <translation>
            <numerusform>Push the %n repository waiting to be pushed?</numerusform>
            <numerusform>Push all %n repositories waiting to be pushed?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DetailState</name>
    <message>
        <source>명령이 실패했습니다 (코드 %1)</source>
        <translation>The command failed (code %1)</translation>
    </message>
    <message>
        <source>커밋 중…</source>
        <translation>Committing…</translation>
    </message>
    <message>
        <source>푸시 중…</source>
        <translation>Pushing…</translation>
    </message>
    <message>
        <source>스테이징 해제</source>
        <translation>Unstage</translation>
    </message>
    <message>
        <source>스테이징</source>
        <translation>Stage</translation>
    </message>
    <message>
        <source>Fetch 중…</source>
        <translation>Fetching…</translation>
    </message>
    <message>
        <source>Pull 중…</source>
        <translation>Pulling…</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 전환 중…</source>
        <translation>Switching to &apos;%1&apos;…</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 생성 중…</source>
        <translation>Creating &apos;%1&apos;…</translation>
    </message>
    <message>
        <source>취소됨</source>
        <translation>Cancelled</translation>
    </message>
    <message numerus="yes">
        <source>커밋 %n개를 %1에 푸시할까요?</source>
        <translation>
            <numerusform>Push %n commit to %1?</numerusform>
            <numerusform>Push %n commits to %1?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>충돌이 남은 파일 %n개를 해결하고 스테이징해야 커밋할 수 있습니다</source>
        <translation>
            <numerusform>Resolve and stage the %n file with conflicts before committing</numerusform>
            <numerusform>Resolve and stage the %n files with conflicts before committing</numerusform>
        </translation>
    </message>
    <message>
        <source>스테이징된 내용이 바뀌어 다시 읽었습니다. 확인한 뒤 다시 커밋하세요</source>
        <translation>What is staged changed and was read again. Check it, then commit again</translation>
    </message>
    <message numerus="yes">
        <source>Pull 완료: 커밋 %n개를 받았습니다</source>
        <translation>
            <numerusform>Pulled: %n commit received</numerusform>
            <numerusform>Pulled: %n commits received</numerusform>
        </translation>
    </message>
    <message>
        <source>Pull 완료: 이미 최신입니다</source>
        <translation>Pulled: already up to date</translation>
    </message>
    <message>
        <source>계속하는 중…</source>
        <translation>Continuing…</translation>
    </message>
    <message>
        <source>건너뛰는 중…</source>
        <translation>Skipping…</translation>
    </message>
    <message>
        <source>중단하는 중…</source>
        <translation>Aborting…</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 해결 중…</source>
        <translation>Resolving &apos;%1&apos;…</translation>
    </message>
    <message>
        <source>리베이스로 당기는 중…</source>
        <translation>Pulling with rebase…</translation>
    </message>
    <message>
        <source>병합으로 당기는 중…</source>
        <translation>Pulling with merge…</translation>
    </message>
    <message>
        <source>게시 중…</source>
        <translation>Publishing…</translation>
    </message>
    <message>
        <source>스태시에 저장하는 중…</source>
        <translation>Stashing…</translation>
    </message>
    <message>
        <source>스태시 삭제 중…</source>
        <translation>Dropping the stash…</translation>
    </message>
    <message>
        <source>스태시 적용 중…</source>
        <translation>Applying the stash…</translation>
    </message>
    <message>
        <source>파일이 표시된 뒤에 바뀌어 적용하지 않았습니다. 다시 읽은 diff를 확인한 뒤 다시 선택하세요</source>
        <translation>The file changed after it was shown, so nothing was applied. Check the diff read again, then choose again</translation>
    </message>
    <message>
        <source>이 파일은 변환 프로그램(textconv)을 거쳐 보이므로 헝크나 줄로 나눌 수 없습니다. 파일 전체로 스테이징하세요</source>
        <translation>This file is shown through a converter (textconv), so it cannot be split into hunks or lines. Stage the whole file</translation>
    </message>
    <message>
        <source>되돌리는 중…</source>
        <translation>Putting back…</translation>
    </message>
    <message>
        <source>충돌이 나서 멈췄습니다. 충돌한 파일을 하나씩 해결한 뒤 계속하세요</source>
        <translation>Stopped at a conflict. Resolve the conflicted files one by one, then continue</translation>
    </message>
    <message>
        <source>%1: 일반 커밋을 만들 수 없습니다. 충돌을 해결해 스테이징한 뒤 위의 &apos;계속&apos;을 누르세요</source>
        <translation>%1: an ordinary commit cannot be made now. Resolve the conflicts, stage them, then press Continue above</translation>
    </message>
    <message>
        <source>진행 중인 작업이 바뀌어 다시 읽었습니다. 확인한 뒤 다시 커밋하세요</source>
        <translation>The operation in progress changed and the repository was read again. Check it, then commit again</translation>
    </message>
    <message>
        <source>bisect 표시 중…</source>
        <translation>Marking the bisect…</translation>
    </message>
    <message>
        <source>처음 나쁜 커밋을 찾았습니다: %1. 다 봤으면 bisect 끝내기를 누르세요</source>
        <translation>The first bad commit was found: %1. When you have looked at it, press End Bisect</translation>
    </message>
    <message numerus="yes">
        <source>지금 꺼낸 커밋을 확인한 뒤 표시하세요. 남은 커밋 %n개</source>
        <translation>
            <numerusform>Test the commit now checked out, then mark it. %n commit left</numerusform>
            <numerusform>Test the commit now checked out, then mark it. %n commits left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>리베이스로 당겼습니다: 이 브랜치의 커밋 %n개를 원격의 새 커밋 위에 다시 적용했습니다</source>
        <translation>
            <numerusform>Pulled with rebase: %n commit of this branch replayed on top of the remote&apos;s new commits</numerusform>
            <numerusform>Pulled with rebase: %n commits of this branch replayed on top of the remote&apos;s new commits</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>병합으로 당겼습니다: 원격의 새 커밋 %n개를 병합 커밋 하나로 합쳤습니다</source>
        <translation>
            <numerusform>Pulled with merge: the remote&apos;s %n new commit joined in one merge commit</numerusform>
            <numerusform>Pulled with merge: the remote&apos;s %n new commits joined in one merge commit</numerusform>
        </translation>
    </message>
    <message>
        <source>다른 git 프로그램이 잠금 파일을 쥐고 있습니다: %1</source>
        <translation>Another git program holds the lock file: %1</translation>
    </message>
</context>
<context>
    <name>DiffCondense</name>
    <message numerus="yes">
        <source>… %n줄 생략</source>
        <translation>
            <numerusform>… %n line left out</numerusform>
            <numerusform>… %n lines left out</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FastForward</name>
    <message>
        <source>업스트림이 없습니다</source>
        <translation>no upstream</translation>
    </message>
    <message>
        <source>업스트림 %1이(가) 원격에서 지워졌습니다</source>
        <translation>upstream %1 was deleted on the remote</translation>
    </message>
    <message>
        <source>갈라졌습니다: 이 브랜치의 커밋 %1개, 원격의 새 커밋 %2개 — 창에서 리베이스로 당기기 또는 병합으로 당기기</source>
        <translation>diverged: %1 commits on this branch, %2 new on the remote — use Pull with Rebase or Pull with Merge in its window</translation>
    </message>
    <message>
        <source>다른 작업 트리(%1)에서 꺼내 둔 브랜치입니다</source>
        <translation>checked out in another working tree (%1)</translation>
    </message>
    <message>
        <source>폴더가 없습니다</source>
        <translation>the folder is missing</translation>
    </message>
    <message>
        <source>Fetch 실패: %1</source>
        <translation>fetch failed: %1</translation>
    </message>
    <message>
        <source>%1입니다: 창에서 끝내거나 중단한 뒤 당기세요</source>
        <translation>%1: finish or abort it in the window, then pull</translation>
    </message>
    <message>
        <source>브랜치를 읽지 못했습니다</source>
        <translation>could not read the branches</translation>
    </message>
    <message>
        <source>커밋이 아직 없습니다</source>
        <translation>no commits yet</translation>
    </message>
    <message>
        <source>분리된 HEAD입니다: 꺼낸 브랜치가 없습니다</source>
        <translation>detached HEAD: no branch is checked out</translation>
    </message>
    <message>
        <source>바뀐 파일을 들어오는 커밋이 건드립니다: 커밋하거나 스태시한 뒤 당기세요</source>
        <translation>the incoming commits touch changed files: commit or stash them, then pull</translation>
    </message>
    <message>
        <source>git이 이 브랜치를 옮기지 않았습니다</source>
        <translation>git did not move this branch</translation>
    </message>
</context>
<context>
    <name>FileChange</name>
    <message>
        <source>수정</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>추가</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>삭제</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>이름변경</source>
        <translation>Renamed</translation>
    </message>
    <message>
        <source>복사</source>
        <translation>Copied</translation>
    </message>
    <message>
        <source>충돌</source>
        <translation>Conflict</translation>
    </message>
    <message>
        <source>신규</source>
        <translation>New</translation>
    </message>
</context>
<context>
    <name>FindCommand</name>
    <message>
        <source>&apos;%1&apos;에 맞는 저장소가 없습니다 (velmara list로 등록된 저장소를 볼 수 있습니다)</source>
        <translation>No repository matches &apos;%1&apos; (velmara list shows the registered ones)</translation>
    </message>
    <message numerus="yes">
        <source>&apos;%1&apos;에 똑같이 맞는 저장소가 %n개 있습니다. 더 길게 적어 주세요:</source>
        <translation>
            <numerusform>%n repository matches &apos;%1&apos; equally well. Type more of the name:</numerusform>
            <numerusform>%n repositories match &apos;%1&apos; equally well. Type more of the name:</numerusform>
        </translation>
    </message>
    <message>
        <source>사용법: velmara open 이름
이름에 맞는 저장소의 상세 창을 엽니다.
</source>
        <translation>Usage: velmara open NAME
Opens the detail window of the repository that matches NAME.
</translation>
    </message>
    <message>
        <source>사용법: velmara path 이름
이름에 맞는 저장소의 경로를 출력합니다. 예: cd &quot;$(velmara path api)&quot;
</source>
        <translation>Usage: velmara path NAME
Prints the path of the repository that matches NAME. For example: cd &quot;$(velmara path api)&quot;
</translation>
    </message>
    <message>
        <source>%1: 등록된 폴더가 없습니다 (지워졌거나 옮겨졌습니다). velmara remove로 목록에서 지울 수 있습니다</source>
        <translation>%1: the registered folder is not there (deleted or moved). velmara remove takes it off the list</translation>
    </message>
</context>
<context>
    <name>FolderPanels</name>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 그룹에 추가할 git 저장소 폴더를 선택하세요 (여러 개 가능)</source>
        <translation>Choose git repository folders to add to the group &apos;%1&apos; (several allowed)</translation>
    </message>
    <message>
        <source>추가할 git 저장소 폴더를 선택하세요 (여러 개 가능)</source>
        <translation>Choose git repository folders to add (several allowed)</translation>
    </message>
    <message>
        <source>하위의 git 저장소를 모두 찾아 &apos;%1&apos; 그룹에 등록할 상위 폴더를 선택하세요</source>
        <translation>Choose a parent folder: every git repository below it is registered in the group &apos;%1&apos;</translation>
    </message>
    <message>
        <source>하위의 git 저장소를 모두 찾아 등록할 상위 폴더를 선택하세요</source>
        <translation>Choose a parent folder: every git repository below it is registered</translation>
    </message>
    <message>
        <source>git 저장소 폴더 선택</source>
        <translation>Choose git repository folders</translation>
    </message>
    <message>
        <source>추가</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>스캔할 상위 폴더 선택</source>
        <translation>Choose a parent folder to scan</translation>
    </message>
    <message>
        <source>스캔</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>폴더 찾기</source>
        <translation>Locate Folder</translation>
    </message>
    <message>
        <source>&apos;%1&apos;에 있던 저장소가 지금 있는 폴더를 선택하세요</source>
        <translation>Choose the folder where the repository that was at &apos;%1&apos; is now</translation>
    </message>
    <message>
        <source>선택</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>GitCLI</name>
    <message>
        <source>git을 찾을 수 없습니다. git을 설치하거나 PATH에 넣어 주세요.</source>
        <translation>git cannot be found. Install git or add it to PATH.</translation>
    </message>
</context>
<context>
    <name>GitFailure</name>
    <message>
        <source>Pull</source>
        <translation>Pull</translation>
    </message>
    <message>
        <source>업스트림을 만들며 푸시</source>
        <translation>Push and create the upstream</translation>
    </message>
    <message>
        <source>다시 시도</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>취소됨</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>요청한 대로 멈췄습니다. 바뀐 것은 없습니다.</source>
        <translation>Stopped as asked. Nothing was changed.</translation>
    </message>
    <message>
        <source>디스크 공간이 부족합니다</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>git이 파일을 쓰지 못했습니다. 공간을 비운 뒤 다시 시도하세요.</source>
        <translation>git could not write its files. Free some space and try again.</translation>
    </message>
    <message>
        <source>다른 git 작업이 진행 중입니다</source>
        <translation>Another git operation is running</translation>
    </message>
    <message>
        <source>다른 git 프로그램이 이 저장소를 쓰고 있어 잠겨 있습니다. 그 작업이 끝난 뒤 다시 시도하세요. 남은 프로그램이 없는데도 계속되면, 오류 내용에 적힌 .lock 파일을 지우면 됩니다.</source>
        <translation>Another git program is writing to this repository and holds its lock. Try again once it has finished. If no such program is left and this goes on, delete the .lock file named in the details.</translation>
    </message>
    <message>
        <source>인증에 실패했습니다</source>
        <translation>Authentication failed</translation>
    </message>
    <message>
        <source>원격 저장소의 훅이 푸시를 거절했습니다</source>
        <translation>A hook on the remote refused the push</translation>
    </message>
    <message>
        <source>원격 저장소가 남긴 설명을 확인하세요.</source>
        <translation>Read what the remote said:</translation>
    </message>
    <message>
        <source>푸시가 거절되었습니다</source>
        <translation>The push was rejected</translation>
    </message>
    <message>
        <source>업스트림 브랜치가 없습니다</source>
        <translation>This branch has no upstream</translation>
    </message>
    <message>
        <source>이 브랜치는 아직 원격에 없습니다. origin에 같은 이름으로 만들면서 푸시할 수 있습니다.</source>
        <translation>This branch is not on the remote yet. It can be pushed to origin under the same name, which creates it there.</translation>
    </message>
    <message>
        <source>원격 저장소에 연결할 수 없습니다</source>
        <translation>Cannot reach the remote</translation>
    </message>
    <message>
        <source>주소가 맞는지, 네트워크가 연결되어 있는지 확인한 뒤 다시 시도하세요.</source>
        <translation>Check the remote&apos;s address and the network, then try again.</translation>
    </message>
    <message>
        <source>로컬 변경이 덮어써집니다</source>
        <translation>Local changes would be overwritten</translation>
    </message>
    <message>
        <source>커밋하지 않은 변경이 덮어써지므로 아무것도 바꾸지 않았습니다. 변경을 커밋하거나 스태시한 뒤 다시 하세요.</source>
        <translation>Uncommitted changes would have been overwritten, so nothing was changed. Commit or stash them, then try again.</translation>
    </message>
    <message>
        <source>빨리 감기로 당길 수 없습니다</source>
        <translation>Cannot pull by fast-forward</translation>
    </message>
    <message>
        <source>스테이징된 변경이 없습니다</source>
        <translation>Nothing is staged</translation>
    </message>
    <message>
        <source>커밋할 파일을 먼저 스테이징하세요.</source>
        <translation>Stage the files to commit first.</translation>
    </message>
    <message>
        <source>훅이 거절했습니다</source>
        <translation>A hook refused</translation>
    </message>
    <message>
        <source>이 저장소의 커밋 훅이 커밋을 막았습니다. 훅이 남긴 설명:</source>
        <translation>This repository&apos;s commit hook stopped the commit. What the hook said:</translation>
    </message>
    <message>
        <source>이 저장소의 pre-push 훅이 푸시를 막았습니다. 훅이 남긴 설명:</source>
        <translation>This repository&apos;s pre-push hook stopped the push. What the hook said:</translation>
    </message>
    <message>
        <source>(훅이 아무것도 출력하지 않았습니다)</source>
        <translation>(the hook printed nothing)</translation>
    </message>
    <message>
        <source>명령이 실패했습니다 (코드 %1)</source>
        <translation>The command failed (code %1)</translation>
    </message>
    <message>
        <source>오류</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>서버의 호스트 키가 바뀌었습니다</source>
        <translation>The server&apos;s host key has changed</translation>
    </message>
    <message>
        <source>처음 연결하는 서버입니다</source>
        <translation>A server connected to for the first time</translation>
    </message>
    <message>
        <source>ssh가 이 서버의 호스트 키를 아직 모릅니다. 네트워크 문제가 아닙니다. 직접 Fetch나 푸시를 실행하면 서버의 지문을 보여 주고 받아들일지 묻습니다.</source>
        <translation>ssh does not know this server&apos;s host key yet. This is not a network problem. Run Fetch or Push yourself: the server&apos;s fingerprint is shown and you are asked whether to accept it.</translation>
    </message>
    <message>
        <source>서버 인증서를 믿을 수 없습니다</source>
        <translation>The server&apos;s certificate is not trusted</translation>
    </message>
    <message>
        <source>서버의 TLS 인증서를 확인하지 못해 연결하지 않았습니다. 주소가 맞는지 확인하세요. 회사 인증서라면 시스템에 그 인증서를 설치하거나 http.sslCAInfo로 알려 주세요.</source>
        <translation>The server&apos;s TLS certificate could not be verified, so no connection was made. Check the address. For a company certificate, install it on the system or name it with http.sslCAInfo.</translation>
    </message>
    <message>
        <source>원격 저장소를 찾을 수 없습니다</source>
        <translation>The remote repository was not found</translation>
    </message>
    <message>
        <source>서버는 응답했지만 그 주소에 저장소가 없다고 합니다(HTTP 404). 원격 주소가 맞는지, 저장소가 옮겨지거나 지워지지 않았는지 확인하세요. 비공개 저장소는 권한이 없을 때도 이렇게 답합니다.</source>
        <translation>The server answered that there is no repository at that address (HTTP 404). Check the remote&apos;s address and whether the repository was moved or deleted. A private repository answers the same when you have no access.</translation>
    </message>
    <message>
        <source>서버 오류입니다</source>
        <translation>Server error</translation>
    </message>
    <message>
        <source>원격 서버가 요청을 처리하지 못했습니다(HTTP 5xx). 이 컴퓨터의 문제가 아닙니다. 잠시 뒤 다시 시도하세요.</source>
        <translation>The remote server failed to handle the request (HTTP 5xx). This is not a problem on this computer. Try again in a while.</translation>
    </message>
    <message>
        <source>이 원격 저장소에는 푸시할 수 없습니다</source>
        <translation>This remote does not take pushes</translation>
    </message>
    <message>
        <source>읽기 전용 주소입니다(git:// 주소는 보통 읽기만 됩니다). 푸시에는 SSH나 HTTPS 주소를 쓰세요: git remote set-url --push origin 주소</source>
        <translation>This is a read-only address (git:// addresses are usually read-only). Push over an SSH or HTTPS address: git remote set-url --push origin ADDRESS</translation>
    </message>
    <message>
        <source>원격 저장소가 응답하지 않습니다</source>
        <translation>The remote is not answering</translation>
    </message>
    <message>
        <source>서버가 중간에 응답을 멈췄습니다. 푸시가 서버에 이미 반영되었을 수도 있으니 Fetch로 확인한 뒤 다시 푸시하세요.</source>
        <translation>The server stopped answering part way. The push may already have reached it: check with Fetch, then push again.</translation>
    </message>
    <message>
        <source>서버가 응답을 멈춰 중단했습니다. 네트워크와 서버 상태를 확인한 뒤 다시 시도하세요.</source>
        <translation>The server stopped answering, so the run was stopped. Check the network and the server, then try again.</translation>
    </message>
    <message>
        <source>서버 이름을 찾을 수 없습니다</source>
        <translation>The server&apos;s name could not be found</translation>
    </message>
    <message>
        <source>원격 주소의 서버 이름을 IP 주소로 바꾸지 못했습니다. 주소의 철자와 네트워크(DNS, VPN) 연결을 확인하세요.</source>
        <translation>The server name in the remote&apos;s address could not be resolved. Check its spelling and the network (DNS, VPN).</translation>
    </message>
    <message>
        <source>서버가 연결을 거부했습니다</source>
        <translation>The server refused the connection</translation>
    </message>
    <message>
        <source>그 주소와 포트에서 받는 서버가 없습니다. 주소와 포트가 맞는지, 서버가 켜져 있는지 확인하세요.</source>
        <translation>No server accepts connections at that address and port. Check the address and port, and whether the server is running.</translation>
    </message>
    <message>
        <source>리베이스로 당기기</source>
        <translation>Pull with Rebase</translation>
    </message>
    <message>
        <source>병합으로 당기기</source>
        <translation>Pull with Merge</translation>
    </message>
    <message>
        <source>원격에 이 컴퓨터에 없는 커밋이 있습니다. 리베이스나 병합으로 당겨 합친 뒤 다시 푸시하세요.</source>
        <translation>The remote has commits this computer does not. Pull them in with a rebase or a merge, then push again.</translation>
    </message>
    <message>
        <source>이 브랜치와 원격이 서로 다른 커밋을 갖고 있습니다. 작업 트리는 그대로입니다. 리베이스로 당기면 이 브랜치의 커밋을 원격 커밋 위에 다시 적용하고, 병합으로 당기면 병합 커밋으로 합칩니다.</source>
        <translation>This branch and the remote each have commits the other lacks. The working tree is unchanged. Pull with rebase replays this branch&apos;s commits on top of the remote&apos;s; pull with merge joins them in a merge commit.</translation>
    </message>
    <message>
        <source>되돌리기</source>
        <translation>Put Back</translation>
    </message>
    <message numerus="yes">
        <source>외 %n개</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message>
        <source>스태시를 일부만 적용했습니다</source>
        <translation>The stash was applied only in part</translation>
    </message>
    <message>
        <source>git이 나머지를 거절하기 전에 이 파일들을 바꿨습니다: %1. 스태시는 목록에 그대로 있습니다. 되돌리기를 누르면 이 파일들을 적용 전으로 돌려놓습니다. 그대로 두고 나머지를 직접 옮겨도 됩니다.</source>
        <translation>git changed these files before it refused the rest: %1. The stash is still in the list. Put Back returns these files to how they were before the apply. You may also keep them and carry over the rest yourself.</translation>
    </message>
    <message>
        <source>암호 문구를 세 번 물었습니다</source>
        <translation>Asked for the passphrase three times</translation>
    </message>
    <message>
        <source>비밀번호를 세 번 물었습니다</source>
        <translation>Asked for the password three times</translation>
    </message>
    <message>
        <source>ssh가 또 물었지만 한 번 실행에 세 번까지만 묻습니다. 키의 암호 문구가 맞는지 확인한 뒤 다시 시도하세요. ssh가 남긴 말은 자세히에 있습니다.</source>
        <translation>ssh asked again, but one run asks at most three times. Check the key’s passphrase, then try again. What ssh said is under Details.</translation>
    </message>
    <message>
        <source>서버가 또 물었지만 한 번 실행에 세 번까지만 묻습니다. 사용자 이름과 비밀번호(또는 토큰)가 맞는지 확인한 뒤 다시 시도하세요. git이 남긴 말은 자세히에 있습니다.</source>
        <translation>The server asked again, but one run asks at most three times. Check the user name and password (or token), then try again. What git said is under Details.</translation>
    </message>
    <message>
        <source>이 서버가 보낸 키가 전에 기억해 둔 키와 다릅니다. 서버를 다시 설치했을 수도 있지만, 누군가 연결을 가로채고 있을 수도 있습니다. 서버 관리자에게 새 키의 지문을 확인한 뒤, ~/.ssh/known_hosts에서 이 서버의 줄을 지우세요. 그 전에는 연결하지 않습니다.</source>
        <translation>The key this server sent differs from the one remembered before. The server may have been reinstalled, or someone may be intercepting the connection. Confirm the new key’s fingerprint with the server’s administrator, then remove this server’s line from ~/.ssh/known_hosts. Until then, no connection is made.</translation>
    </message>
    <message>
        <source>이 서버가 보낸 키가 전에 기억해 둔 키와 다릅니다. 서버를 다시 설치했을 수도 있지만, 누군가 연결을 가로채고 있을 수도 있습니다. 서버 관리자에게 새 키의 지문을 확인한 뒤, 기억해 둔 키를 이 명령으로 지우세요:
%1
그 전에는 연결하지 않습니다.</source>
        <translation>The key this server sent differs from the one remembered before. The server may have been reinstalled, or someone may be intercepting the connection. Confirm the new key’s fingerprint with the server’s administrator, then remove the remembered key with this command:
%1
Until then, no connection is made.</translation>
    </message>
    <message>
        <source>서버가 이 컴퓨터의 SSH 키를 받아들이지 않았습니다. 다시 시도하면 키의 암호 문구를 Velmara 창에서 묻습니다. 그래도 안 되면 서버에 등록한 공개 키와 ssh-agent에 올린 키(ssh-add -l)를 확인하세요.</source>
        <translation>The server did not accept this computer’s SSH key. Try again and Velmara asks for the key’s passphrase in its window. If that does not help, check the public key registered on the server and the keys loaded in ssh-agent (ssh-add -l).</translation>
    </message>
    <message>
        <source>서버가 사용자 이름과 비밀번호(또는 토큰)를 받아들이지 않았습니다. 다시 시도하면 Velmara 창에서 묻고, 새 비밀번호가 맞으면 저장된 것을 바꿉니다. 토큰이 만료되었거나 권한이 모자라지 않은지도 확인하세요.</source>
        <translation>The server did not accept the user name and password (or token). Try again and Velmara asks in its window; a new password that works replaces the stored one. Also check that the token has not expired and has enough rights.</translation>
    </message>
</context>
<context>
    <name>GitService</name>
    <message>
        <source>git 저장소가 아닙니다</source>
        <translation>Not a git repository</translation>
    </message>
    <message>
        <source>이름이 UTF-8이 아니어서 이 작업을 할 수 없습니다: %1</source>
        <translation>This cannot be done because the name is not UTF-8: %1</translation>
    </message>
    <message>
        <source>변경 사항을 읽지 못했습니다</source>
        <translation>Could not read the changes</translation>
    </message>
    <message>
        <source>변경 사항을 읽지 못했습니다: %1</source>
        <translation>Could not read the changes: %1</translation>
    </message>
    <message>
        <source>스테이징됨</source>
        <translation>Staged</translation>
    </message>
    <message>
        <source>스테이징 안 됨</source>
        <translation>Not staged</translation>
    </message>
    <message>
        <source>%1은(는) 목록을 읽은 뒤 다른 스태시가 되었습니다(목록의 것은 %2). 아무것도 하지 않았습니다. 다시 읽은 목록에서 고르세요.</source>
        <translation>%1 became a different stash after the list was read (the listed one is %2). Nothing was done. Choose again from the list as read now.</translation>
    </message>
    <message>
        <source>스태시 목록을 읽지 못했습니다.</source>
        <translation>The stash list could not be read.</translation>
    </message>
    <message>
        <source>git이 어느 스태시를 지웠는지 알 수 없습니다: %1</source>
        <translation>git did not say which stash it dropped: %1</translation>
    </message>
    <message>
        <source>다른 프로그램이 스태시 목록을 바꾸는 중이라 순서를 되돌리지 못했습니다. 지워진 스태시는 없습니다. git stash list로 확인하세요.</source>
        <translation>Another program is changing the stash list, so its order could not be put back. No stash was lost. Check with git stash list.</translation>
    </message>
    <message>
        <source>스태시 목록이 계속 바뀌어 지우지 않았습니다. 잠시 뒤 다시 하세요.</source>
        <translation>The stash list kept changing, so nothing was dropped. Try again in a moment.</translation>
    </message>
    <message>
        <source>스태시를 적용했지만 목록에서 지우지 못했습니다. </source>
        <translation>The stash was applied but could not be removed from the list. </translation>
    </message>
    <message>
        <source>폴더가 없습니다. 지워졌거나 옮겨졌습니다: 폴더 찾기…로 새 위치를 알려 주거나 목록에서 제거하세요</source>
        <translation>The folder is not there: it was deleted or moved. Use Locate Folder… to give its new place, or remove it from the list</translation>
    </message>
</context>
<context>
    <name>HunkRules</name>
    <message>
        <source>바이너리 파일</source>
        <translation>A binary file</translation>
    </message>
    <message>
        <source>새 파일</source>
        <translation>A new file</translation>
    </message>
    <message>
        <source>지운 파일</source>
        <translation>A deleted file</translation>
    </message>
    <message>
        <source>이름이 바뀐 파일</source>
        <translation>A renamed file</translation>
    </message>
    <message>
        <source>서브모듈</source>
        <translation>A submodule</translation>
    </message>
    <message>
        <source>%1은(는) 헝크나 줄로 나눌 수 없어 파일 전체로만 스테이징할 수 있습니다</source>
        <translation>%1 cannot be split into hunks or lines; it can only be staged as a whole file</translation>
    </message>
    <message>
        <source>종류가 바뀐 파일</source>
        <translation>A file whose type changed</translation>
    </message>
    <message>
        <source>모드만 바뀐 파일</source>
        <translation>A file whose mode alone changed</translation>
    </message>
    <message>
        <source>충돌 중인 파일</source>
        <translation>A file in conflict</translation>
    </message>
    <message>
        <source>추적하지 않는 파일</source>
        <translation>An untracked file</translation>
    </message>
</context>
<context>
    <name>Launcher</name>
    <message>
        <source>설정한 터미널 &apos;%1&apos;을(를) 찾을 수 없습니다. 설정의 &apos;열기&apos; 부분에서 고치세요.</source>
        <translation>The terminal &apos;%1&apos; set in the settings cannot be found. Change it in the settings&apos; Open section.</translation>
    </message>
    <message>
        <source>터미널 프로그램을 찾을 수 없습니다. 설정의 &apos;열기&apos; 부분에서 터미널을 정해 주세요.</source>
        <translation>No terminal program was found. Choose one in the settings&apos; Open section.</translation>
    </message>
    <message>
        <source>설정한 편집기 &apos;%1&apos;을(를) 찾을 수 없습니다. 설정의 &apos;열기&apos; 부분에서 고치세요.</source>
        <translation>The editor &apos;%1&apos; set in the settings cannot be found. Change it in the settings&apos; Open section.</translation>
    </message>
    <message>
        <source>편집기가 정해져 있지 않습니다. 설정의 &apos;열기&apos; 부분에서 편집기를 정해 주세요.</source>
        <translation>No editor is set. Choose one in the settings&apos; Open section.</translation>
    </message>
    <message>
        <source>폴더가 없어 실행하지 않았습니다: %1</source>
        <translation>Not run: the folder is gone: %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos;을(를) 시작하지 못했습니다: %2</source>
        <translation>Could not start &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos;이(가) 시작하자마자 끝났습니다 (코드 %2).</source>
        <translation>&apos;%1&apos; ended as soon as it started (code %2).</translation>
    </message>
    <message>
        <source>&apos;%1&apos; 동작의 프로그램 &apos;%2&apos;을(를) 찾을 수 없습니다.</source>
        <translation>The program &apos;%2&apos; of the action &apos;%1&apos; cannot be found.</translation>
    </message>
</context>
<context>
    <name>NamePrompt</name>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>OpenMenu</name>
    <message>
        <source>파일 관리자에서 열기</source>
        <translation>Open in File Manager</translation>
    </message>
    <message>
        <source>터미널에서 열기</source>
        <translation>Open in Terminal</translation>
    </message>
    <message>
        <source>편집기에서 열기</source>
        <translation>Open in Editor</translation>
    </message>
    <message>
        <source>경로 복사</source>
        <translation>Copy Path</translation>
    </message>
    <message>
        <source>열지 못했습니다</source>
        <translation>Could not open</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>OperationRules</name>
    <message>
        <source>내 것 사용</source>
        <translation>Use Mine</translation>
    </message>
    <message>
        <source>상대 것 사용</source>
        <translation>Use Theirs</translation>
    </message>
    <message>
        <source>리베이스 중에는 &apos;내 것&apos;이 다시 적용하고 있는 %1의 커밋이고, &apos;상대 것&apos;이 그 아래에 놓일 브랜치입니다 (git의 ours와 theirs는 이때 반대로 쓰입니다).</source>
        <translation>During a rebase, &apos;mine&apos; is the commit of %1 being replayed and &apos;theirs&apos; is the branch it is placed on (git&apos;s ours and theirs mean the opposite here).</translation>
    </message>
    <message>
        <source>&apos;내 것&apos;은 지금 브랜치 %1, &apos;상대 것&apos;은 병합해 들어오는 쪽입니다.</source>
        <translation>&apos;Mine&apos; is the current branch %1; &apos;theirs&apos; is the side being merged in.</translation>
    </message>
    <message>
        <source>&apos;내 것&apos;은 지금 브랜치 %1, &apos;상대 것&apos;은 적용하려는 커밋의 변경입니다.</source>
        <translation>&apos;Mine&apos; is the current branch %1; &apos;theirs&apos; is the change of the commit being applied.</translation>
    </message>
    <message>
        <source>&apos;내 것&apos;은 지금 브랜치 %1, &apos;상대 것&apos;은 적용하려는 패치입니다.</source>
        <translation>&apos;Mine&apos; is the current branch %1; &apos;theirs&apos; is the patch being applied.</translation>
    </message>
    <message numerus="yes">
        <source>충돌한 파일 %n개: 파일마다 한쪽을 고르거나 편집기에서 고친 뒤 해결됨으로 표시하세요. 모두 해결하면 계속할 수 있습니다.</source>
        <translation>
            <numerusform>Conflicted files: %n. For each, take one side, or fix it in the editor and mark it resolved. When all are resolved you can continue.</numerusform>
            <numerusform>Conflicted files: %n. For each, take one side, or fix it in the editor and mark it resolved. When all are resolved you can continue.</numerusform>
        </translation>
    </message>
    <message>
        <source>충돌이 모두 해결되었습니다. 계속을 누르면 git이 준비한 메시지로 이어 갑니다.</source>
        <translation>Every conflict is resolved. Continue goes on with the message git prepared.</translation>
    </message>
    <message>
        <source>bisect 끝내기</source>
        <translation>End Bisect</translation>
    </message>
    <message>
        <source>중단</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>병합을 중단할까요? %1이(가) 병합 전으로 돌아가고, 충돌을 푼 내용과 이 병합에서 바뀐 파일이 모두 사라집니다.</source>
        <translation>Abort the merge? %1 goes back to where it was before the merge; resolved conflicts and every file the merge changed are lost.</translation>
    </message>
    <message>
        <source>리베이스를 중단할까요? %1이(가) 리베이스 전의 커밋으로 돌아가고, 지금까지 다시 적용한 커밋과 충돌을 푼 내용이 사라집니다.</source>
        <translation>Abort the rebase? %1 goes back to its commit before the rebase; the commits replayed so far and resolved conflicts are lost.</translation>
    </message>
    <message>
        <source>체리픽을 중단할까요? %1이(가) 체리픽 전으로 돌아가고, 이미 적용한 커밋과 충돌을 푼 내용이 사라집니다.</source>
        <translation>Abort the cherry-pick? %1 goes back to where it was; commits already applied and resolved conflicts are lost.</translation>
    </message>
    <message>
        <source>되돌리기를 중단할까요? %1이(가) 되돌리기 전으로 돌아가고, 충돌을 푼 내용이 사라집니다.</source>
        <translation>Abort the revert? %1 goes back to where it was; resolved conflicts are lost.</translation>
    </message>
    <message>
        <source>패치 적용을 중단할까요? %1이(가) 적용 전으로 돌아가고, 이미 적용한 패치가 사라집니다.</source>
        <translation>Abort applying patches? %1 goes back to where it was; patches already applied are lost.</translation>
    </message>
    <message>
        <source>이분 탐색을 끝낼까요? 시작하기 전의 브랜치로 돌아갑니다. 표시한 good/bad 기록은 사라집니다.</source>
        <translation>End the bisect? You return to the branch you started from; the good/bad marks are lost.</translation>
    </message>
    <message>
        <source>리베이스로 당길까요? %1에만 있는 커밋 %2개를 원격의 새 커밋 %3개 위에 차례로 다시 적용합니다. 커밋의 해시가 바뀝니다. 충돌이 나면 멈추고 여기서 해결하거나 중단할 수 있습니다.</source>
        <translation>Pull with rebase? The %2 commits only on %1 are replayed one by one on top of the remote&apos;s %3 new commits; their hashes change. On a conflict it stops, and you can resolve it here or abort.</translation>
    </message>
    <message>
        <source>병합으로 당길까요? 원격의 새 커밋 %3개를 %1에 병합 커밋 하나로 합칩니다. %1에만 있는 커밋 %2개는 그대로입니다. 충돌이 나면 멈추고 여기서 해결하거나 중단할 수 있습니다.</source>
        <translation>Pull with merge? The remote&apos;s %3 new commits are joined into %1 with one merge commit; the %2 commits only on %1 stay as they are. On a conflict it stops, and you can resolve it here or abort.</translation>
    </message>
    <message>
        <source>이분 탐색 중입니다. 꺼낸 커밋을 확인해 좋음이나 나쁨으로 표시하세요. 끝내면 시작하기 전의 브랜치로 돌아갑니다.</source>
        <translation>Bisecting. Test the commit checked out and mark it Good or Bad. Ending goes back to the branch you started on.</translation>
    </message>
</context>
<context>
    <name>RegistryFile</name>
    <message>
        <source>경로가 비어 있거나 절대 경로가 아닌 항목을 목록에서 뺐습니다: &quot;%1&quot;</source>
        <translation>Removed an entry whose path is empty or not absolute: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>경로가 너무 긴 항목을 목록에서 뺐습니다</source>
        <translation>Removed an entry whose path is too long</translation>
    </message>
    <message>
        <source>경로를 정리했습니다: %1</source>
        <translation>Tidied a path: %1</translation>
    </message>
    <message>
        <source>같은 폴더가 두 번 등록되어 하나를 뺐습니다: %1</source>
        <translation>The same folder was registered twice; removed one: %1</translation>
    </message>
    <message>
        <source>다른 항목과 식별자가 같아 새 식별자를 붙였습니다: %1</source>
        <translation>Gave a new identifier to an entry that shared one with another: %1</translation>
    </message>
    <message>
        <source>그룹 이름이 비었거나 너무 길어 그룹을 해제했습니다: %1</source>
        <translation>Removed a group name that was empty or too long: %1</translation>
    </message>
    <message>
        <source>파일이 너무 큽니다 (%1 바이트)</source>
        <translation>The file is too large (%1 bytes)</translation>
    </message>
    <message>
        <source>폴더를 만들 수 없습니다: %1</source>
        <translation>Cannot create the folder: %1</translation>
    </message>
</context>
<context>
    <name>RepoCardView</name>
    <message>
        <source>오늘 %1</source>
        <translation>Today %1</translation>
    </message>
    <message>
        <source>어제 %1</source>
        <translation>Yesterday %1</translation>
    </message>
</context>
<context>
    <name>RepoConfigGuard</name>
    <message>
        <source>저장소 설정이 일반 파일이 아닌 %1을(를) 읽게 되어 있어 이 저장소를 읽지 않았습니다</source>
        <translation>This repository was not read: its config would read %1, which is not a regular file</translation>
    </message>
    <message>
        <source>저장소 설정이 가리키는 파일을 읽을 수 없습니다: %1 (%2)</source>
        <translation>Cannot read a file the repository&apos;s config names: %1 (%2)</translation>
    </message>
    <message>
        <source>저장소 설정에 UTF-8이 아닌 이름이 있어 이 저장소를 읽지 않았습니다</source>
        <translation>This repository was not read: its config holds a name that is not UTF-8</translation>
    </message>
    <message>
        <source>git이 이 저장소의 설정을 읽지 못해 아무것도 실행하지 않았습니다: %1</source>
        <translation>git could not read this repository&apos;s config, so nothing was run: %1</translation>
    </message>
    <message>
        <source>이 저장소는 부분 클론이고 자체 설정이 원격의 업로드 프로그램을 지정하고 있어 백그라운드에서 가져오지 않았습니다. 저장소 창에서 직접 Fetch 하세요.</source>
        <translation>Not fetched in the background: this repository is a partial clone and its own config names the remote&apos;s upload program. Fetch it from its window.</translation>
    </message>
    <message>
        <source>git이 실패했습니다 (코드 %1)</source>
        <translation>git failed (code %1)</translation>
    </message>
</context>
<context>
    <name>RepoState</name>
    <message>
        <source>확인 중</source>
        <translation>Checking</translation>
    </message>
    <message>
        <source>최신</source>
        <translation>Up to date</translation>
    </message>
    <message>
        <source>변경 있음</source>
        <translation>Changes</translation>
    </message>
    <message>
        <source>푸시 대기</source>
        <translation>Ready to push</translation>
    </message>
    <message>
        <source>당김 필요</source>
        <translation>Needs pull</translation>
    </message>
    <message>
        <source>갈라짐</source>
        <translation>Diverged</translation>
    </message>
    <message>
        <source>업스트림 없음</source>
        <translation>No upstream</translation>
    </message>
    <message>
        <source>오류</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>병합 중</source>
        <translation>Merging</translation>
    </message>
    <message>
        <source>리베이스 중</source>
        <translation>Rebasing</translation>
    </message>
    <message>
        <source>체리픽 중</source>
        <translation>Cherry-picking</translation>
    </message>
    <message>
        <source>되돌리기 중</source>
        <translation>Reverting</translation>
    </message>
    <message>
        <source>이분 탐색 중</source>
        <translation>Bisecting</translation>
    </message>
    <message>
        <source>패치 적용 중</source>
        <translation>Applying patches</translation>
    </message>
    <message>
        <source>분리된 HEAD</source>
        <translation>Detached HEAD</translation>
    </message>
    <message>
        <source>원격에 없음 ↑%1</source>
        <translation>Not on the remote ↑%1</translation>
    </message>
    <message>
        <source>분리된 HEAD ↑%1</source>
        <translation>Detached HEAD ↑%1</translation>
    </message>
    <message>
        <source>다른 브랜치 ↑%1</source>
        <translation>Other branches ↑%1</translation>
    </message>
    <message>
        <source>작업 트리 변경</source>
        <translation>Worktree changes</translation>
    </message>
    <message>
        <source>스태시 %1</source>
        <translation>Stashes %1</translation>
    </message>
    <message>
        <source>%1 (커밋 없음)</source>
        <translation>%1 (no commits)</translation>
    </message>
</context>
<context>
    <name>RepoStore</name>
    <message numerus="yes">
        <source>원격에 새 커밋 %n개 — 당김이 필요합니다</source>
        <translation>
            <numerusform>%n new commit on the remote — pull needed</numerusform>
            <numerusform>%n new commits on the remote — pull needed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>✅ %1 — 커밋 %n개 푸시됨</source>
        <translation>
            <numerusform>✅ %1 — %n commit pushed</numerusform>
            <numerusform>✅ %1 — %n commits pushed</numerusform>
        </translation>
    </message>
    <message>
        <source>❌ %1 — %2</source>
        <translation>❌ %1 — %2</translation>
    </message>
    <message>
        <source>⏹ %1 — 취소됨</source>
        <translation>⏹ %1 — cancelled</translation>
    </message>
    <message>
        <source>남은 작업: %1</source>
        <translation>Work left: %1</translation>
    </message>
    <message>
        <source>모두 당기기</source>
        <translation>Pull all</translation>
    </message>
    <message numerus="yes">
        <source>%1 커밋 %n개 당김</source>
        <translation>
            <numerusform>%1: pulled %n commit</numerusform>
            <numerusform>%1: pulled %n commits</numerusform>
        </translation>
    </message>
    <message>
        <source>✅ %1 — %2</source>
        <translation>✅ %1 — %2</translation>
    </message>
    <message>
        <source>· %1 — 이미 최신</source>
        <translation>· %1 — already up to date</translation>
    </message>
    <message>
        <source>⏸ %1 — 그대로 둠: %2</source>
        <translation>⏸ %1 — left as it was: %2</translation>
    </message>
    <message numerus="yes">
        <source>저장소 %n개를 앞으로 당겼습니다</source>
        <translation>
            <numerusform>Moved %n repository forward</numerusform>
            <numerusform>Moved %n repositories forward</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n개는 직접 확인해야 합니다</source>
        <translation>
            <numerusform>%n needs you to look</numerusform>
            <numerusform>%n need you to look</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SortMode</name>
    <message>
        <source>수동 (드래그로 정렬)</source>
        <translation>Manual (drag to sort)</translation>
    </message>
    <message>
        <source>이름순</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>최근 커밋순</source>
        <translation>Recent commit</translation>
    </message>
    <message>
        <source>푸시 대기 우선</source>
        <translation>Waiting to push first</translation>
    </message>
</context>
<context>
    <name>StatusCommand</name>
    <message>
        <source>알 수 없는 옵션: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>저장소 목록 파일을 읽을 수 없습니다: %1</source>
        <translation>The repository list file cannot be read: %1</translation>
    </message>
    <message>
        <source>저장된 상태: %1</source>
        <translation>Saved state: %1</translation>
    </message>
    <message>
        <source>저장된 상태가 없습니다 (창을 한 번 열면 저장됩니다)</source>
        <translation>No saved state (the window saves one once it has run)</translation>
    </message>
    <message>
        <source>사용법: velmara status [--json] [--fetch] [--attention] [--cached] [경로...]
  --json       JSON 배열로 출력합니다
  --fetch      읽기 전에 &quot;git fetch --prune&quot;을 실행합니다. 실패한 저장소가 있으면 3으로 끝납니다
  --attention  남은 작업이 있는 저장소만 보여 주고, 하나라도 있으면 1로 끝납니다
  --cached     git을 실행하지 않고 창이 마지막으로 저장한 상태를 그 시각과 함께 보여 줍니다
경로가 없으면 등록된 저장소를 모두 읽습니다.
</source>
        <translation>Usage: velmara status [--json] [--fetch] [--attention] [--cached] [PATH...]
  --json       print a JSON array
  --fetch      run &quot;git fetch --prune&quot; before reading; exit with 3 when a fetch failed
  --attention  show only repositories with work left, and exit with 1 when there is any
  --cached     show the state the window saved last, with its time, without running git
Without paths, every registered repository is read.
</translation>
    </message>
    <message>
        <source>%1: Fetch 실패: %2</source>
        <translation>%1: fetch failed: %2</translation>
    </message>
</context>
<context>
    <name>Support</name>
    <message>
        <source>Velmara 문의 (v%1)</source>
        <translation>Velmara inquiry (v%1)</translation>
    </message>
</context>
<context>
    <name>TerminalCommands</name>
    <message>
        <source>알 수 없는 옵션: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>추가됨: %1</source>
        <translation>Added: %1</translation>
    </message>
    <message numerus="yes">
        <source>저장소 %n개를 추가했습니다</source>
        <translation>
            <numerusform>Added %n repository</numerusform>
            <numerusform>Added %n repositories</numerusform>
        </translation>
    </message>
    <message>
        <source>등록 해제됨: %1</source>
        <translation>Removed: %1</translation>
    </message>
    <message>
        <source>등록되지 않은 경로입니다: %1</source>
        <translation>Not a registered path: %1</translation>
    </message>
    <message>
        <source>푸시할 저장소가 없습니다</source>
        <translation>Nothing is waiting to be pushed</translation>
    </message>
    <message>
        <source>푸시할 저장소:</source>
        <translation>Waiting to be pushed:</translation>
    </message>
    <message>
        <source>모두 푸시할까요? [y/N] </source>
        <translation>Push them all? [y/N] </translation>
    </message>
    <message>
        <source>취소했습니다</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>중단하는 중… 지금 푸시를 멈추고 나머지는 건너뜁니다</source>
        <translation>Stopping… the current push is stopped and the rest are skipped</translation>
    </message>
    <message>
        <source>건너뜀: %1 — %2</source>
        <translation>Skipped: %1 — %2</translation>
    </message>
    <message>
        <source>폴더가 없습니다: %1</source>
        <translation>No such folder: %1</translation>
    </message>
    <message>
        <source>저장소를 찾지 못했습니다: %1</source>
        <translation>No repository found in %1</translation>
    </message>
    <message>
        <source>추가한 저장소가 없습니다</source>
        <translation>No repository was added</translation>
    </message>
    <message>
        <source>저장소 목록 파일을 읽을 수 없어 옮겨 두었습니다: %1</source>
        <translation>The repository list could not be read and was moved aside: %1</translation>
    </message>
    <message>
        <source>❌ %1: Fetch 실패: %2</source>
        <translation>❌ %1: fetch failed: %2</translation>
    </message>
    <message>
        <source>당길 저장소가 없습니다</source>
        <translation>No repositories to pull</translation>
    </message>
    <message>
        <source>중단하는 중… 새 저장소는 시작하지 않고 돌고 있는 git은 멈춥니다</source>
        <translation>Stopping… no new repository starts, and running git commands are stopped</translation>
    </message>
    <message>
        <source>터미널에서는 묻지 않습니다: 창에서 모두 당기기를 누르면 묻습니다</source>
        <translation>Nothing is asked in a terminal: press Pull all in the window to be asked</translation>
    </message>
</context>
<context>
    <name>UpdaterService</name>
    <message>
        <source>업데이트 정보가 올바른 XML이 아닙니다 (%1행: %2)</source>
        <translation>The update information is not valid XML (line %1: %2)</translation>
    </message>
    <message>
        <source>업데이트 정보가 RSS 피드가 아닙니다</source>
        <translation>The update information is not an RSS feed</translation>
    </message>
    <message>
        <source>업데이트 정보에 버전이 있는 항목이 없습니다</source>
        <translation>The update information has no item with a version</translation>
    </message>
</context>
<context>
    <name>WorkBadges</name>
    <message>
        <source>원격에 없음 ↑%1</source>
        <translation>Not on a remote ↑%1</translation>
    </message>
    <message>
        <source>다른 브랜치 ↑%1</source>
        <translation>Other branches ↑%1</translation>
    </message>
    <message>
        <source>분리된 HEAD ↑%1</source>
        <translation>Detached HEAD ↑%1</translation>
    </message>
    <message>
        <source>스태시 %1</source>
        <translation>Stashes %1</translation>
    </message>
    <message>
        <source>작업 트리 %1</source>
        <translation>Worktrees %1</translation>
    </message>
    <message>
        <source>업스트림 삭제됨</source>
        <translation>Upstream deleted</translation>
    </message>
    <message>
        <source>원격 없음</source>
        <translation>No remote</translation>
    </message>
    <message>
        <source>%1: 끝내지 않은 작업입니다. 저장소 창에서 이어 가거나 중단하세요</source>
        <translation>%1: left unfinished. Continue or abort it in the repository window</translation>
    </message>
    <message numerus="yes">
        <source>원격에 없는 커밋 %n개: 저장소 창에서 푸시해 업스트림을 만드세요</source>
        <translation>
            <numerusform>%n commit not on the remote: push it from the repository window to create the upstream</numerusform>
            <numerusform>%n commits not on the remote: push them from the repository window to create the upstream</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>다른 브랜치에 푸시 안 한 커밋 %n개: 저장소 창의 남은 작업에서 브랜치마다 푸시</source>
        <translation>
            <numerusform>%n unpushed commit on other branches: push each branch from the work left in the repository window</numerusform>
            <numerusform>%n unpushed commits on other branches: push each branch from the work left in the repository window</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>분리된 HEAD에만 있는 커밋 %n개: 브랜치를 만들어 남기지 않으면 전환할 때 잃기 쉽습니다</source>
        <translation>
            <numerusform>%n commit only the detached HEAD holds: keep it on a branch, or a switch leaves it behind</numerusform>
            <numerusform>%n commits only the detached HEAD holds: keep them on a branch, or a switch leaves them behind</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>스태시 %n개: 저장소 창의 스태시에서 적용하거나 삭제</source>
        <translation>
            <numerusform>%n stash: apply or drop it from the stashes in the repository window</numerusform>
            <numerusform>%n stashes: apply or drop them from the stashes in the repository window</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>연결된 작업 트리 %n개 중 남은 작업이 있는 트리가 있습니다: 저장소 창에서 열어 확인</source>
        <translation>
            <numerusform>%n linked worktree, with work left: open it from the repository window</numerusform>
            <numerusform>%n linked worktrees, some with work left: open them from the repository window</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>연결된 작업 트리 %n개: 남은 작업 없음</source>
        <translation>
            <numerusform>%n linked worktree: nothing left</numerusform>
            <numerusform>%n linked worktrees: nothing left</numerusform>
        </translation>
    </message>
    <message>
        <source>업스트림 브랜치가 원격에서 삭제됨: 다시 게시하거나 다른 업스트림을 정하세요</source>
        <translation>The upstream branch was deleted on the remote: publish it again or choose another upstream</translation>
    </message>
    <message>
        <source>원격 없음: 이 컴퓨터에만 있습니다. 원격을 추가해 두면 잃지 않습니다</source>
        <translation>No remote: this exists only on this computer. Add a remote so nothing is lost</translation>
    </message>
    <message>
        <source>상태를 읽는 중입니다</source>
        <translation>Reading the state</translation>
    </message>
    <message>
        <source>읽지 못했습니다: %1</source>
        <translation>Could not be read: %1</translation>
    </message>
    <message numerus="yes">
        <source>푸시 대기 커밋 %n개: 저장소 창이나 전체 푸시로 푸시하세요</source>
        <translation>
            <numerusform>%n commit to push: push it from the repository window or with Push All</numerusform>
            <numerusform>%n commits to push: push them from the repository window or with Push All</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>당겨올 커밋 %n개: 저장소 창에서 Pull 하세요</source>
        <translation>
            <numerusform>%n commit to pull: pull from the repository window</numerusform>
            <numerusform>%n commits to pull: pull from the repository window</numerusform>
        </translation>
    </message>
    <message>
        <source>원격과 갈라졌습니다: 먼저 당겨서 합친 뒤 푸시하세요</source>
        <translation>Diverged from the remote: pull and combine first, then push</translation>
    </message>
    <message numerus="yes">
        <source>커밋 안 된 변경 파일 %n개: 저장소 창에서 커밋하세요</source>
        <translation>
            <numerusform>%n uncommitted file: commit it from the repository window</numerusform>
            <numerusform>%n uncommitted files: commit them from the repository window</numerusform>
        </translation>
    </message>
    <message>
        <source>분리된 HEAD: 브랜치가 아닌 커밋에 있습니다. 브랜치로 전환하세요</source>
        <translation>Detached HEAD: on a commit, not a branch. Switch to a branch</translation>
    </message>
    <message>
        <source>최신: 남은 작업이 없습니다</source>
        <translation>Up to date: nothing left to do</translation>
    </message>
    <message>
        <source>마지막 성공: %1</source>
        <translation>last success: %1</translation>
    </message>
    <message>
        <source>성공한 적 없음</source>
        <translation>never succeeded</translation>
    </message>
    <message>
        <source>로그인 필요</source>
        <translation>Login needed</translation>
    </message>
    <message>
        <source>자동 Fetch에 로그인이 필요합니다: %1. 지금 Fetch를 누르면 묻습니다. 보이는 상태는 마지막 Fetch 기준입니다 (%2)</source>
        <translation>Auto-fetch needs a login: %1. Fetch Now asks for it. What is shown is as of the last fetch (%2)</translation>
    </message>
    <message>
        <source>Fetch 실패: %1</source>
        <translation>Fetch failed: %1</translation>
    </message>
    <message>
        <source>원격 없음: 저장소 창의 &apos;원격 추가…&apos;로 원격을 정하고 이 브랜치를 게시하세요</source>
        <translation>No remote: name one with Add Remote… in the repository window, and publish this branch</translation>
    </message>
    <message>
        <source>업스트림 없음: 저장소 창의 &apos;게시&apos;로 원격에 이 브랜치를 만드세요</source>
        <translation>No upstream: Publish in the repository window creates this branch on the remote</translation>
    </message>
    <message>
        <source>직접 실행한 Fetch에 로그인이 필요합니다: %1. 지금 Fetch를 다시 누르면 묻습니다. 보이는 상태는 마지막 Fetch 기준입니다 (%2)</source>
        <translation>Your Fetch needs a login: %1. Press Fetch Now again to be asked. What is shown is as of the last fetch (%2)</translation>
    </message>
    <message>
        <source>직접 실행한 Fetch가 실패했습니다: %1. 보이는 상태는 마지막 Fetch 기준입니다 (%2)</source>
        <translation>Your Fetch failed: %1. What is shown is as of the last fetch (%2)</translation>
    </message>
    <message>
        <source>자동 Fetch가 실패했습니다: %1. 보이는 상태는 마지막 Fetch 기준입니다 (%2)</source>
        <translation>Auto-fetch failed: %1. What is shown is as of the last fetch (%2)</translation>
    </message>
</context>
<context>
    <name>velmara::ActionEditor</name>
    <message>
        <source>내 동작</source>
        <translation>My actions</translation>
    </message>
    <message>
        <source>이름</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>프로그램</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>예: code 또는 /usr/bin/code</source>
        <translation>For example: code or /usr/bin/code</translation>
    </message>
    <message>
        <source>인수 (한 줄에 하나)</source>
        <translation>Arguments (one per line)</translation>
    </message>
    <message>
        <source>단축키</source>
        <translation>Shortcut</translation>
    </message>
    <message>
        <source>인수에 {path}, {name}, {branch}, {remoteURL}을 쓰면 저장소의 값으로 바뀝니다. 각 줄은 그대로 인수 하나가 되고, 셸을 거치지 않습니다.</source>
        <translation>{path}, {name}, {branch} and {remoteURL} in an argument become the repository&apos;s values. Each line is one argument as it stands; no shell reads it.</translation>
    </message>
    <message>
        <source>저장</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>실행할 명령: %1</source>
        <translation>Command run: %1</translation>
    </message>
    <message>
        <source>이름을 정해 주세요</source>
        <translation>Give it a name</translation>
    </message>
    <message>
        <source>실행할 프로그램을 정해 주세요</source>
        <translation>Choose the program to run</translation>
    </message>
    <message>
        <source>프로그램과 인수로 나누기</source>
        <translation>Split into Program and Arguments</translation>
    </message>
    <message>
        <source>프로그램 칸에 인수까지 들어 있습니다: 그런 이름의 프로그램은 없습니다. 나누어 저장하세요</source>
        <translation>The program field holds arguments too: no program has that name. Split it, then save</translation>
    </message>
    <message>
        <source>&apos;%1&apos;을(를) PATH에서 찾을 수 없습니다. 설치되어 있는지, 이름이 맞는지 확인하세요</source>
        <translation>&apos;%1&apos; is not found on PATH. Check that it is installed and the name is right</translation>
    </message>
</context>
<context>
    <name>velmara::AskPassDialog</name>
    <message>
        <source>처음 연결하는 서버입니다</source>
        <translation>A server connected to for the first time</translation>
    </message>
    <message>
        <source>사용자 이름</source>
        <translation>User name</translation>
    </message>
    <message>
        <source>원격 저장소의 안내</source>
        <translation>A note from the remote</translation>
    </message>
    <message>
        <source>SSH 키의 암호 문구</source>
        <translation>SSH key passphrase</translation>
    </message>
    <message>
        <source>비밀번호 또는 토큰</source>
        <translation>Password or token</translation>
    </message>
    <message>
        <source>%1: 원격 저장소가 묻습니다</source>
        <translation>%1: the remote asks</translation>
    </message>
    <message>
        <source>저장소: %1</source>
        <translation>Repository: %1</translation>
    </message>
    <message>
        <source>한 시간 동안 기억하기 (git config --global credential.helper &apos;cache --timeout=3600&apos;)</source>
        <translation>Remember for an hour (git config --global credential.helper &apos;cache --timeout=3600&apos;)</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>이 서버를 믿고 연결</source>
        <translation>Trust This Server and Connect</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>서버가 저장된 비밀번호를 거절했습니다. 새 비밀번호를 서버가 받아들이면 저장된 것을 그것으로 바꿉니다. 취소하면 저장된 비밀번호는 그대로 둡니다.</source>
        <translation>The server refused the stored password. Once the server accepts a new one, it replaces the stored one. Cancel leaves the stored password as it is.</translation>
    </message>
    <message>
        <source>이 서버를 믿고 연결할까요? 이 지문이 서버 관리자가 알려 준 것과 같을 때만 연결하세요. 연결하면 ssh가 이 키를 ~/.ssh/known_hosts에 기억하고, 다음부터는 묻지 않습니다.</source>
        <translation>Trust this server and connect? Connect only if this fingerprint matches the one the server’s administrator gave you. Once connected, ssh remembers the key in ~/.ssh/known_hosts and does not ask again.</translation>
    </message>
    <message>
        <source>git에 비밀번호를 기억할 도우미가 설정되어 있지 않아 다음에도 묻습니다. 기억하게 하려면 %1(메모리에 한 시간), %2(~/.git-credentials에 평문으로 저장: 권하지 않음), 또는 설치되어 있다면 %3(데스크톱 키링)을 %4로 정하세요. Velmara는 비밀번호를 따로 저장하지 않습니다.</source>
        <translation>git has no helper set up to remember passwords, so you will be asked again next time. To have it remember, set %1 (in memory for an hour), %2 (plain text in ~/.git-credentials: not recommended), or, if installed, %3 (the desktop keyring) with %4. Velmara does not store passwords itself.</translation>
    </message>
</context>
<context>
    <name>velmara::BranchListModel</name>
    <message>
        <source>현재 브랜치</source>
        <translation>Current branch</translation>
    </message>
    <message>
        <source>최근 사용</source>
        <translation>Used lately</translation>
    </message>
    <message>
        <source>로컬 브랜치</source>
        <translation>Local branches</translation>
    </message>
    <message>
        <source>원격에만 있는 브랜치</source>
        <translation>Only on a remote</translation>
    </message>
    <message>
        <source>업스트림 삭제됨</source>
        <translation>upstream deleted</translation>
    </message>
    <message>
        <source>원격에만 있음</source>
        <translation>only on a remote</translation>
    </message>
    <message>
        <source>분리된 HEAD (%1)</source>
        <translation>Detached HEAD (%1)</translation>
    </message>
    <message>
        <source>브랜치 없음: &apos;%1&apos; 리베이스 중</source>
        <translation>No branch: rebasing &apos;%1&apos;</translation>
    </message>
    <message>
        <source>브랜치 없음: 이분 탐색 중 (시작: %1)</source>
        <translation>No branch: bisecting (started at %1)</translation>
    </message>
    <message>
        <source>분리된 HEAD</source>
        <translation>Detached HEAD</translation>
    </message>
    <message>
        <source>분리된 HEAD (%1, %2에서 옮겨 옴)</source>
        <translation>Detached HEAD (%1, moved on from %2)</translation>
    </message>
</context>
<context>
    <name>velmara::BranchMenu</name>
    <message>
        <source>브랜치 전환 / 생성</source>
        <translation>Switch / create branch</translation>
    </message>
    <message>
        <source>브랜치: %1</source>
        <translation>Branch: %1</translation>
    </message>
    <message>
        <source>새 브랜치</source>
        <translation>New branch</translation>
    </message>
    <message>
        <source>브랜치 이름 (예: feature/login)</source>
        <translation>Branch name (e.g. feature/login)</translation>
    </message>
    <message>
        <source>브랜치 이름</source>
        <translation>Branch name</translation>
    </message>
    <message>
        <source>생성 후 전환</source>
        <translation>Create and switch</translation>
    </message>
    <message>
        <source>지금 체크아웃된 커밋에서 새 브랜치를 만들고 그 브랜치로 전환합니다</source>
        <translation>Creates a new branch at the commit checked out now and switches to it</translation>
    </message>
</context>
<context>
    <name>velmara::BranchPopup</name>
    <message>
        <source>브랜치 전환</source>
        <translation>Switch branch</translation>
    </message>
    <message>
        <source>브랜치 찾기</source>
        <translation>Find a branch</translation>
    </message>
    <message>
        <source>찾는 이름 지우기</source>
        <translation>Clear the name</translation>
    </message>
    <message>
        <source>브랜치</source>
        <translation>Branches</translation>
    </message>
    <message>
        <source>새 브랜치 만들기…</source>
        <translation>New Branch…</translation>
    </message>
</context>
<context>
    <name>velmara::BulkPushConfirm</name>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>모두 푸시</source>
        <translation>Push All</translation>
    </message>
    <message>
        <source>%1 (↑%2 ↓%3) — 갈라짐: 원격에 새 커밋이 있어 푸시가 거부됩니다. 먼저 당기세요</source>
        <translation>%1 (↑%2 ↓%3) — diverged: the remote has new commits and will refuse the push. Pull first</translation>
    </message>
</context>
<context>
    <name>velmara::CommitComposer</name>
    <message>
        <source>커밋 메시지</source>
        <translation>Commit message</translation>
    </message>
    <message>
        <source>커밋 후 바로 푸시</source>
        <translation>Push right after committing</translation>
    </message>
    <message>
        <source>커밋이 성공하면 이어서 푸시합니다 (업스트림이 없으면 origin 에 생성)</source>
        <translation>Pushes once the commit succeeds (creating the upstream on origin when there is none)</translation>
    </message>
    <message numerus="yes">
        <source>%n개 파일 스테이징됨</source>
        <translation>
            <numerusform>%n file staged</numerusform>
            <numerusform>%n files staged</numerusform>
        </translation>
    </message>
    <message>
        <source>커밋 + 푸시</source>
        <translation>Commit + Push</translation>
    </message>
    <message>
        <source>커밋</source>
        <translation>Commit</translation>
    </message>
</context>
<context>
    <name>velmara::CommitGraphView</name>
    <message>
        <source>커밋이 없습니다</source>
        <translation>No commits</translation>
    </message>
    <message>
        <source>커밋 그래프</source>
        <translation>Commit graph</translation>
    </message>
</context>
<context>
    <name>velmara::CommitPane</name>
    <message>
        <source>전체 diff 보기</source>
        <translation>Whole Diff</translation>
    </message>
    <message>
        <source>변경 파일</source>
        <translation>Changed files</translation>
    </message>
    <message>
        <source>파일 목록 불러오는 중…</source>
        <translation>Loading the file list…</translation>
    </message>
    <message>
        <source>위에서 파일을 선택하면 diff가 표시됩니다</source>
        <translation>Choose a file above to see its diff</translation>
    </message>
    <message>
        <source>파일별 보기</source>
        <translation>By File</translation>
    </message>
    <message>
        <source>변경 파일 (%1)</source>
        <translation>Changed files (%1)</translation>
    </message>
</context>
<context>
    <name>velmara::ConflictPanel</name>
    <message>
        <source>편집기에서 열기</source>
        <translation>Open in Editor</translation>
    </message>
    <message>
        <source>해결됨으로 표시</source>
        <translation>Mark Resolved</translation>
    </message>
    <message>
        <source>고친 내용을 스테이징해 이 파일의 충돌을 끝냅니다</source>
        <translation>Stages what you fixed, ending this file&apos;s conflict</translation>
    </message>
    <message>
        <source>건너뛰기</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>지금 적용하려던 커밋(패치)을 빼고 다음으로 넘어갑니다</source>
        <translation>Leaves out the commit (patch) being applied and goes on to the next</translation>
    </message>
    <message>
        <source>계속</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>충돌</source>
        <translation>ConflictsConflict</translation>
    </message>
    <message numerus="yes">
        <source>스태시를 적용하다 충돌한 파일 %n개: 파일마다 한쪽을 고르거나 편집기에서 고친 뒤 해결됨으로 표시하세요.</source>
        <translation>
            <numerusform>Files that conflicted applying the stash: %n. For each, take one side, or fix it in the editor and mark it resolved.</numerusform>
            <numerusform>Files that conflicted applying the stash: %n. For each, take one side, or fix it in the editor and mark it resolved.</numerusform>
        </translation>
    </message>
    <message>
        <source>&apos;내 것&apos;은 지금 브랜치 %1의 내용, &apos;상대 것&apos;은 적용한 스태시의 변경입니다.</source>
        <translation>&apos;Mine&apos; is what the branch %1 holds now; &apos;theirs&apos; is the applied stash&apos;s change.</translation>
    </message>
    <message numerus="yes">
        <source>외 %n개: 아래 변경사항에서 골라 diff를 보고, 하나씩 해결하면 여기 올라옵니다</source>
        <translation>
            <numerusform>%n more: pick them in the changes below to see their diff; they move up here as others are resolved</numerusform>
            <numerusform>%n more: pick them in the changes below to see their diff; they move up here as others are resolved</numerusform>
        </translation>
    </message>
    <message>
        <source>좋음</source>
        <translation>Good</translation>
    </message>
    <message>
        <source>지금 꺼낸 커밋에는 문제가 없습니다</source>
        <translation>The commit checked out now does not have the problem</translation>
    </message>
    <message>
        <source>나쁨</source>
        <translation>Bad</translation>
    </message>
    <message>
        <source>지금 꺼낸 커밋에 문제가 있습니다</source>
        <translation>The commit checked out now has the problem</translation>
    </message>
    <message>
        <source>지금 꺼낸 커밋은 확인할 수 없어 건너뜁니다</source>
        <translation>The commit checked out now cannot be tested: skip it</translation>
    </message>
</context>
<context>
    <name>velmara::DashboardView</name>
    <message>
        <source>전체 푸시 결과</source>
        <translation>Push results</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>내 저장소</source>
        <translation>My repositories</translation>
    </message>
    <message>
        <source>저장소 검색</source>
        <translation>Search repositories</translation>
    </message>
    <message>
        <source>정렬</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>현재 그룹에서 푸시 대기 커밋이 있는 저장소를 순차 푸시</source>
        <translation>Push, one after another, every repository of this group with commits waiting</translation>
    </message>
    <message>
        <source>현재 그룹의 저장소에서 fetch 후 상태 갱신</source>
        <translation>Fetch the repositories of this group, then update their status</translation>
    </message>
    <message>
        <source>로컬 상태만 다시 읽기 (Ctrl+R)</source>
        <translation>Re-read the local state only (Ctrl+R)</translation>
    </message>
    <message>
        <source>자동 Fetch 주기</source>
        <translation>Auto fetch interval</translation>
    </message>
    <message>
        <source>끄기</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>5분마다</source>
        <translation>Every 5 minutes</translation>
    </message>
    <message>
        <source>15분마다</source>
        <translation>Every 15 minutes</translation>
    </message>
    <message>
        <source>30분마다</source>
        <translation>Every 30 minutes</translation>
    </message>
    <message>
        <source>1시간마다</source>
        <translation>Every hour</translation>
    </message>
    <message>
        <source>마지막 자동 fetch: </source>
        <translation>Last auto fetch: </translation>
    </message>
    <message>
        <source>등록된 저장소가 없습니다</source>
        <translation>No repositories yet</translation>
    </message>
    <message>
        <source>폴더를 추가하면 저장소마다 카드가 생기고,
푸시할 내용이 있는 프로젝트를 한눈에 볼 수 있어요.</source>
        <translation>Add folders and each repository gets a card,
so you can see at a glance which projects have work to push.</translation>
    </message>
    <message>
        <source>폴더 추가…</source>
        <translation>Add Folders…</translation>
    </message>
    <message>
        <source>상위 폴더 스캔…</source>
        <translation>Scan a Parent Folder…</translation>
    </message>
    <message numerus="yes">
        <source>%n개</source>
        <translation>
            <numerusform>%n</numerusform>
            <numerusform>%n</numerusform>
        </translation>
    </message>
    <message>
        <source>검색 결과가 없습니다</source>
        <translation>No matches</translation>
    </message>
    <message>
        <source>이 그룹에 저장소가 없습니다</source>
        <translation>This group has no repositories</translation>
    </message>
    <message>
        <source>&apos;에 폴더 추가…</source>
        <translation>&apos;: Add Folders…</translation>
    </message>
    <message>
        <source>전체</source>
        <translation>All</translation>
    </message>
    <message>
        <source>미분류</source>
        <translation>Ungrouped</translation>
    </message>
    <message>
        <source>&apos;에 상위 폴더 스캔해서 추가…</source>
        <translation>&apos;: Scan a Parent Folder…</translation>
    </message>
    <message>
        <source>폴더 선택해서 추가…</source>
        <translation>Choose Folders to Add…</translation>
    </message>
    <message>
        <source>상위 폴더 스캔해서 일괄 추가…</source>
        <translation>Scan a Parent Folder and Add All…</translation>
    </message>
    <message>
        <source>새 그룹 만들기…</source>
        <translation>New Group…</translation>
    </message>
    <message>
        <source>그룹 삭제</source>
        <translation>Delete Group</translation>
    </message>
    <message>
        <source>새로고침</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>맨 위로 이동</source>
        <translation>Move to Top</translation>
    </message>
    <message>
        <source>그룹 지정</source>
        <translation>Set Group</translation>
    </message>
    <message>
        <source>새 그룹…</source>
        <translation>New Group…</translation>
    </message>
    <message>
        <source>그룹 해제</source>
        <translation>Remove from Group</translation>
    </message>
    <message>
        <source>목록에서 제거</source>
        <translation>Remove from List</translation>
    </message>
    <message>
        <source>새 그룹</source>
        <translation>New Group</translation>
    </message>
    <message>
        <source>&apos; 저장소를 새 그룹에 넣습니다</source>
        <translation>&apos; goes into a new group</translation>
    </message>
    <message>
        <source>빈 그룹을 만듭니다. 그룹 탭이 선택된 상태에서 폴더를 추가하면 자동으로 이 그룹에 들어갑니다.</source>
        <translation>Creates an empty group. Folders added while its tab is selected go into it.</translation>
    </message>
    <message>
        <source>그룹 이름 (예: 회사, 사이드, 인프라)</source>
        <translation>Group name (e.g. Work, Side, Infra)</translation>
    </message>
    <message>
        <source>만들기</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Fetch 전체</source>
        <translation>Fetch all</translation>
    </message>
    <message>
        <source>추가</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>푸시 중…</source>
        <translation>Pushing…</translation>
    </message>
    <message>
        <source>전체 푸시 (%1)</source>
        <translation>Push All (%1)</translation>
    </message>
    <message>
        <source>지금 푸시를 멈추고 남은 저장소는 건너뜁니다</source>
        <translation>Stop the current push and skip the remaining repositories</translation>
    </message>
    <message>
        <source>검색어 지우기</source>
        <translation>Clear search</translation>
    </message>
    <message numerus="yes">
        <source>%1, 저장소 %n개</source>
        <translation>
            <numerusform>%1, %n repository</numerusform>
            <numerusform>%1, %n repositories</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>저장소 추가</source>
        <translation>Add repositories</translation>
    </message>
    <message>
        <source>등록되지 않은 저장소입니다. 추가할까요?</source>
        <translation>These repositories are not registered yet. Add them?</translation>
    </message>
    <message>
        <source>추가할 수 없는 폴더:</source>
        <translation>Folders that cannot be added:</translation>
    </message>
    <message>
        <source>푸시 안 한 커밋, 커밋 안 한 변경, 스태시, 끝내지 않은 병합이나 리베이스가 있는 저장소만 보기</source>
        <translation>Show only repositories with unpushed commits, uncommitted changes, stashes or an unfinished merge or rebase</translation>
    </message>
    <message>
        <source>확인 필요 %1</source>
        <translation>To check %1</translation>
    </message>
    <message>
        <source>남은 작업이 없습니다. 모두 끝났습니다.</source>
        <translation>Nothing left to do. Everything is done.</translation>
    </message>
    <message>
        <source>저장소 목록 파일을 읽을 수 없어 옮겨 두고 빈 목록으로 시작했습니다. 옮긴 파일: %1</source>
        <translation>The repository list could not be read; it was moved aside and an empty list started. Moved file: %1</translation>
    </message>
    <message>
        <source>열기</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>그룹 이름</source>
        <translation>Group name</translation>
    </message>
    <message>
        <source>%1 자세히</source>
        <translation>%1: details</translation>
    </message>
    <message>
        <source>저장소 열기</source>
        <translation>Open repository</translation>
    </message>
    <message>
        <source>지금 Fetch</source>
        <translation>Fetch Now</translation>
    </message>
    <message>
        <source>폴더 찾기…</source>
        <translation>Locate Folder…</translation>
    </message>
    <message>
        <source>모두 당기기</source>
        <translation>Pull all</translation>
    </message>
    <message>
        <source>현재 그룹의 저장소를 fetch하고, 앞으로만 옮기면 되는 브랜치를 모두 당깁니다. 나머지는 이유와 함께 그대로 둡니다</source>
        <translation>Fetches the current group's repositories and pulls every branch that only needs to move forward. The rest is left as it was, with the reason</translation>
    </message>
    <message>
        <source>새 저장소는 시작하지 않고, 돌고 있는 git은 멈춥니다</source>
        <translation>No new repository starts, and running git commands are stopped</translation>
    </message>
    <message>
        <source>모두 당기기 취소</source>
        <translation>Cancel Pull all</translation>
    </message>
    <message>
        <source>당기는 중… %1/%2</source>
        <translation>Pulling… %1/%2</translation>
    </message>
</context>
<context>
    <name>velmara::DetailHeader</name>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>진행 중인 git 작업을 멈춥니다</source>
        <translation>Stop the git operation that is running</translation>
    </message>
    <message>
        <source>작업</source>
        <translation>Working</translation>
    </message>
    <message>
        <source>그래프</source>
        <translation>Graph</translation>
    </message>
    <message>
        <source>파일 관리자에서 열기</source>
        <translation>Open in File Manager</translation>
    </message>
    <message>
        <source>origin 없음</source>
        <translation>no origin</translation>
    </message>
    <message>
        <source>열기</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>터미널, 편집기, 내 동작으로 열기</source>
        <translation>Open in a terminal, the editor or one of my actions</translation>
    </message>
    <message>
        <source>다른 곳에서 열기</source>
        <translation>Open elsewhere</translation>
    </message>
    <message>
        <source>목록에 추가</source>
        <translation>Add to List</translation>
    </message>
    <message>
        <source>이 작업 트리를 저장소 목록에 카드로 추가합니다</source>
        <translation>Adds this worktree to the list as a card of its own</translation>
    </message>
</context>
<context>
    <name>velmara::DetailWindow</name>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&apos;%1&apos;의 %2번째 줄에 충돌 표시(&lt;&lt;&lt;&lt;&lt;&lt;&lt;, =======, &gt;&gt;&gt;&gt;&gt;&gt;&gt;)가 남아 있습니다. 표시를 지우고 고친 뒤에 해결됨으로 표시하세요.</source>
        <translation>Line %2 of &apos;%1&apos; still holds a conflict marker (&lt;&lt;&lt;&lt;&lt;&lt;&lt;, =======, &gt;&gt;&gt;&gt;&gt;&gt;&gt;). Remove the markers and fix the text, then mark it resolved.</translation>
    </message>
    <message>
        <source>스테이징된 &apos;%1&apos;의 %2번째 줄에 충돌 표시(&lt;&lt;&lt;&lt;&lt;&lt;&lt;, =======, &gt;&gt;&gt;&gt;&gt;&gt;&gt;)가 남아 있습니다. 계속하면 이 표시가 커밋됩니다.</source>
        <translation>Line %2 of the staged &apos;%1&apos; still holds a conflict marker (&lt;&lt;&lt;&lt;&lt;&lt;&lt;, =======, &gt;&gt;&gt;&gt;&gt;&gt;&gt;). Continuing would commit it.</translation>
    </message>
    <message>
        <source>충돌 표시가 남아 있습니다</source>
        <translation>Conflict markers are left</translation>
    </message>
    <message>
        <source>편집기에서 열기</source>
        <translation>Open in Editor</translation>
    </message>
    <message>
        <source>그래도 해결됨으로 표시</source>
        <translation>Mark Resolved Anyway</translation>
    </message>
    <message>
        <source>그래도 계속</source>
        <translation>Continue Anyway</translation>
    </message>
    <message>
        <source>Pull</source>
        <translation>Pull</translation>
    </message>
    <message>
        <source>열 편집기가 없습니다</source>
        <translation>No editor to open it in</translation>
    </message>
    <message>
        <source>설정 열기</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>velmara::DiffPane</name>
    <message>
        <source>왼쪽에서 커밋이나 파일을 선택하면 diff가 표시됩니다</source>
        <translation>Choose a commit or a file on the left to see its diff</translation>
    </message>
</context>
<context>
    <name>velmara::DiffView</name>
    <message>
        <source>diff</source>
        <translation>diff</translation>
    </message>
    <message>
        <source>표시할 변경 내용이 없습니다</source>
        <translation>No changes to show</translation>
    </message>
    <message>
        <source>diff 내용</source>
        <translation>Diff text</translation>
    </message>
    <message numerus="yes">
        <source>… %n줄 생략 (diff가 너무 큽니다)</source>
        <translation>
            <numerusform>… %n line left out (the diff is too large)</numerusform>
            <numerusform>… %n lines left out (the diff is too large)</numerusform>
        </translation>
    </message>
    <message>
        <source>전체 diff 보기</source>
        <translation>Show Whole Diff</translation>
    </message>
    <message>
        <source>생략한 줄까지 이 diff를 모두 보여 줍니다</source>
        <translation>Shows every line of this diff, the left-out ones too</translation>
    </message>
    <message>
        <source>편집기에서 열기</source>
        <translation>Open in Editor</translation>
    </message>
    <message>
        <source>이 파일을 설정한 편집기에서 엽니다</source>
        <translation>Opens this file in the editor set in Settings</translation>
    </message>
    <message>
        <source>긴 diff: %1줄 중 %2줄을 보여 줍니다</source>
        <translation>Long diff: showing %2 of %1 lines</translation>
    </message>
</context>
<context>
    <name>velmara::ErrorDialog</name>
    <message>
        <source>경고</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>git이 남긴 내용</source>
        <translation>What git said</translation>
    </message>
    <message>
        <source>자세히</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>git이 남긴 원래 메시지를 보여 줍니다</source>
        <translation>Shows git&apos;s own message</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>velmara::HunkBar</name>
    <message>
        <source>스테이지</source>
        <translation>Stage</translation>
    </message>
    <message>
        <source>커서가 있는 헝크나 선택한 줄을 스테이징합니다 (S)</source>
        <translation>Stages the hunk at the cursor or the selected lines (S)</translation>
    </message>
    <message>
        <source>스테이징 취소</source>
        <translation>Unstage</translation>
    </message>
    <message>
        <source>커서가 있는 헝크나 선택한 줄을 스테이징에서 뺍니다 (U)</source>
        <translation>Takes the hunk at the cursor or the selected lines out of the staging area (U)</translation>
    </message>
    <message>
        <source>버리기…</source>
        <translation>Discard…</translation>
    </message>
    <message>
        <source>커서가 있는 헝크나 선택한 줄을 작업 폴더에서 버립니다. 먼저 묻습니다 (Delete)</source>
        <translation>Discards the hunk at the cursor or the selected lines from the working folder. Asks first (Delete)</translation>
    </message>
    <message>
        <source>선택한 줄: 추가 %1줄, 삭제 %2줄</source>
        <translation>Selected lines: %1 added, %2 removed</translation>
    </message>
    <message>
        <source>이 헝크: 추가 %1줄, 삭제 %2줄</source>
        <translation>This hunk: %1 added, %2 removed</translation>
    </message>
    <message>
        <source>헝크 안을 클릭하거나 줄을 선택하면 그 부분만 스테이징하거나 버릴 수 있습니다</source>
        <translation>Click in a hunk or select lines to stage or discard only that part</translation>
    </message>
    <message>
        <source>변경 버리기</source>
        <translation>Discard changes</translation>
    </message>
    <message>
        <source>%1에서 추가 %2줄, 삭제 %3줄을 버릴까요?</source>
        <translation>Discard %2 added and %3 removed lines in %1?</translation>
    </message>
    <message>
        <source>작업 폴더의 파일에서 이 변경을 되돌립니다. 버린 내용은 되살릴 수 없습니다.</source>
        <translation>This change is taken back out of the file in the working folder. What is discarded cannot be restored.</translation>
    </message>
    <message>
        <source>버리기</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>다음 헝크 N, 이전 헝크 P, 줄 선택 Shift+화살표</source>
        <translation>Next hunk N, previous hunk P, select lines with Shift+arrows</translation>
    </message>
</context>
<context>
    <name>velmara::LeaveDetachedDialog</name>
    <message numerus="yes">
        <source>분리된 HEAD에만 있는 커밋 %n개</source>
        <translation>
            <numerusform>%n commit only the detached HEAD holds</numerusform>
            <numerusform>%n commits only the detached HEAD holds</numerusform>
        </translation>
    </message>
    <message>
        <source>&apos;%1&apos; 브랜치로 전환하면 이 커밋들은 어느 브랜치에도 남지 않아 reflog에서만 찾을 수 있습니다. 브랜치로 남겨 두면 잃지 않습니다.</source>
        <translation>Switching to the branch &apos;%1&apos; leaves these commits on no branch; only the reflog would still find them. Keep them on a branch and nothing is lost.</translation>
    </message>
    <message>
        <source>새 브랜치 이름</source>
        <translation>New branch name</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>그냥 전환</source>
        <translation>Switch anyway</translation>
    </message>
    <message>
        <source>브랜치로 남기고 전환</source>
        <translation>Keep on a branch and switch</translation>
    </message>
</context>
<context>
    <name>velmara::MainWindow</name>
    <message>
        <source>Velmara에 관하여</source>
        <translation>About Velmara</translation>
    </message>
    <message>
        <source>종료</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>파일</source>
        <translation>File</translation>
    </message>
    <message>
        <source>저장소 추가…</source>
        <translation>Add Repositories…</translation>
    </message>
    <message>
        <source>전체 새로고침</source>
        <translation>Refresh All</translation>
    </message>
    <message>
        <source>저장소 검색</source>
        <translation>Search repositories</translation>
    </message>
    <message>
        <source>업데이트 확인…</source>
        <translation>Check for Updates…</translation>
    </message>
    <message>
        <source>설정…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>도움말</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>버그 제보 / 문의…</source>
        <translation>Report a Bug / Contact…</translation>
    </message>
    <message>
        <source>Velmara %1 업데이트</source>
        <translation>Velmara %1 update</translation>
    </message>
    <message>
        <source>새 버전이 있습니다. 설정의 &quot;지금 확인&quot;에서 자세히 볼 수 있습니다</source>
        <translation>A new version is available. See &quot;Check Now&quot; in the settings for details</translation>
    </message>
    <message>
        <source>업데이트 확인</source>
        <translation>Check for Updates</translation>
    </message>
    <message>
        <source>새 버전 %1이(가) 있습니다 (지금 %2)</source>
        <translation>Version %1 is available (you have %2)</translation>
    </message>
    <message>
        <source>설치는 시스템의 패키지 관리자로 합니다.</source>
        <translation>Install it with your system&apos;s package manager.</translation>
    </message>
    <message>
        <source>릴리스 노트 열기</source>
        <translation>Open Release Notes</translation>
    </message>
    <message>
        <source>최신 버전을 쓰고 있습니다 (%1)</source>
        <translation>You are using the latest version (%1)</translation>
    </message>
    <message>
        <source>업데이트를 확인하지 못했습니다</source>
        <translation>Could not check for updates</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>빠른 전환…</source>
        <translation>Quick Switch…</translation>
    </message>
</context>
<context>
    <name>velmara::PublishDialog</name>
    <message>
        <source>브랜치 게시</source>
        <translation>Publish Branch</translation>
    </message>
    <message>
        <source>%1 브랜치를 원격에 보내고, 그 원격 브랜치를 업스트림으로 정합니다. 그다음부터는 푸시와 Pull이 그곳과 주고받습니다.</source>
        <translation>Sends the branch %1 to a remote and makes that remote branch its upstream. From then on Push and Pull go there.</translation>
    </message>
    <message>
        <source>원격</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>원격의 브랜치 이름</source>
        <translation>Branch name on the remote</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>게시</source>
        <translation>Publish</translation>
    </message>
    <message>
        <source>이 저장소에는 원격이 아직 없습니다. 원격의 이름과 주소를 적으면 그 원격을 추가한 뒤 게시합니다.</source>
        <translation>This repository has no remote yet. Give a remote&apos;s name and address: it is added, then the branch is published there.</translation>
    </message>
    <message>
        <source>원격 이름</source>
        <translation>Remote name</translation>
    </message>
    <message>
        <source>원격 주소</source>
        <translation>Remote address</translation>
    </message>
    <message>
        <source>예: git@example.com:me/project.git</source>
        <translation>e.g. git@example.com:me/project.git</translation>
    </message>
</context>
<context>
    <name>velmara::PullAllResults</name>
    <message>
        <source>모두 당기기 결과</source>
        <translation>Pull all results</translation>
    </message>
    <message>
        <source>저장소별 결과</source>
        <translation>Results by repository</translation>
    </message>
    <message>
        <source>행을 두 번 누르거나 Enter를 누르면 그 저장소의 창이 열립니다.</source>
        <translation>Double-click a row or press Enter to open that repository's window.</translation>
    </message>
    <message>
        <source>자세히</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>고른 저장소의 실패를 git의 말과 함께 봅니다</source>
        <translation>Shows the chosen repository's failure with git's own words</translation>
    </message>
    <message>
        <source>창 열기</source>
        <translation>Open Window</translation>
    </message>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>velmara::QuickSwitcher</name>
    <message>
        <source>빠른 전환</source>
        <translation>Quick switch</translation>
    </message>
    <message>
        <source>저장소 이름이나 경로 (Enter 열기, Ctrl+Enter 터미널, Alt+Enter 편집기)</source>
        <translation>Repository name or path (Enter opens, Ctrl+Enter terminal, Alt+Enter editor)</translation>
    </message>
    <message>
        <source>저장소 찾기</source>
        <translation>Find a repository</translation>
    </message>
    <message>
        <source>저장소</source>
        <translation>Repositories</translation>
    </message>
</context>
<context>
    <name>velmara::RemoteButtons</name>
    <message>
        <source>Fetch</source>
        <translation>Fetch</translation>
    </message>
    <message>
        <source>Pull</source>
        <translation>Pull</translation>
    </message>
    <message>
        <source>푸시 (%1)</source>
        <translation>Push (%1)</translation>
    </message>
    <message>
        <source>푸시</source>
        <translation>Push</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>게시</source>
        <translation>Publish</translation>
    </message>
    <message>
        <source>원격 추가…</source>
        <translation>Add Remote…</translation>
    </message>
</context>
<context>
    <name>velmara::RepoCardDelegate</name>
    <message>
        <source>푸시 대기 커밋</source>
        <translation>Commits waiting to be pushed</translation>
    </message>
    <message>
        <source>당겨올 커밋</source>
        <translation>Commits to pull</translation>
    </message>
    <message>
        <source>커밋 안 된 변경 파일</source>
        <translation>Uncommitted changed files</translation>
    </message>
    <message>
        <source>커밋 없음</source>
        <translation>No commits</translation>
    </message>
</context>
<context>
    <name>velmara::RepoListModel</name>
    <message>
        <source>브랜치 %1</source>
        <translation>branch %1</translation>
    </message>
    <message>
        <source>그룹 %1</source>
        <translation>group %1</translation>
    </message>
    <message numerus="yes">
        <source>푸시 대기 커밋 %n개</source>
        <translation>
            <numerusform>%n commit waiting to be pushed</numerusform>
            <numerusform>%n commits waiting to be pushed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>당겨올 커밋 %n개</source>
        <translation>
            <numerusform>%n commit to pull</numerusform>
            <numerusform>%n commits to pull</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>커밋 안 된 변경 파일 %n개</source>
        <translation>
            <numerusform>%n uncommitted changed file</numerusform>
            <numerusform>%n uncommitted changed files</numerusform>
        </translation>
    </message>
    <message>
        <source>마지막 커밋 %1</source>
        <translation>last commit %1</translation>
    </message>
    <message>
        <source>지난번 상태, 다시 읽는 중</source>
        <translation>last known state, being read again</translation>
    </message>
</context>
<context>
    <name>velmara::RepoStore</name>
    <message>
        <source>저장소 목록 파일을 읽을 수 없습니다: %1</source>
        <translation>Cannot read the repository list file: %1</translation>
    </message>
    <message>
        <source>다른 프로그램이 잠가 두었습니다</source>
        <translation>another program holds its lock</translation>
    </message>
    <message>
        <source>잠금 파일을 만들 수 없습니다: %1</source>
        <translation>cannot create the lock file: %1</translation>
    </message>
    <message>
        <source>저장소 목록을 저장하지 못했습니다 (%1). 변경 내용은 남아 있고, 다음 변경 때 다시 저장합니다.</source>
        <translation>Could not save the repository list (%1). Your changes are kept and will be saved with the next change.</translation>
    </message>
    <message>
        <source>저장소 목록 파일을 읽을 수 없어 저장하지 않았습니다: %1</source>
        <translation>The repository list file cannot be read, so nothing was saved: %1</translation>
    </message>
    <message>
        <source>저장소 목록을 저장하지 못했습니다: %1. 변경 내용은 남아 있고, 다음 변경 때 다시 저장합니다.</source>
        <translation>Could not save the repository list: %1. Your changes are kept and will be saved with the next change.</translation>
    </message>
    <message>
        <source>경로가 없습니다</source>
        <translation>the path does not exist</translation>
    </message>
    <message>
        <source>git 저장소가 아닙니다 (.git이 없습니다)</source>
        <translation>not a git repository (no .git in it)</translation>
    </message>
    <message>
        <source>이미 등록되어 있습니다</source>
        <translation>already registered</translation>
    </message>
</context>
<context>
    <name>velmara::SettingsWindow</name>
    <message>
        <source>설정</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>시스템 설정 따름</source>
        <translation>Follow the system</translation>
    </message>
    <message>
        <source>언어</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>언어 변경은 앱을 재시작해야 적용됩니다</source>
        <translation>A language change takes effect after restarting the app</translation>
    </message>
    <message>
        <source>지금 재시작</source>
        <translation>Restart Now</translation>
    </message>
    <message>
        <source>라이트</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>다크</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>테마</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>기본</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>컴팩트</source>
        <translation>Compact</translation>
    </message>
    <message>
        <source>카드 밀도</source>
        <translation>Card density</translation>
    </message>
    <message>
        <source>그래프 커밋 수</source>
        <translation>Commits in the graph</translation>
    </message>
    <message>
        <source>diff 글자 크기</source>
        <translation>Diff font size</translation>
    </message>
    <message>
        <source>이 데스크톱에는 아이콘을 받아 줄 트레이가 없습니다. 창에서 모든 기능을 쓸 수 있습니다</source>
        <translation>This desktop has no tray to hold the icon. Everything is available from the window</translation>
    </message>
    <message>
        <source>원격 변경(당김 필요) 알림</source>
        <translation>Notify about remote changes (pull needed)</translation>
    </message>
    <message>
        <source>이 데스크톱은 알림 권한을 따로 묻지 않습니다: 켜면 바로 알립니다</source>
        <translation>This desktop does not ask for notification permission: once on, notifications are shown</translation>
    </message>
    <message>
        <source>끄기</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>5분마다</source>
        <translation>Every 5 minutes</translation>
    </message>
    <message>
        <source>15분마다</source>
        <translation>Every 15 minutes</translation>
    </message>
    <message>
        <source>30분마다</source>
        <translation>Every 30 minutes</translation>
    </message>
    <message>
        <source>1시간마다</source>
        <translation>Every hour</translation>
    </message>
    <message>
        <source>자동 Fetch 주기</source>
        <translation>Auto-fetch interval</translation>
    </message>
    <message>
        <source>커밋 후 바로 푸시</source>
        <translation>Push right after commit</translation>
    </message>
    <message>
        <source>화면 꺼짐 방지</source>
        <translation>Keep Awake</translation>
    </message>
    <message>
        <source>Velmara가 실행되는 동안 화면 보호기와 잠자기를 막습니다</source>
        <translation>Prevents the screen saver and sleep while Velmara is running</translation>
    </message>
    <message>
        <source>이 데스크톱에는 잠자기를 막을 서비스(logind, 화면 보호기)가 없어 효과가 없습니다</source>
        <translation>This desktop has no service to hold off sleep (logind, screen saver): the switch has no effect</translation>
    </message>
    <message>
        <source>업데이트 자동 확인</source>
        <translation>Check for updates automatically</translation>
    </message>
    <message>
        <source>새 버전이 있으면 알려 줍니다. 설치는 시스템의 패키지 관리자가 합니다</source>
        <translation>Tells you when a new version is out. Your system&apos;s package manager installs it</translation>
    </message>
    <message>
        <source>지금 확인</source>
        <translation>Check Now</translation>
    </message>
    <message>
        <source>업데이트 정보 주소(updateFeedURL)가 설정되지 않아 확인하지 않습니다</source>
        <translation>No update feed address (updateFeedURL) is set, so nothing is checked</translation>
    </message>
    <message>
        <source>익명 사용 통계 보내기</source>
        <translation>Send anonymous usage statistics</translation>
    </message>
    <message>
        <source>무작위 ID·앱 버전·OS 버전·언어만 전송합니다. 저장소 이름·경로·커밋 등 사용자 데이터는 절대 보내지 않습니다</source>
        <translation>Only a random ID, the app version, the OS version and the language are sent. Repository names, paths, commits and other user data are never sent</translation>
    </message>
    <message>
        <source>버그 제보 / 문의</source>
        <translation>Report a Bug / Contact</translation>
    </message>
    <message>
        <source>설정된 문의 주소가 없습니다</source>
        <translation>No support address is set</translation>
    </message>
    <message>
        <source>메일 보내기</source>
        <translation>Send Mail</translation>
    </message>
    <message>
        <source>로그인 시 시작</source>
        <translation>Start at login</translation>
    </message>
    <message>
        <source>보낼 곳(pingEndpoint)이 설정되지 않아 아무것도 보내지 않습니다</source>
        <translation>No destination (pingEndpoint) is set, so nothing is sent</translation>
    </message>
    <message>
        <source>패널에 트레이 아이콘 표시</source>
        <translation>Show an icon in the panel&apos;s tray</translation>
    </message>
    <message>
        <source>자동 fetch로 원격에 새 커밋이 감지되면 알립니다</source>
        <translation>Notifies when an automatic fetch finds new commits on the remote</translation>
    </message>
    <message>
        <source>언어와 테마</source>
        <translation>Language and theme</translation>
    </message>
    <message>
        <source>표시</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>트레이와 알림</source>
        <translation>Tray and notifications</translation>
    </message>
    <message>
        <source>Fetch와 커밋</source>
        <translation>Fetch and commit</translation>
    </message>
    <message>
        <source>업데이트</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>사용 통계</source>
        <translation>Usage statistics</translation>
    </message>
    <message>
        <source>로그인</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>보내는 곳: %1 (설정한 주소에 /rest/v1/pings를 붙입니다)</source>
        <translation>Sent to: %1 (/rest/v1/pings is added to the configured address)</translation>
    </message>
    <message>
        <source>열기</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>터미널</source>
        <translation>Terminal</translation>
    </message>
    <message>
        <source>기본: %1</source>
        <translation>Default: %1</translation>
    </message>
    <message>
        <source>찾은 터미널 없음</source>
        <translation>no terminal found</translation>
    </message>
    <message>
        <source>편집기</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>예: code</source>
        <translation>for example: code</translation>
    </message>
    <message>
        <source>내 동작: 카드 메뉴의 &apos;열기&apos;와 저장소 창에 나옵니다. 이 설정에서만 정할 수 있습니다.</source>
        <translation>My actions appear under Open on a card&apos;s menu and in the repository window. Only these settings can define them.</translation>
    </message>
    <message>
        <source>내 동작</source>
        <translation>My actions</translation>
    </message>
    <message>
        <source>추가…</source>
        <translation>Add…</translation>
    </message>
    <message>
        <source>내 동작 추가</source>
        <translation>Add an action</translation>
    </message>
    <message>
        <source>편집…</source>
        <translation>Edit…</translation>
    </message>
    <message>
        <source>내 동작 편집</source>
        <translation>Edit the action</translation>
    </message>
    <message>
        <source>삭제</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>내 동작 삭제</source>
        <translation>Delete the action</translation>
    </message>
</context>
<context>
    <name>velmara::Spinner</name>
    <message>
        <source>불러오는 중…</source>
        <translation>Loading…</translation>
    </message>
</context>
<context>
    <name>velmara::StashDialog</name>
    <message>
        <source>변경 저장(stash)</source>
        <translation>Stash Changes</translation>
    </message>
    <message>
        <source>커밋하지 않은 변경을 스태시로 치워 두고 작업 트리를 마지막 커밋 상태로 되돌립니다. 남은 작업의 스태시에서 언제든 다시 적용할 수 있습니다.</source>
        <translation>Puts the uncommitted changes aside in a stash and returns the working tree to the last commit. Apply them again any time from the stashes under work left.</translation>
    </message>
    <message>
        <source>메시지 (선택)</source>
        <translation>Message (optional)</translation>
    </message>
    <message>
        <source>스태시 메시지</source>
        <translation>Stash message</translation>
    </message>
    <message>
        <source>추적하지 않는 새 파일도 함께</source>
        <translation>Include new untracked files</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>저장</source>
        <translation>StashSave</translation>
    </message>
</context>
<context>
    <name>velmara::TrayItem</name>
    <message>
        <source>모든 저장소가 최신입니다 ✓</source>
        <translation>All repositories are up to date ✓</translation>
    </message>
    <message>
        <source>Velmara 열기</source>
        <translation>Open Velmara</translation>
    </message>
    <message>
        <source>Fetch 전체</source>
        <translation>Fetch All</translation>
    </message>
    <message>
        <source>화면 꺼짐 방지</source>
        <translation>Keep Awake</translation>
    </message>
    <message>
        <source>종료</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>빠른 전환…</source>
        <translation>Quick Switch…</translation>
    </message>
    <message>
        <source>모두 당기기</source>
        <translation>Pull all</translation>
    </message>
</context>
<context>
    <name>velmara::UpdaterService</name>
    <message>
        <source>업데이트 정보가 너무 큽니다 (%1 MB 넘음)</source>
        <translation>The update information is too large (over %1 MB)</translation>
    </message>
    <message>
        <source>업데이트 정보 주소가 너무 여러 번 다른 곳으로 넘겨집니다</source>
        <translation>The update feed address redirects too many times</translation>
    </message>
    <message>
        <source>업데이트 정보를 %1초 안에 받지 못했습니다</source>
        <translation>The update information did not arrive within %1 seconds</translation>
    </message>
    <message>
        <source>업데이트 정보를 받지 못했습니다: %1</source>
        <translation>Could not get the update information: %1</translation>
    </message>
</context>
<context>
    <name>velmara::WorkPanel</name>
    <message>
        <source>남은 작업</source>
        <translation>Work left</translation>
    </message>
    <message numerus="yes">
        <source>외 %n개</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message>
        <source>이 컴퓨터에만 있는 브랜치 작업</source>
        <translation>Branch work only on this computer</translation>
    </message>
    <message>
        <source>(업스트림 삭제됨)</source>
        <translation>(upstream deleted)</translation>
    </message>
    <message>
        <source>(업스트림 없음)</source>
        <translation>(no upstream)</translation>
    </message>
    <message>
        <source>푸시</source>
        <translation>Push</translation>
    </message>
    <message>
        <source>%1 브랜치 푸시</source>
        <translation>Push branch %1</translation>
    </message>
    <message>
        <source>%1 브랜치를 %2/%3에 푸시합니다</source>
        <translation>Pushes branch %1 to %2/%3</translation>
    </message>
    <message>
        <source>브랜치 푸시</source>
        <translation>Push branch</translation>
    </message>
    <message>
        <source>브랜치: %1
보낼 곳: %2 %3
커밋 %4개를 푸시할까요?</source>
        <translation>Branch: %1
To: %2 %3
Push %4 commits?</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>연결된 작업 트리</source>
        <translation>Linked worktrees</translation>
    </message>
    <message>
        <source>폴더 없음</source>
        <translation>folder missing</translation>
    </message>
    <message>
        <source>변경 %1</source>
        <translation>%1 changed</translation>
    </message>
    <message>
        <source>열기</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>작업 트리 열기: %1</source>
        <translation>Open worktree: %1</translation>
    </message>
    <message>
        <source>이 작업 트리를 목록에 추가하고 저장소 창으로 엽니다</source>
        <translation>Adds this worktree to the list and opens it in a repository window</translation>
    </message>
    <message>
        <source>게시</source>
        <translation>Publish</translation>
    </message>
    <message>
        <source>%1 브랜치 게시</source>
        <translation>Publish branch %1</translation>
    </message>
    <message>
        <source>스태시 삭제</source>
        <translation>Drop Stash</translation>
    </message>
    <message>
        <source>%1 (%2)을(를) 삭제할까요? 그 안의 변경은 되돌릴 수 없습니다.</source>
        <translation>Drop %1 (%2)? Its changes cannot be brought back.</translation>
    </message>
    <message>
        <source>삭제</source>
        <translation>Drop</translation>
    </message>
    <message>
        <source>충돌</source>
        <translation>ConflictsConflict</translation>
    </message>
    <message numerus="yes">
        <source>스태시 %n개</source>
        <translation>
            <numerusform>Stashes: %n</numerusform>
            <numerusform>Stashes: %n</numerusform>
        </translation>
    </message>
    <message>
        <source>적용</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>꺼내기</source>
        <translation>Pop</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>보기</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>이 스태시의 파일과 diff를 봅니다</source>
        <translation>Shows this stash&apos;s files and diff</translation>
    </message>
    <message>
        <source>커밋 보기</source>
        <translation>Show commits</translation>
    </message>
    <message>
        <source>%1 브랜치의 커밋 보기</source>
        <translation>Show the commits of branch %1</translation>
    </message>
    <message>
        <source>그래프에서 이 브랜치의 커밋을 봅니다</source>
        <translation>Shows this branch&apos;s commits in the graph</translation>
    </message>
</context>
<context>
    <name>velmara::WorkingListModel</name>
    <message>
        <source>변경사항 (%1)</source>
        <translation>Changes (%1)</translation>
    </message>
    <message>
        <source>푸시 대기 커밋 (%1)</source>
        <translation>Commits to push (%1)</translation>
    </message>
    <message>
        <source>최근 커밋</source>
        <translation>Recent commits</translation>
    </message>
    <message>
        <source>불러오는 중…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>파일 목록 불러오는 중…</source>
        <translation>Loading the file list…</translation>
    </message>
    <message>
        <source>커밋되지 않은 변경이 없습니다</source>
        <translation>No uncommitted changes</translation>
    </message>
    <message>
        <source>푸시 대기 중인 커밋이 없습니다 ✓</source>
        <translation>Nothing waiting to be pushed ✓</translation>
    </message>
    <message>
        <source>업스트림이 설정되지 않았습니다 (최근 커밋 표시)</source>
        <translation>No upstream is set (showing recent commits)</translation>
    </message>
    <message>
        <source>스테이징됨</source>
        <translation>staged</translation>
    </message>
    <message>
        <source>일부 스테이징됨</source>
        <translation>partly staged</translation>
    </message>
    <message>
        <source>스테이징 안 됨</source>
        <translation>not staged</translation>
    </message>
    <message>
        <source>받을 커밋 (%1)</source>
        <translation>Commits to pull (%1)</translation>
    </message>
</context>
<context>
    <name>velmara::WorkingListView</name>
    <message>
        <source>푸시 대기 커밋과 변경사항</source>
        <translation>Commits to push and changes</translation>
    </message>
    <message>
        <source>모두 스테이징</source>
        <translation>Stage All</translation>
    </message>
    <message>
        <source>모두 해제</source>
        <translation>Unstage All</translation>
    </message>
    <message>
        <source>변경 저장(stash)…</source>
        <translation>Stash Changes…</translation>
    </message>
</context>
</TS>
