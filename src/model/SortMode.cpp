/*
 * Turns a sort mode into its stored word and its translated label, and a stored word back into a
 * mode. The way back runs rawValue over allSortModes, so each word is spelled once, and a mode
 * left out of that array could be written but not read back.
 */
#include "SortMode.h"

#include <QCoreApplication>

namespace velmara {

namespace {
struct SortModeText {
    Q_DECLARE_TR_FUNCTIONS(SortMode)
};
} // namespace

QString rawValue(SortMode mode)
{
    switch (mode) {
    case SortMode::Manual: return QStringLiteral("manual");
    case SortMode::Name: return QStringLiteral("name");
    case SortMode::RecentCommit: return QStringLiteral("recentCommit");
    case SortMode::Status: return QStringLiteral("status");
    }
    return {};
}

std::optional<SortMode> sortModeFromRaw(const QString &raw)
{
    for (SortMode mode : allSortModes) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString label(SortMode mode)
{
    switch (mode) {
    case SortMode::Manual: return SortModeText::tr("수동 (드래그로 정렬)");
    case SortMode::Name: return SortModeText::tr("이름순");
    case SortMode::RecentCommit: return SortModeText::tr("최근 커밋순");
    case SortMode::Status: return SortModeText::tr("푸시 대기 우선");
    }
    return {};
}

} // namespace velmara
