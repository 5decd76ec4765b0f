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
};

void LocalizationTest::chooseLanguage_data()
{
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("language");
    QTest::newRow("none") << QStringList{} << QStringLiteral("ko");
    QTest::newRow("korean") << QStringList{QStringLiteral("ko-KR")} << QStringLiteral("ko");
    QTest::newRow("english") << QStringList{QStringLiteral("en-US"), QStringLiteral("ko-KR")} << QStringLiteral("en");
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
    QCOMPARE(label(RepoState::NeedsPush), QStringLiteral("푸시 대기"));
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
    QTest::newRow("ko days") << qint64(3 * 86400 + 100) << QStringLiteral("ko-KR") << QStringLiteral("3일 전");
    QTest::newRow("ko hours") << qint64(2 * 3600) << QStringLiteral("ko-KR") << QStringLiteral("2시간 전");
    QTest::newRow("en minutes") << qint64(5 * 60 + 3) << QStringLiteral("en-US") << QStringLiteral("5 min. ago");
    QTest::newRow("en weeks") << qint64(15 * 86400) << QStringLiteral("en-US") << QStringLiteral("2 wk. ago");
    QTest::newRow("en years") << qint64(800 * 86400) << QStringLiteral("en-US") << QStringLiteral("2 yr. ago");
    QTest::newRow("ko future") << qint64(-120) << QStringLiteral("ko-KR") << QStringLiteral("2분 후");
}

void LocalizationTest::relativeDate()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1800000000, Qt::UTC);
    QCOMPARE(RelativeDate::text(now.addSecs(-secondsAgo), now, locale), text);
}

QTEST_GUILESS_MAIN(LocalizationTest)
#include "tst_localization.moc"
