/*
 * Supplies the wording and small decisions for an interrupted git operation and for a pull that
 * needs confirming. Each function works from its arguments alone: the operation picks the text,
 * and the conflict count decides between resolving and continuing. sides() also maps the user's
 * "mine" and "theirs" onto git's sides.
 */
#include "OperationRules.h"
#include "platform/Localization.h"

#include <QCoreApplication>

namespace velmara::OperationRules {

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(OperationRules)
};
} // namespace

// The labels are the same for each operation; the mapping and the explanation vary. Outside a
// rebase the defaults in Sides stand, mine being Ours and theirs being Theirs.
Sides sides(RepoOperation operation, const QString &branch)
{
    Sides s;
    s.mine = Text::tr("내 것 사용");
    s.theirs = Text::tr("상대 것 사용");
    switch (operation) {
    case RepoOperation::Rebase:
        // Git replays the user's commits onto the other branch, so choosing "mine" has to take
        // git's Theirs. Both fields are swapped together, or the two choices would select the same
        // side.
        s.mineIs = GitService::Side::Theirs;
        s.theirsIs = GitService::Side::Ours;
        s.explanation = Text::tr("리베이스 중에는 '내 것'이 다시 적용하고 있는 %1의 커밋이고, '상대 것'이 그 아래에 놓일 "
                                 "브랜치입니다 (git의 ours와 theirs는 이때 반대로 쓰입니다).")
                            .arg(branch);
        break;
    case RepoOperation::Merge:
        s.explanation = Text::tr("'내 것'은 지금 브랜치 %1, '상대 것'은 병합해 들어오는 쪽입니다.").arg(branch);
        break;
    case RepoOperation::CherryPick:
    case RepoOperation::Revert:
        s.explanation = Text::tr("'내 것'은 지금 브랜치 %1, '상대 것'은 적용하려는 커밋의 변경입니다.").arg(branch);
        break;
    case RepoOperation::ApplyMailbox:
        s.explanation = Text::tr("'내 것'은 지금 브랜치 %1, '상대 것'은 적용하려는 패치입니다.").arg(branch);
        break;
    // A bisect has no two sides to choose from, so the explanation stays empty.
    case RepoOperation::Bisect: break;
    }
    return s;
}

QString state(RepoOperation operation, qsizetype conflicts)
{
    // Tested before the count, so a bisect gets its own text whatever `conflicts` is.
    if (operation == RepoOperation::Bisect)
        return Text::tr("이분 탐색 중입니다. 꺼낸 커밋을 확인해 좋음이나 나쁨으로 표시하세요. 끝내면 시작하기 전의 브랜치로 돌아갑니다.");
    if (conflicts > 0)
        return Text::tr("충돌한 파일 %n개: 파일마다 한쪽을 고르거나 편집기에서 고친 뒤 해결됨으로 표시하세요. 모두 해결하면 계속할 수 있습니다.",
                        nullptr, int(conflicts));
    return Text::tr("충돌이 모두 해결되었습니다. 계속을 누르면 git이 준비한 메시지로 이어 갑니다.");
}

bool canContinue(RepoOperation operation, qsizetype conflicts)
{
    // Agrees with state(): the text inviting the user to continue appears in exactly the cases
    // where this is true.
    return operation != RepoOperation::Bisect && conflicts == 0;
}

QString abortLabel(RepoOperation operation)
{
    return operation == RepoOperation::Bisect ? Text::tr("bisect 끝내기") : Text::tr("중단");
}

QString abortQuestion(RepoOperation operation, const QString &branch)
{
    switch (operation) {
    case RepoOperation::Merge:
        // Whether Korean takes 이 or 가 depends on the sound the name ends in, so the branch is
        // filled in before withParticles() gets the sentence.
        return withParticles(Text::tr("병합을 중단할까요? %1이(가) 병합 전으로 돌아가고, 충돌을 푼 내용과 이 병합에서 바뀐 파일이 모두 사라집니다.").arg(branch));
    case RepoOperation::Rebase:
        return withParticles(Text::tr("리베이스를 중단할까요? %1이(가) 리베이스 전의 커밋으로 돌아가고, 지금까지 다시 적용한 커밋과 충돌을 푼 내용이 사라집니다.")
            .arg(branch));
    case RepoOperation::CherryPick:
        return withParticles(Text::tr("체리픽을 중단할까요? %1이(가) 체리픽 전으로 돌아가고, 이미 적용한 커밋과 충돌을 푼 내용이 사라집니다.").arg(branch));
    case RepoOperation::Revert:
        return withParticles(Text::tr("되돌리기를 중단할까요? %1이(가) 되돌리기 전으로 돌아가고, 충돌을 푼 내용이 사라집니다.").arg(branch));
    case RepoOperation::ApplyMailbox:
        return withParticles(Text::tr("패치 적용을 중단할까요? %1이(가) 적용 전으로 돌아가고, 이미 적용한 패치가 사라집니다.").arg(branch));
    case RepoOperation::Bisect:
        return Text::tr("이분 탐색을 끝낼까요? 시작하기 전의 브랜치로 돌아갑니다. 표시한 good/bad 기록은 사라집니다.");
    }
    // Reached only by a value outside the cases above; the question is then empty.
    return {};
}

QString pullQuestion(bool rebase, const QString &branch, qint64 here, qint64 there)
{
    if (rebase)
        return Text::tr("리베이스로 당길까요? %1에만 있는 커밋 %2개를 원격의 새 커밋 %3개 위에 차례로 다시 적용합니다. 커밋의 해시가 바뀝니다. "
                        "충돌이 나면 멈추고 여기서 해결하거나 중단할 수 있습니다.")
            .arg(branch)
            .arg(here)
            .arg(there);
    // arg() fills the lowest-numbered marker left, not the first in the sentence. So %3 gets
    // `there` although it stands first, and both places of %1 get the branch.
    return Text::tr("병합으로 당길까요? 원격의 새 커밋 %3개를 %1에 병합 커밋 하나로 합칩니다. %1에만 있는 커밋 %2개는 그대로입니다. "
                    "충돌이 나면 멈추고 여기서 해결하거나 중단할 수 있습니다.")
        .arg(branch)
        .arg(here)
        .arg(there);
}

} // namespace velmara::OperationRules
