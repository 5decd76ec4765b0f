#pragma once

#include "model/RepoEntry.h"
#include "store/DashboardQuery.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QPushButton;

namespace velmara {

// The bulk push's question: each repository with commits to push, ticked,
// except a diverged one, whose push git would refuse until it is pulled:
// shown with why, left out unless the user ticks it.
class BulkPushConfirm : public QDialog
{
    Q_OBJECT
public:
    BulkPushConfirm(const QList<RepoEntry> &ahead, const DashboardQuery::Snapshots &snapshots, QWidget *parent = nullptr);

    QList<RepoEntry> chosen() const;
    QCheckBox *checkFor(const RepoEntry &entry) const;
    QPushButton *pushButton() const { return m_push; }
    QPushButton *cancelButton() const { return m_cancel; }

    // "name (↑2)", or "name (↑1 ↓2) — 갈라짐: …" for a diverged one.
    static QString rowText(const QString &name, const RepoSnapshot &snapshot);

private:
    void updateButton();

    QList<std::pair<RepoEntry, QCheckBox *>> m_rows;
    QPushButton *m_push;
    QPushButton *m_cancel;
};

} // namespace velmara
