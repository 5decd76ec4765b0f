/*
 * Opens the dashboard's dialogs and hands their answers to the store: a new group, a bulk push,
 * and folders to add or to scan. The prompts here don't wait for the answer; it arrives later
 * through the accepted signal, so cancelling changes nothing. The folder choosers are left to
 * FolderPanels, which gets the group passed in.
 */
#include "DashboardView.h"
#include "DashboardParts.h"
#include "views/common/ColorRoles.h"
#include "views/common/NamePrompt.h"

#include "BulkPushConfirm.h"
#include "CardGridView.h"
#include "FolderPanels.h"
#include "views/common/PlainText.h"
#include "RepoListModel.h"
#include "platform/DateTexts.h"
#include "platform/UrlOpener.h"
#include "platform/Settings.h"
#include "store/DashboardQuery.h"
#include "store/RepoStore.h"
#include "views/common/Divider.h"

#include <QActionGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace velmara {

using namespace DashboardParts;

void DashboardView::openNewGroupPrompt(const std::optional<RepoEntry> &target)
{
    // The text given to quoted() brings the closing quote itself, so a folder name api reads 'api'
    // 저장소를 새 그룹에 넣습니다.
    const NamePrompt prompt = NamePrompt::make(
        this, {QStringLiteral("newGroupPrompt"), tr("새 그룹"),
               target ? quoted(DashboardQuery::folderName(target->path), tr("' 저장소를 새 그룹에 넣습니다"))
                      : tr("빈 그룹을 만듭니다. 그룹 탭이 선택된 상태에서 폴더를 추가하면 자동으로 이 그룹에 들어갑니다."),
               tr("그룹 이름 (예: 회사, 사이드, 인프라)"), tr("그룹 이름"), tr("만들기")});
    // Taken out of the local prompt because the handler runs after this function has returned.
    QLineEdit *field = prompt.field;
    QDialog *dialog = prompt.dialog;
    connect(dialog, &QDialog::accepted, this, [this, field, target] { createGroupFromPrompt(field->text(), target); });
    dialog->open();
}

void DashboardView::createGroupFromPrompt(const QString &typed, const std::optional<RepoEntry> &target)
{
    const QString name = RepoStore::trimmedGroupName(typed);
    if (name.isEmpty())
        return;
    // With a target, the repository goes into the group and the scope stays put; without one, the
    // new empty group becomes the scope.
    if (target) {
        m_store.setGroup(name, *target);
        return;
    }
    m_store.createGroup(name);
    setScope(name);
}

void DashboardView::confirmBulkPush()
{
    const QList<RepoEntry> ahead = groupAhead();
    // Nothing to push, or a push already under way: no box.
    if (ahead.isEmpty() || m_store.isBulkPushing())
        return;
    auto *box = new BulkPushConfirm(ahead, m_store.snapshots(), this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // chosen() is read on accept, and that list is pushed rather than ahead.
    connect(box, &QDialog::accepted, this, [this, box] { m_store.pushAllAhead(box->chosen()); });
    box->open();
}

void DashboardView::presentAddPanel(const std::optional<QString> &group)
{
    FolderPanels::presentAdd(m_store, group, this);
}

void DashboardView::presentScanPanel(const std::optional<QString> &group)
{
    FolderPanels::presentScan(m_store, group, this);
}

} // namespace velmara
