#pragma once

#include "git/GitService.h"
#include "model/RepoState.h"

#include <QString>

namespace velmara::OperationRules {

// What an interrupted operation's two sides are called, in the user's
// words, and which of git's sides each is. During a rebase git's "ours" is
// the branch being rebased onto and "theirs" the user's commit being
// replayed: the words follow the user, not git.
struct Sides {
    QString mine;        // "내 것 사용"
    QString theirs;      // "상대 것 사용"
    QString explanation; // which is which, in a sentence
    GitService::Side mineIs = GitService::Side::Ours;
    GitService::Side theirsIs = GitService::Side::Theirs;
};
Sides sides(RepoOperation operation, const QString &branch);

// The operation's state, in place of git's own hint.
QString state(RepoOperation operation, qsizetype conflicts);
// "계속" needs every conflict resolved; a bisect has no continue.
bool canContinue(RepoOperation operation, qsizetype conflicts);
// The question before "중단", naming what is undone.
QString abortQuestion(RepoOperation operation, const QString &branch);
QString abortLabel(RepoOperation operation);

// The question before a pull that merges or rebases, with the counts read
// at the click: `here` commits only on the branch, `there` only upstream.
QString pullQuestion(bool rebase, const QString &branch, qint64 here, qint64 there);

} // namespace velmara::OperationRules
