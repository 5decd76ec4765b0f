/*
 * Turns the distance between two times into one rounded-down number and unit, which ICU words for
 * the locale.
 */
#include "RelativeDate.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace velmara {

QString RelativeDate::text(const QDateTime &date, const QDateTime &now, const QString &localeName)
{
    const qint64 seconds = date.secsTo(now); // positive: in the past
    const qint64 magnitude = std::llabs(seconds);
    // ICU takes negative numbers as the past: 90 s ago becomes -1 minute.
    const qint64 sign = seconds >= 0 ? -1 : 1;

    qint64 value = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    const qint64 days = magnitude / 86400;
    if (magnitude < 60) {
        value = magnitude;
    } else if (magnitude < 3600) {
        value = magnitude / 60;
        unit = UDAT_REL_UNIT_MINUTE;
    } else if (magnitude < 86400) {
        value = magnitude / 3600;
        unit = UDAT_REL_UNIT_HOUR;
    } else if (days < 7) {
        value = days;
        unit = UDAT_REL_UNIT_DAY;
    } else if (days < 30) {
        value = days / 7;
        unit = UDAT_REL_UNIT_WEEK;
    } else if (days < 365) {
        // Months are a fixed 30 days and years 365, whatever the calendar says: 29 days give 4
        // weeks, 45 give 1 month, 364 give 12 months.
        value = days / 30;
        unit = UDAT_REL_UNIT_MONTH;
    } else {
        value = days / 365;
        unit = UDAT_REL_UNIT_YEAR;
    }

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(localeName.toStdString(), status);
    // ICU calls do nothing when handed a failed status, so an error from the tag must not reach
    // the formatter.
    status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE,
                                             status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString out;
    formatter.formatNumeric(double(sign * value), unit, out, status);
    if (U_FAILURE(status))
        return {};
    // The buffer need not be null-terminated, hence the explicit length; QString copies the UTF-16
    // text before `out` goes.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace velmara
