#include "RepoSnapshot.h"
#include "RepoState.h"

#include <QCoreApplication>

namespace velmara {

namespace {
struct RepoStateText {
    Q_DECLARE_TR_FUNCTIONS(RepoState)
};
} // namespace

QString label(RepoState state)
{
    switch (state) {
    case RepoState::Checking: return RepoStateText::tr("확인 중");
    case RepoState::UpToDate: return RepoStateText::tr("최신");
    case RepoState::HasChanges: return RepoStateText::tr("변경 있음");
    case RepoState::NeedsPush: return RepoStateText::tr("푸시 대기");
    case RepoState::NeedsPull: return RepoStateText::tr("당김 필요");
    case RepoState::Diverged: return RepoStateText::tr("갈라짐");
    case RepoState::NoUpstream: return RepoStateText::tr("업스트림 없음");
    case RepoState::Error: return RepoStateText::tr("오류");
    }
    return {};
}

QString caseName(RepoState state)
{
    switch (state) {
    case RepoState::Checking: return QStringLiteral("checking");
    case RepoState::UpToDate: return QStringLiteral("upToDate");
    case RepoState::HasChanges: return QStringLiteral("hasChanges");
    case RepoState::NeedsPush: return QStringLiteral("needsPush");
    case RepoState::NeedsPull: return QStringLiteral("needsPull");
    case RepoState::Diverged: return QStringLiteral("diverged");
    case RepoState::NoUpstream: return QStringLiteral("noUpstream");
    case RepoState::Error: return QStringLiteral("error");
    }
    return {};
}

RepoState RepoSnapshot::state() const
{
    // Order is the rule: a loading placeholder hides an error, and pending
    // pushes or pulls hide uncommitted changes.
    if (isLoading)
        return RepoState::Checking;
    if (errorMessage)
        return RepoState::Error;
    if (ahead >= 1)
        return behind > 0 ? RepoState::Diverged : RepoState::NeedsPush;
    if (behind > 0)
        return RepoState::NeedsPull;
    if (changedCount > 0)
        return RepoState::HasChanges;
    return hasUpstream ? RepoState::UpToDate : RepoState::NoUpstream;
}

} // namespace velmara
