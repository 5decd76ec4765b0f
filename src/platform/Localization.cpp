#include "Localization.h"

#include <cctype>
#include <cstring>
#include <optional>
#include <iterator>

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

namespace velmara {

namespace {

// Whether the syllable spoken last ends in a consonant, and whether that is
// ㄹ (which takes 로 like a vowel); none when it cannot be told.
struct Ending {
    bool consonant = false;
    bool rieul = false;
};

bool isLatin(QChar c)
{
    return c.unicode() < 0x80 && std::isalpha(int(c.unicode()));
}

// The last character of `word` as read aloud, `before` being the one before it.
std::optional<Ending> spokenEnding(QChar c, QChar before)
{
    const char16_t u = c.unicode();
    if (u >= 0xAC00 && u <= 0xD7A3) {
        const int final = (u - 0xAC00) % 28;
        return Ending{final != 0, final == 8};
    }
    if (u < 0x80 && std::isdigit(int(u))) {
        // 영 일 이 삼 사 오 육 칠 팔 구
        static constexpr Ending digits[] = {{true, false}, {true, true},  {false, false}, {true, false}, {false, false},
                                            {false, false}, {true, false}, {true, true},  {true, true},  {false, false}};
        return digits[u - u'0'];
    }
    if (!isLatin(c))
        return std::nullopt;
    const char last = char(std::tolower(int(u)));
    if (!isLatin(before)) {
        // A letter on its own is read by its name: 엘, 엠, 엔, 알 end in a consonant.
        if (last == 'l' || last == 'r')
            return Ending{true, true};
        return Ending{last == 'm' || last == 'n', false};
    }
    // A word, as it is usually said in Korean: html(엘), main(메인), git(깃),
    // but user(유저), test(테스트), tag(태그).
    const char previous = char(std::tolower(int(before.unicode())));
    const bool afterVowel = std::strchr("aeiou", previous) != nullptr;
    if (last == 'l')
        return Ending{true, true};
    if (last == 'm' || last == 'n' || (last == 'g' && previous == 'n'))
        return Ending{true, false};
    if (afterVowel && std::strchr("kptbc", last))
        return Ending{true, false};
    return Ending{false, false};
}

} // namespace

QString withParticles(const QString &text)
{
    // Both forms as the Korean texts write them, the one after a consonant first.
    struct Pair {
        const char16_t *written;
        const char16_t *afterConsonant;
        const char16_t *afterVowel;
    };
    static constexpr Pair pairs[] = {
        {u"은(는)", u"은", u"는"}, {u"이(가)", u"이", u"가"}, {u"을(를)", u"을", u"를"},
        {u"과(와)", u"과", u"와"}, {u"(으)로", u"으로", u"로"},
    };
    if (!text.contains(u'('))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const Pair *found = nullptr;
        for (const Pair &pair : pairs) {
            if (QStringView(text).mid(i).startsWith(QStringView(pair.written))) {
                found = &pair;
                break;
            }
        }
        if (!found) {
            out += text.at(i++);
            continue;
        }
        // The word's last spoken character: quotes and closing brackets are not read aloud.
        std::optional<Ending> ending;
        for (qsizetype j = out.size() - 1; j >= 0; --j) {
            const QChar c = out.at(j);
            if (c == u'\'' || c == u'"' || c == u')' || c == u']' || c == u'}' || c == u'>' || c == u'\u2019' || c == u'\u201d')
                continue;
            ending = spokenEnding(c, j > 0 ? out.at(j - 1) : QChar());
            break;
        }
        const QString written = QString::fromUtf16(found->written);
        i += written.size();
        if (!ending) {
            out += written;
            continue;
        }
        const bool rieulTakesRo = found == &pairs[std::size(pairs) - 1] && ending->rieul;
        out += QString::fromUtf16(ending->consonant && !rieulTakesRo ? found->afterConsonant : found->afterVowel);
    }
    return out;
}

} // namespace velmara
