#include "git/ChildProcess.h"
#include "git/StatusParsing.h"

#include <QTest>

using namespace velmara;

class StatusParsingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aheadBehind_data();
    void aheadBehind();
    void statusEntries_data();
    void statusEntries();
    void lastCommit_data();
    void lastCommit();
    void utf8_data();
    void utf8();
};

void StatusParsingTest::aheadBehind_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<qint64>("ahead");
    QTest::addColumn<qint64>("behind");
    QTest::newRow("ahead only") << QStringLiteral("3\t0\n") << qint64(3) << qint64(0);
    QTest::newRow("behind only") << QStringLiteral("0\t7") << qint64(0) << qint64(7);
    QTest::newRow("spaces and blank tokens") << QStringLiteral("  12   4 \n\n") << qint64(12) << qint64(4);
    QTest::newRow("one token") << QStringLiteral("5\n") << qint64(0) << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0) << qint64(0);
    QTest::newRow("bad first token") << QStringLiteral("x\t2") << qint64(0) << qint64(2);
    QTest::newRow("signed; a negative count is none") << QStringLiteral("+2\t-1") << qint64(2) << qint64(0);
    QTest::newRow("carriage return is not a separator") << QStringLiteral("1\t2\r\n") << qint64(1) << qint64(0);
    QTest::newRow("overflow") << QStringLiteral("99999999999999999999\t1") << qint64(0) << qint64(1);
}

void StatusParsingTest::aheadBehind()
{
    QFETCH(QString, output);
    QFETCH(qint64, ahead);
    QFETCH(qint64, behind);
    const auto parsed = StatusParsing::parseAheadBehind(output);
    QCOMPARE(parsed.ahead, ahead);
    QCOMPARE(parsed.behind, behind);
}

void StatusParsingTest::statusEntries_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<qint64>("count");
    QTest::newRow("two modified, one untracked") << QStringLiteral(" M a\n M b\n?? c\n") << qint64(3);
    QTest::newRow("rename counts once") << QStringLiteral("R  old -> new\n") << qint64(1);
    QTest::newRow("no final newline") << QStringLiteral(" M a") << qint64(1);
    QTest::newRow("blank lines skipped") << QStringLiteral("\n M a\n\n") << qint64(1);
    QTest::newRow("clean") << QString() << qint64(0);
}

void StatusParsingTest::statusEntries()
{
    QFETCH(QString, output);
    QFETCH(qint64, count);
    QCOMPARE(StatusParsing::countStatusEntries(output), count);
}

void StatusParsingTest::lastCommit_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<qint64>("seconds"); // -1: no date
    QTest::addColumn<QString>("subject"); // null: absent
    QTest::newRow("plain") << QStringLiteral("1700000000\tFix it\n") << qint64(1700000000) << QStringLiteral("Fix it");
    QTest::newRow("tab in subject") << QStringLiteral("1700000000\ta\tb\n") << qint64(1700000000) << QStringLiteral("a\tb");
    QTest::newRow("no tab") << QStringLiteral("1700000000\n") << qint64(-1) << QString();
    QTest::newRow("bad time keeps subject") << QStringLiteral("soon\tsubject") << qint64(-1) << QStringLiteral("subject");
    QTest::newRow("empty subject keeps the date") << QStringLiteral("1700000000\t\n") << qint64(1700000000) << QStringLiteral("");
    QTest::newRow("empty") << QString() << qint64(-1) << QString();
}

void StatusParsingTest::lastCommit()
{
    QFETCH(QString, output);
    QFETCH(qint64, seconds);
    QFETCH(QString, subject);
    const auto parsed = StatusParsing::parseLastCommit(output);
    QCOMPARE(parsed.date.has_value(), seconds >= 0);
    if (parsed.date)
        QCOMPARE(parsed.date->toSecsSinceEpoch(), seconds);
    QCOMPARE(parsed.subject.has_value(), !subject.isNull());
    if (parsed.subject)
        QCOMPARE(*parsed.subject, subject);
}

void StatusParsingTest::utf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("");
    QTest::newRow("korean") << QByteArray("\xed\x95\x9c\n") << QStringLiteral("한\n");
    QTest::newRow("invalid byte empties all") << QByteArray("ok\xff") << QStringLiteral("");
    QTest::newRow("truncated sequence") << QByteArray("a\xed\x95") << QStringLiteral("");
    QTest::newRow("byte order mark kept") << QByteArray("\xef\xbb\xbfx") << QStringLiteral("\ufeffx");
}

void StatusParsingTest::utf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString decoded = ChildProcess::decodeUtf8(bytes);
    QCOMPARE(decoded, text);
    QVERIFY(!decoded.isNull());
}

QTEST_GUILESS_MAIN(StatusParsingTest)
#include "tst_statusparsing.moc"
