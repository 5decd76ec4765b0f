#include "Localization.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace velmara {

namespace {
QString &chosenLocale()
{
    static QString name = QStringLiteral("ko-KR");
    return name;
}
} // namespace

QString Localization::chooseLanguage(const QStringList &preferred)
{
    for (const QString &language : preferred) {
        if (language.startsWith(QStringLiteral("ko"), Qt::CaseInsensitive))
            return QStringLiteral("ko");
        if (language.startsWith(QStringLiteral("en"), Qt::CaseInsensitive))
            return QStringLiteral("en");
    }
    return QStringLiteral("ko");
}

QStringList Localization::preferredLanguages()
{
    QStringList languages = QLocale::system().uiLanguages();
    languages.removeAll(QStringLiteral("C"));
    return languages;
}

QString Localization::install(QCoreApplication &app, const QStringList &chosen)
{
    const QStringList preferred = chosen + preferredLanguages();
    const QString language = chooseLanguage(preferred);
    chosenLocale() = preferred.isEmpty() ? QStringLiteral("ko-KR") : preferred.first();

    if (language == QStringLiteral("en")) {
        auto *own = new QTranslator(&app);
        if (own->load(QStringLiteral(":/i18n/velmara_en.qm")))
            QCoreApplication::installTranslator(own);
    } else {
        // Qt's own dialogs and buttons in Korean as well.
        auto *qt = new QTranslator(&app);
        if (qt->load(QLocale(QLocale::Korean), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
    }
    return language;
}

QString Localization::translateEarly(const char *context, const char *source, const QStringList &chosen)
{
    if (chooseLanguage(chosen + preferredLanguages()) == QStringLiteral("en")) {
        QTranslator english;
        if (english.load(QStringLiteral(":/i18n/velmara_en.qm"))) {
            const QString text = english.translate(context, source);
            if (!text.isEmpty())
                return text;
        }
    }
    return QString::fromUtf8(source);
}

QString Localization::localeName()
{
    return chosenLocale();
}

} // namespace velmara
