/*
 * Checks the text that users read: which language is chosen from an ordered list of preferences,
 * how the English table replaces Korean source strings, how a time gap is worded, and how a
 * particle written in both forms is cut down to one. A slot ending in _data fills a table, and
 * QtTest then runs the slot of the matching name once per row, where QFETCH reads the columns by
 * name and type. The English check is the one that changes application-wide state, so it installs
 * and removes its translator within itself.
 */
#include "model/RepoState.h"
#include "platform/Localization.h"
#include "platform/RelativeDate.h"

#include <QCoreApplication>
#include <QTest>
#include <QTranslator>

using namespace velmara;

class LocalizationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void chooseLanguage_data();
    void chooseLanguage();
    void englishTable();
    void relativeDate_data();
    void relativeDate();
    void particles_data();
    void particles();
};

void LocalizationTest::chooseLanguage_data()
{
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("language");
    // An empty list falls back to Korean, the same result as a list holding only unsupported
    // languages such as fr-FR.
    QTest::newRow("none") << QStringList{} << QStringLiteral("ko");
    QTest::newRow("korean") << QStringList{QStringLiteral("ko-KR")} << QStringLiteral("ko");
    QTest::newRow("english") << QStringList{QStringLiteral("en-US"), QStringLiteral("ko-KR")} << QStringLiteral("en");
    // An unsupported entry is passed over instead of ending the search: de-DE is skipped and en-GB
    // decides. The region does not matter, as en-GB and en-US both give "en".
    QTest::newRow("first supported wins") << QStringList{QStringLiteral("de-DE"), QStringLiteral("en-GB")} << QStringLiteral("en");
    QTest::newRow("unsupported only") << QStringList{QStringLiteral("fr-FR")} << QStringLiteral("ko");
}

void LocalizationTest::chooseLanguage()
{
    QFETCH(QStringList, preferred);
    QFETCH(QString, language);
    QCOMPARE(Localization::chooseLanguage(preferred), language);
}

void LocalizationTest::englishTable()
{
    // Read before a translator is installed, this fixes the Korean source text as the starting
    // point, so the later change can only come from the table.
    QCOMPARE(label(RepoState::NeedsPush), QStringLiteral("푸시 대기"));
    // A failed QCOMPARE returns from the slot at once; the destructor of this local then takes the
    // translator out of the application, so later slots still see Korean.
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(":/i18n/velmara_en.qm")));
    QCoreApplication::installTranslator(&english);
    QCOMPARE(label(RepoState::NeedsPush), QStringLiteral("Ready to push"));
    QCoreApplication::removeTranslator(&english);
    QCOMPARE(label(RepoState::NeedsPush), QStringLiteral("푸시 대기"));
}

void LocalizationTest::relativeDate_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // 259300 seconds are 3 days and 100 seconds; the remainder is dropped, not rounded up.
    QTest::newRow("ko days") << qint64(3 * 86400 + 100) << QStringLiteral("ko-KR") << QStringLiteral("3일 전");
    QTest::newRow("ko hours") << qint64(2 * 3600) << QStringLiteral("ko-KR") << QStringLiteral("2시간 전");
    QTest::newRow("en minutes") << qint64(5 * 60 + 3) << QStringLiteral("en-US") << QStringLiteral("5 min. ago");
    // 15 days make 2 whole weeks and a day, so weeks take over from days here.
    QTest::newRow("en weeks") << qint64(15 * 86400) << QStringLiteral("en-US") << QStringLiteral("2 wk. ago");
    QTest::newRow("en years") << qint64(800 * 86400) << QStringLiteral("en-US") << QStringLiteral("2 yr. ago");
    // A negative age lies ahead of now: the sign is flipped again below, giving now plus 120
    // seconds, and 전 becomes 후.
    QTest::newRow("ko future") << qint64(-120) << QStringLiteral("ko-KR") << QStringLiteral("2분 후");
}

void LocalizationTest::relativeDate()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    // A fixed instant passed in as now keeps the results independent of the clock.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    QCOMPARE(RelativeDate::text(now.addSecs(-secondsAgo), now, locale), text);
}

void LocalizationTest::particles_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a syllable with a final consonant") << QStringLiteral("충돌 중인 파일은(는) 나눌 수 없습니다")
                                                       << QStringLiteral("충돌 중인 파일은 나눌 수 없습니다");
    QTest::newRow("a syllable without one") << QStringLiteral("브랜치이(가) 돌아갑니다") << QStringLiteral("브랜치가 돌아갑니다");
    // ㄹ is a final consonant, yet it takes 로 like a vowel does, so this pair needs a rule of its
    // own.
    QTest::newRow("ㄹ takes 로") << QStringLiteral("파일(으)로 옮깁니다") << QStringLiteral("파일로 옮깁니다");
    QTest::newRow("another final consonant takes 으로") << QStringLiteral("원본(으)로") << QStringLiteral("원본으로");
    QTest::newRow("a vowel takes 로") << QStringLiteral("브랜치(으)로") << QStringLiteral("브랜치로");
    QTest::newRow("a Latin name read aloud: main") << QStringLiteral("main이(가) 돌아갑니다") << QStringLiteral("main이 돌아갑니다");
    QTest::newRow("a Latin name read aloud: a.txt") << QStringLiteral("a.txt을(를) 지웁니다") << QStringLiteral("a.txt를 지웁니다");
    QTest::newRow("l is read 엘: 로") << QStringLiteral("feature/html(으)로") << QStringLiteral("feature/html로");
    // Both this word and a.txt end in t, but here the result is 을, not 를: the ending is judged by
    // how the word is said, not by its last letter.
    QTest::newRow("a word as it is said: commit") << QStringLiteral("commit을(를)") << QStringLiteral("commit을");
    QTest::newRow("a word as it is said: test") << QStringLiteral("test은(는)") << QStringLiteral("test는");
    QTest::newRow("a word as it is said: user") << QStringLiteral("user이(가)") << QStringLiteral("user가");
    QTest::newRow("a letter on its own by its name") << QStringLiteral("브랜치 M을(를)") << QStringLiteral("브랜치 M을");
    QTest::newRow("a digit read aloud") << QStringLiteral("버전 3과(와) 4") << QStringLiteral("버전 3과 4");
    QTest::newRow("quotes are not read") << QStringLiteral("'vim'을(를) 찾을 수 없습니다") << QStringLiteral("'vim'을 찾을 수 없습니다");
    // The bracket is skipped and 정, which has a final consonant, decides.
    QTest::newRow("a closing bracket is not read") << QStringLiteral("stash@{0} (수정)을(를) 삭제할까요?")
                                                   << QStringLiteral("stash@{0} (수정)을 삭제할까요?");
    QTest::newRow("several in one text") << QStringLiteral("git이(가) 파일을(를) 바꿨습니다") << QStringLiteral("git이 파일을 바꿨습니다");
    // With nothing readable before the pair, both forms stay, since either choice could be wrong.
    QTest::newRow("a word that cannot be read keeps both") << QStringLiteral("'~'은(는)") << QStringLiteral("'~'은(는)");
    QTest::newRow("at the very start: both") << QStringLiteral("은(는)") << QStringLiteral("은(는)");
    // Brackets alone do not make a pair; "(merge)" must come through unchanged.
    QTest::newRow("English is left alone") << QStringLiteral("A conflicted file (merge) cannot be split")
                                          << QStringLiteral("A conflicted file (merge) cannot be split");
}

void LocalizationTest::particles()
{
    QFETCH(QString, written);
    QFETCH(QString, shown);
    QCOMPARE(withParticles(written), shown);
}

// Creates a QCoreApplication without a GUI, which installTranslator needs.
QTEST_GUILESS_MAIN(LocalizationTest)
#include "tst_localization.moc"
