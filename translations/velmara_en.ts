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
</context>
<context>
    <name>FileChange</name>
    <message>
        <source>수정</source>
        <translation>Modified</translation>
    </message>
    <message>
        <source>추가</source>
        <translation>Added</translation>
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
    <name>GitService</name>
    <message>
        <source>git 저장소가 아닙니다</source>
        <translation>Not a git repository</translation>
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
        <source>사용법: velmara status [--json] [--fetch] [경로...]
  --json   JSON 배열로 출력합니다
  --fetch  읽기 전에 &quot;git fetch --prune&quot;을 실행합니다
경로가 없으면 등록된 저장소를 모두 읽습니다.
</source>
        <translation>Usage: velmara status [--json] [--fetch] [PATH...]
  --json   print a JSON array
  --fetch  run &quot;git fetch --prune&quot; before reading
Without a PATH every registered repository is read.
</translation>
    </message>
    <message>
        <source>알 수 없는 옵션: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>저장소 목록 파일을 읽을 수 없습니다: %1</source>
        <translation>The repository list file cannot be read: %1</translation>
    </message>
</context>
<context>
    <name>TerminalCommands</name>
    <message>
        <source>알 수 없는 옵션: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>사용법:
  velmara list
  velmara add 경로... [--group 그룹]
  velmara scan 폴더 [--group 그룹]
  velmara remove 경로
  velmara fetch [--group 그룹]
  velmara push-all [--group 그룹] [--yes]
  velmara status [--json] [--fetch] [경로...]
</source>
        <translation>Usage:
  velmara list
  velmara add PATH... [--group GROUP]
  velmara scan FOLDER [--group GROUP]
  velmara remove PATH
  velmara fetch [--group GROUP]
  velmara push-all [--group GROUP] [--yes]
  velmara status [--json] [--fetch] [PATH...]
</translation>
    </message>
    <message>
        <source>저장소 목록 파일을 읽을 수 없어 %1(으)로 옮겨 두었습니다</source>
        <translation>The repository list file could not be read and was moved to %1</translation>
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
</context>
<context>
    <name>velmara::MainWindow</name>
    <message>
        <source>저장소 대시보드를 준비하고 있습니다</source>
        <translation>The repository dashboard is being prepared</translation>
    </message>
</context>
</TS>
