#pragma once

#include "store/RepoStore.h"

#include <QDialog>

class QListWidget;
class QPushButton;

namespace velmara {

// What "모두 당기기" did, a row a repository: moved forward (how far, per
// branch), already up to date, left as it was and why, failed and why.
// A row opens its repository's window; a failure is explained in full.
class PullAllResults : public QDialog
{
    Q_OBJECT
public:
    PullAllResults(const QList<RepoStore::PullAllRow> &rows, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    void openRequested(const RepoEntry &entry);
    void failureRequested(const RepoEntry &entry, const GitFailure &failure);

private:
    void updateButtons();

    QList<RepoStore::PullAllRow> m_rows;
    QListWidget *m_list;
    QPushButton *m_open;
    QPushButton *m_details;
};

} // namespace velmara
