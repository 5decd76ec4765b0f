/*
 * Formats dates for display in the application's locale, mostly through ICU. patternFormatter
 * finds or makes the formatter for a set of date fields, and format applies it, falling back to
 * ISO text when there is none. smartTime picks the fields by how far back the day lies. The
 * formatter cache is a static without a lock, so calls that reach it have to come from one thread.
 */
#include "DateTexts.h"

#include "Localization.h"
#include "RelativeDate.h"

#include <QCoreApplication>
#include <QHash>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace velmara::DateTexts {

namespace {

struct DateText {
    Q_DECLARE_TR_FUNCTIONS(RepoCardView)
};

QString fromIcu(const icu::UnicodeString &text)
{
    // Both sides hold UTF-16, so the units are copied unchanged. The length is passed because the
    // ICU buffer need not end in a null.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

icu::Locale appLocale()
{
    UErrorCode status = U_ZERO_ERROR;
    return icu::Locale::forLanguageTag(Localization::localeName().toStdString(), status);
}

UDate toIcu(const QDateTime &date)
{
    return UDate(date.toMSecsSinceEpoch());
}

// Formatters are made once per pattern and shared by every card and row.
icu::DateFormat *patternFormatter(const char *skeleton)
{
    static QHash<QByteArray, std::shared_ptr<icu::DateFormat>> cache;
    // The locale name is part of the key, so after a change of language new formatters are made
    // instead of reusing the old ones.
    const QByteArray key = QByteArray(skeleton) + '|' + Localization::localeName().toUtf8();
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return it->get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = appLocale();
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    std::shared_ptr<icu::DateFormat> formatter;
    if (U_SUCCESS(status)) {
        // The skeleton only names the wanted fields; the generator puts them in the order and with
        // the separators of the locale.
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
        formatter = std::make_shared<icu::SimpleDateFormat>(pattern, locale, status);
    }
    // A null is cached too, so a failed generator is not tried again for this key. The cache keeps
    // ownership of what it hands out.
    cache.insert(key, formatter);
    return formatter.get();
}

QString format(icu::DateFormat *formatter, const QDateTime &date)
{
    if (!formatter)
        return date.toString(Qt::ISODate);
    icu::UnicodeString out;
    formatter->format(toIcu(date), out);
    return fromIcu(out);
}

} // namespace

QString relative(const QDateTime &date)
{
    return RelativeDate::text(date, QDateTime::currentDateTime(), Localization::localeName());
}

QString smartTime(const QDateTime &date, const QDateTime &now)
{
    // Local calendar days are compared, not hours: at 00:10, a date twenty minutes back is already
    // yesterday's.
    const QDate day = date.toLocalTime().date();
    const QDate today = now.toLocalTime().date();
    const QString time = format(patternFormatter("Hm"), date);
    if (day == today)
        return DateText::tr("오늘 %1").arg(time);
    if (day == today.addDays(-1))
        return DateText::tr("어제 %1").arg(time);
    if (day.year() == today.year())
        return format(patternFormatter("MMMdHm"), date);
    return format(patternFormatter("yMMMdHm"), date);
}

QString full(const QDateTime &date)
{
    static std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kFull, icu::DateFormat::kMedium, appLocale()));
    return format(formatter.get(), date);
}

} // namespace velmara::DateTexts
