/*
 * Builds the menus for adding folders, for a group and for a card, and the bar of group chips
 * above the cards. The menus are made afresh from the store's current state, and their actions
 * hold copies of the group or entry they were built for, so a later change of scope does not
 * redirect them. The chips connect the bar to the rest of the view: a click sets the scope, and a
 * context menu request on a group's chip opens the menu from buildChipMenu(). The bar is not
 * updated in place but replaced as a whole by rebuildGroupBar().
 */
#include "DashboardView.h"
#include "DashboardParts.h"
#include "views/common/OpenMenu.h"
#include "views/common/ColorRoles.h"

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

QMenu *DashboardView::buildAddMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const auto group = DashboardQuery::currentGroup(scope());
    if (group) {
        // The group is captured by value, so the panel opens for the group named in this entry.
        menu->addAction(PlainText::label(quoted(*group, tr("'에 폴더 추가…"))), this, [this, group] { presentAddPanel(group); });
        menu->addAction(PlainText::label(quoted(*group, tr("'에 상위 폴더 스캔해서 추가…"))), this,
                        [this, group] { presentScanPanel(group); });
    } else {
        menu->addAction(tr("폴더 선택해서 추가…"), this, [this] { presentAddPanel(std::nullopt); });
        menu->addAction(tr("상위 폴더 스캔해서 일괄 추가…"), this, [this] { presentScanPanel(std::nullopt); });
    }
    menu->addSeparator();
    menu->addAction(tr("새 그룹 만들기…"), this, [this] { openNewGroupPrompt(std::nullopt); });
    return menu;
}

QMenu *DashboardView::buildChipMenu(const QString &group, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addAction(PlainText::label(quoted(group, tr("'에 폴더 추가…"))), this, [this, group] { presentAddPanel(group); });
    menu->addAction(PlainText::label(quoted(group, tr("'에 상위 폴더 스캔해서 추가…"))), this, [this, group] { presentScanPanel(group); });
    menu->addSeparator();
    menu->addAction(tr("그룹 삭제"), this, [this, group] {
        // The scope leaves the group before the group is deleted, so the view does not stay
        // filtered to a name that is gone. The empty scope is the one the chip for all
        // repositories uses.
        if (scope() == group)
            setScope(QString());
        m_store.deleteGroup(group);
    });
    return menu;
}

QMenu *DashboardView::buildCardMenu(const RepoEntry &entry, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Actions act on the entry's id: a card removed while its menu is open
    // leaves them harmless.
    // Where the work is: the file manager, a terminal, the editor, the user's own actions.
    QMenu *open = menu->addMenu(tr("열기"));
    open->setObjectName(QStringLiteral("openIn"));
    // Without a snapshot of this repository yet, a default one stands in, so the menu can still be
    // built.
    OpenMenu::addActions(open, entry, m_store.snapshot(entry.id).value_or(RepoSnapshot{}), m_settings, this);
    menu->addAction(tr("새로고침"), this, [this, entry] {
        // The check keeps a refresh from starting for an entry that left the list while the menu
        // was open; the false means no fetch.
        if (m_store.indexOf(entry.id) >= 0)
            m_store.refresh(entry, false);
    });
    if (const auto snap = m_store.snapshot(entry.id); snap && snap->missing) {
        // The folder went away: where it went, or off the list (below).
        QAction *locate = menu->addAction(tr("폴더 찾기…"), this, [this, entry] { FolderPanels::presentLocate(m_store, entry, this); });
        locate->setObjectName(QStringLiteral("locateFolder"));
    }
    if (const auto snap = m_store.snapshot(entry.id); snap && snap->fetchProblem) {
        // The background does not try again after a failure that wants a
        // login: the user's own fetch may ask for it.
        QAction *now = menu->addAction(tr("지금 Fetch"), this, [this, entry] { fetchNow(entry); });
        now->setObjectName(QStringLiteral("fetchNow"));
    }
    // Moving to the top changes the manual order, so it is offered only while that order is in
    // force.
    if (DashboardQuery::effectiveSortMode(m_model->sortMode()) == SortMode::Manual)
        menu->addAction(tr("맨 위로 이동"), this, [this, entry] { m_store.moveToTop(entry); });

    QMenu *groups = menu->addMenu(tr("그룹 지정"));
    const QStringList names = m_store.groups();
    for (const QString &g : names) {
        QAction *a = groups->addAction(PlainText::label(g), this, [this, entry, g] { m_store.setGroup(g, entry); });
        a->setCheckable(true);
        // entry.group is optional: an entry without a group matches no name and nothing is
        // checked.
        a->setChecked(entry.group == g);
    }
    if (!names.isEmpty())
        groups->addSeparator();
    groups->addAction(tr("새 그룹…"), this, [this, entry] { openNewGroupPrompt(entry); });
    if (entry.group)
        groups->addAction(tr("그룹 해제"), this, [this, entry] { m_store.setGroup(std::nullopt, entry); });

    menu->addSeparator();
    QAction *remove = menu->addAction(tr("목록에서 제거"), this, [this, entry] { m_store.remove(entry); });
    remove->setObjectName(QStringLiteral("destructive"));
    return menu;
}

void DashboardView::rebuildGroupBar()
{
    const QStringList groups = m_store.groups();
    m_groupScroll->setVisible(!groups.isEmpty());
    m_groupDivider->setVisible(!groups.isEmpty());
    // Made without a parent, because the scroll area takes ownership of it at the end.
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(6);

    const QString current = scope();
    // The title is what the user reads; the token is the scope value that a click sets and that
    // decides which chip is checked. They differ for the chips of all and of ungrouped
    // repositories.
    auto chip = [&](const QString &title, const QString &token, qsizetype count) {
        auto *button = new QPushButton(PlainText::label(title) + QStringLiteral("  ") + QString::number(count), bar);
        // tr() fills in the number first and arg() the title after it, so a group name containing
        // %n stays as it is.
        button->setAccessibleName(tr("%1, 저장소 %n개", nullptr, int(count)).arg(title));
        button->setObjectName(QStringLiteral("chip:") + token);
        button->setCheckable(true);
        button->setChecked(current == token);
        button->setStyleSheet(current == token
                                  ? QStringLiteral("QPushButton { background: palette(highlight); color: white; border-radius: 12px;"
                                                   " padding: 5px 11px; font-weight: 600; }")
                                  : QStringLiteral("QPushButton { background: palette(base); border-radius: 12px; padding: 5px 11px; }"));
        connect(button, &QPushButton::clicked, this, [this, token] { setScope(token); });
        row->addWidget(button);
        return button;
    };

    qsizetype ungrouped = 0;
    for (const RepoEntry &e : m_store.entries())
        ungrouped += e.group ? 0 : 1;
    chip(tr("전체"), QString(), m_store.entries().size());
    for (const QString &g : groups) {
        // A group without repositories keeps its chip, with a count of 0.
        qsizetype count = 0;
        for (const RepoEntry &e : m_store.entries())
            count += e.group == g ? 1 : 0;
        QPushButton *button = chip(g, g, count);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this, [this, g, button](const QPoint &pos) {
            // The view is the parent, not the chip, so the menu does not depend on a bar that may
            // be replaced. popup() returns at once, which is why the menu lives on the heap and
            // deletes itself when closed.
            QMenu *menu = buildChipMenu(g, this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(button->mapToGlobal(pos));
        });
    }
    // The chip for ungrouped repositories appears only when there are some: with 5 entries, 3 of
    // them in groups, it shows 2.
    if (ungrouped > 0)
        chip(tr("미분류"), DashboardQuery::ungroupedScope, ungrouped);
    row->addStretch(1);
    // setWidget() deletes the bar that was there before, together with its chips. The new row is
    // filled by now, so the size hint below already counts the chips.
    m_groupScroll->setWidget(bar);
    m_groupScroll->setFixedHeight(bar->sizeHint().height());
}

} // namespace velmara
