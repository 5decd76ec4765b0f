/*
 * Pins down the rules of the model's value types: which repository state wins when several
 * conditions hold, which raw names and JSON shapes are accepted, what counts as equal, and what
 * survives being written and read back. Table-driven slots take their rows from the _data slot of
 * the same name, while the others build values directly. The slots share no fields, so each one
 * can run alone. Several checks tie enumerator numbers to positions in lists, which makes the
 * order of those enumerators part of what is tested.
 */
#include "model/BranchInfo.h"
#include "model/DiffSelection.h"
#include "model/FileChange.h"
#include "model/GraphCommit.h"
#include "model/RepoEntry.h"
#include "model/RepoSnapshot.h"
#include "model/SnapshotJson.h"
#include "model/SortMode.h"
#include "model/WorkBadges.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace velmara;

// QtTest stores table cells by metatype, so RepoState needs one to serve as a column. The macro
// has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(velmara::RepoState)

class ModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stateRules_data();
    void stateRules();
    void stateLabels();
    void sortModes_data();
    void sortModes();
    void fileChangeLabels_data();
    void fileChangeLabels();
    void identities();
    void entryReading_data();
    void entryReading();
    void entryWriting();
    void diffSelection();
    void graphCommitEquality();
    void fetchMarkKeptAcrossARestart_data();
    void fetchMarkKeptAcrossARestart();
};

void ModelTest::stateRules_data()
{
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("error");
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<qint64>("behind");
    QTest::addColumn<qint64>("changed");
    QTest::addColumn<bool>("upstream");
    QTest::addColumn<RepoState>("expected");
    // The rows set several conditions at once to fix their precedence. Loading comes first, so an
    // error already present still yields Checking.
    QTest::newRow("loading hides error") << true << true << qint64(0) << qint64(0) << qint64(0) << false << RepoState::Checking;
    QTest::newRow("error") << false << true << qint64(3) << qint64(0) << qint64(0) << true << RepoState::Error;
    // Being 2 ahead outranks 5 changed files; in the "behind" row, 4 behind likewise outranks 2
    // changes.
    QTest::newRow("ahead hides changes") << false << false << qint64(2) << qint64(0) << qint64(5) << true << RepoState::NeedsPush;
    QTest::newRow("ahead and behind") << false << false << qint64(1) << qint64(1) << qint64(0) << true << RepoState::Diverged;
    QTest::newRow("behind") << false << false << qint64(0) << qint64(4) << qint64(2) << true << RepoState::NeedsPull;
    // Changes are tested before the upstream: one changed file without an upstream gives
    // HasChanges, not NoUpstream.
    QTest::newRow("changes") << false << false << qint64(0) << qint64(0) << qint64(1) << false << RepoState::HasChanges;
    QTest::newRow("clean with upstream") << false << false << qint64(0) << qint64(0) << qint64(0) << true << RepoState::UpToDate;
    QTest::newRow("clean without upstream") << false << false << qint64(0) << qint64(0) << qint64(0) << false << RepoState::NoUpstream;
}

void ModelTest::stateRules()
{
    QFETCH(bool, loading);
    QFETCH(bool, error);
    QFETCH(qint64, ahead);
    QFETCH(qint64, behind);
    QFETCH(qint64, changed);
    QFETCH(bool, upstream);
    QFETCH(RepoState, expected);
    RepoSnapshot s;
    s.isLoading = loading;
    // The message itself marks the error, so rows without one must leave the field at its default.
    if (error)
        s.errorMessage = QStringLiteral("x");
    s.ahead = ahead;
    s.behind = behind;
    s.changedCount = changed;
    s.hasUpstream = upstream;
    QCOMPARE(s.state(), expected);
}

void ModelTest::stateLabels()
{
    const QStringList expected{QStringLiteral("확인 중"), QStringLiteral("최신"), QStringLiteral("변경 있음"),
                               QStringLiteral("푸시 대기"), QStringLiteral("당김 필요"), QStringLiteral("갈라짐"),
                               QStringLiteral("업스트림 없음"), QStringLiteral("오류")};
    const QStringList names{QStringLiteral("checking"), QStringLiteral("upToDate"), QStringLiteral("hasChanges"),
                            QStringLiteral("needsPush"), QStringLiteral("needsPull"), QStringLiteral("diverged"),
                            QStringLiteral("noUpstream"), QStringLiteral("error")};
    // The index is cast straight to the enum, so both lists must follow the declaration order: 3
    // is NeedsPush, "푸시 대기" and "needsPush". An enumerator inserted in the middle shifts the ones
    // after it and fails here.
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(label(RepoState(i)), expected.at(i));
        QCOMPARE(caseName(RepoState(i)), names.at(i));
    }
}

void ModelTest::sortModes_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("mode"); // -1: none
    QTest::newRow("manual") << QStringLiteral("manual") << int(SortMode::Manual);
    QTest::newRow("name") << QStringLiteral("name") << int(SortMode::Name);
    QTest::newRow("recentCommit") << QStringLiteral("recentCommit") << int(SortMode::RecentCommit);
    QTest::newRow("status") << QStringLiteral("status") << int(SortMode::Status);
    // Matching is exact: neither a change of case nor a leading space is forgiven, and the empty
    // string names no mode.
    QTest::newRow("wrong case") << QStringLiteral("recentcommit") << -1;
    QTest::newRow("padded") << QStringLiteral(" name") << -1;
    QTest::newRow("empty") << QString() << -1;
}

void ModelTest::sortModes()
{
    QFETCH(QString, raw);
    QFETCH(int, mode);
    const auto parsed = sortModeFromRaw(raw);
    // Rows without a mode must stop here, because the lines below dereference the optional and use
    // mode as an index.
    if (mode < 0) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(int(*parsed), mode);
    // Writing the parsed mode out again must give the same raw text, so a saved mode reads back as
    // itself.
    QCOMPARE(rawValue(*parsed), raw);
    // The position in allSortModes must equal the enumerator's number, and the labels below are
    // indexed by it too; reordering one without the others fails.
    QCOMPARE(int(allSortModes.at(size_t(mode))), mode);
    const QStringList labels{QStringLiteral("수동 (드래그로 정렬)"), QStringLiteral("이름순"),
                             QStringLiteral("최근 커밋순"), QStringLiteral("푸시 대기 우선")};
    QCOMPARE(label(*parsed), labels.at(mode));
}

void ModelTest::fileChangeLabels_data()
{
    QTest::addColumn<QChar>("status");
    QTest::addColumn<QString>("label");
    QTest::newRow("M") << QChar(u'M') << QStringLiteral("수정");
    QTest::newRow("A") << QChar(u'A') << QStringLiteral("추가");
    QTest::newRow("D") << QChar(u'D') << QStringLiteral("삭제");
    QTest::newRow("R") << QChar(u'R') << QStringLiteral("이름변경");
    QTest::newRow("C") << QChar(u'C') << QStringLiteral("복사");
    QTest::newRow("U") << QChar(u'U') << QStringLiteral("충돌");
    QTest::newRow("?") << QChar(u'?') << QStringLiteral("신규");
    // A letter without a label of its own comes back as it is, so an unlisted status still shows
    // something.
    QTest::newRow("T labels itself") << QChar(u'T') << QStringLiteral("T");
}

void ModelTest::fileChangeLabels()
{
    QFETCH(QChar, status);
    // This local hides the free function label, but the qualified call below still reaches the
    // static one.
    QFETCH(QString, label);
    QCOMPARE(FileChange::label(status), label);
}

void ModelTest::identities()
{
    // The prefix keeps a remote and a local branch of equal name apart. The extra parentheses are
    // needed because the macro would otherwise split its arguments at the commas inside the
    // braces.
    QCOMPARE((BranchInfo{QStringLiteral("origin/x"), false, true}).identity(), QStringLiteral("r:origin/x"));
    QCOMPARE((BranchInfo{QStringLiteral("x"), true, false}).identity(), QStringLiteral("l:x"));
    // A rename shows both names in path, while the third value keeps the new name alone. Identity
    // joins status and shown path: "R100" and "a → b" give "R100a → b".
    const FileChange rename{QStringLiteral("R100"), renameDisplayPath(QStringLiteral("a"), QStringLiteral("b")),
                            QStringLiteral("b")};
    QCOMPARE(rename.path, QStringLiteral("a \u2192 b"));
    QCOMPARE(rename.identity(), QStringLiteral("R100a \u2192 b"));

    RepoEntry a{QUuid::createUuid(), QStringLiteral("/x"), std::nullopt};
    // The copy keeps the UUID, so changing only the group leaves identity equal while the entries
    // compare unequal.
    RepoEntry b = a;
    b.group = QStringLiteral("work");
    QCOMPARE(a.identity(), b.identity());
    QVERIFY(a != b);
    // The set goes by full equality, not by identity: the second a is dropped as a duplicate, b
    // stays, and 2 remain.
    QSet<RepoEntry> set{a, b, a};
    QCOMPARE(set.size(), 2);
}

void ModelTest::entryReading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("valid");
    // Null and empty differ here: QString() stands for no group, whereas an empty but non-null
    // string would count as a group that is present.
    QTest::addColumn<QString>("group"); // null: absent
    const QByteArray id = "\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"";
    QTest::newRow("no group") << QByteArray("{" + id + ",\"path\":\"/r\"}") << true << QString();
    // An explicit JSON null reads the same as a missing key.
    QTest::newRow("null group") << QByteArray("{" + id + ",\"path\":\"/r\",\"group\":null}") << true << QString();
    QTest::newRow("group") << QByteArray("{" + id + ",\"path\":\"/r\",\"group\":\"일\"}") << true << QStringLiteral("일");
    QTest::newRow("lower-case id") << QByteArray("{\"id\":\"6f9619ff-8b86-d011-b42d-00c04fc964ff\",\"path\":\"/r\"}") << true << QString();
    // The all-zero id is valid input, so a null QUuid cannot by itself serve as the sign of a
    // failed parse.
    QTest::newRow("nil id") << QByteArray("{\"id\":\"00000000-0000-0000-0000-000000000000\",\"path\":\"/r\"}") << true << QString();
    QTest::newRow("missing path") << QByteArray("{" + id + "}") << false << QString();
    QTest::newRow("numeric path") << QByteArray("{" + id + ",\"path\":3}") << false << QString();
    QTest::newRow("missing id") << QByteArray("{\"path\":\"/r\"}") << false << QString();
    QTest::newRow("id not a uuid") << QByteArray("{\"id\":\"abc\",\"path\":\"/r\"}") << false << QString();
    // QUuid::fromString accepts braces on its own, so refusing them takes a separate check in the
    // reader.
    QTest::newRow("braced id") << QByteArray("{\"id\":\"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\",\"path\":\"/r\"}") << false << QString();
    // A group of the wrong type rejects the whole entry; it is not quietly treated as absent.
    QTest::newRow("numeric group") << QByteArray("{" + id + ",\"path\":\"/r\",\"group\":5}") << false << QString();
    QTest::newRow("not an object") << QByteArray("[1]") << false << QString();
}

void ModelTest::entryReading()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, valid);
    QFETCH(QString, group);
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // A document is not a value, so it is unwrapped first. "[1]" arrives as an array, which lets
    // the reader's own check for an object be tested.
    const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    const auto entry = RepoEntry::fromJson(value);
    QCOMPARE(entry.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(entry->path, QStringLiteral("/r"));
    // Presence is compared before the text, so a lost group fails here and is not skipped by the
    // condition below.
    QCOMPARE(entry->group.has_value(), !group.isNull());
    if (entry->group)
        QCOMPARE(*entry->group, group);
}

void ModelTest::entryWriting()
{
    RepoEntry entry{QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff")), QStringLiteral("/r s"),
                    std::nullopt};
    // The id goes in as lower case and is written in upper case without braces. A missing group
    // writes no key at all, not a null. QJsonObject keeps its keys sorted, so the exact bytes can
    // be compared.
    QCOMPARE(QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact),
             QByteArray("{\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\",\"path\":\"/r s\"}"));
    entry.group = QStringLiteral("업무");
    // The second half sends a non-ASCII group through both directions and expects an equal entry.
    const auto back = RepoEntry::fromJson(entry.toJson());
    QVERIFY(back);
    QCOMPARE(*back, entry);
}

void ModelTest::diffSelection()
{
    const CommitInfo c{QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("me"), QDateTime::fromSecsSinceEpoch(5),
                       QStringLiteral("s")};
    const FileChange f{QStringLiteral("M"), QStringLiteral("p"), QStringLiteral("p")};
    const WorkingChange w{u'M', u' ', QStringLiteral("p"), QStringLiteral("p")};
    // A working-tree selection belongs to no commit, so callers must be ready for an empty result.
    QVERIFY(!DiffSelection::working(w).commitOf());
    QCOMPARE(DiffSelection::commit(c).commitOf(), c);
    QCOMPARE(DiffSelection::commitFile(c, f).commitOf(), c);
    // Both selections carry the same commit, yet they must differ: the kind of selection is part
    // of equality.
    QVERIFY(DiffSelection::commit(c) != DiffSelection::commitAll(c));
    QVERIFY(DiffSelection::commitFile(c, f) == DiffSelection::commitFile(c, f));
}

void ModelTest::graphCommitEquality()
{
    GraphCommit a{QStringLiteral("h"), {QStringLiteral("p")}, QStringLiteral("me"), QDateTime::fromSecsSinceEpoch(1), {}, QStringLiteral("s")};
    GraphCommit b = a;
    QCOMPARE(a, b);
    // Even an empty parent string counts as one more parent, so the lists differ in length and the
    // commits are unequal.
    b.parents.append(QString());
    QVERIFY(a != b);
}

void ModelTest::fetchMarkKeptAcrossARestart_data()
{
    // The saved state brings back whose fetch failed and what it wanted.
    QTest::addColumn<bool>("needsLogin");
    QTest::addColumn<bool>("byUser");
    QTest::addColumn<QString>("help"); // how the mark's tool tip starts
    // The rows cover the four combinations of the two flags: byUser picks the opening words,
    // needsLogin picks between wanting a login and having failed.
    QTest::newRow("an auto-fetch wanting a login") << true << false << QStringLiteral("자동 Fetch에 로그인이 필요합니다");
    QTest::newRow("the user's Fetch wanting a login") << true << true << QStringLiteral("직접 실행한 Fetch에 로그인이 필요합니다");
    QTest::newRow("an auto-fetch that failed") << false << false << QStringLiteral("자동 Fetch가 실패했습니다");
    QTest::newRow("the user's Fetch that failed") << false << true << QStringLiteral("직접 실행한 Fetch가 실패했습니다");
}

void ModelTest::fetchMarkKeptAcrossARestart()
{
    QFETCH(bool, needsLogin);
    QFETCH(bool, byUser);
    QFETCH(QString, help);
    RepoSnapshot s;
    s.branch = QStringLiteral("main");
    s.hasUpstream = true;
    FetchProblem problem;
    problem.words = QStringLiteral("인증에 실패했습니다");
    problem.needsLogin = needsLogin;
    problem.byUser = byUser;
    problem.at = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    s.fetchProblem = problem;
    // What follows looks at the copy read back, not at s, so a field left out of the JSON shows up
    // as a failure.
    const std::optional<RepoSnapshot> back = SnapshotJson::fromJson(SnapshotJson::toJson(s));
    QVERIFY(back && back->fetchProblem);
    // The flags are compared before the badge is built, so a lost flag is reported as such and not
    // as puzzling wording.
    QCOMPARE(back->fetchProblem->byUser, byUser);
    QCOMPARE(back->fetchProblem->needsLogin, needsLogin);
    const std::optional<WorkBadge> mark = fetchBadge(*back);
    QVERIFY(mark);
    // Only the start is fixed, leaving the rest of the tip free to change; on failure the second
    // argument prints the full text.
    QVERIFY2(mark->help.startsWith(help), qPrintable(mark->help));
}

QTEST_GUILESS_MAIN(ModelTest)
#include "tst_model.moc"
