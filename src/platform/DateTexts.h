#pragma once

#include <QDateTime>
#include <QString>

namespace velmara {

// The dates every view shows, in the application's locale.
namespace DateTexts {

// "3일 전": against now, abbreviated units.
QString relative(const QDateTime &date);
// "오늘 09:05", "어제 18:30", "3월 4일 09:05", "2025년 3월 4일 09:05".
QString smartTime(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime());
// Full date and medium time, for tool tips.
QString full(const QDateTime &date);

} // namespace DateTexts

} // namespace velmara
