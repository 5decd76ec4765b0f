/*
 * Builds the two pages that stand in for the card grid and picks which page of m_content is shown.
 * buildEmptyState() makes a page that stays as built, while buildNoResults() keeps its label and
 * buttons in members because their text or visibility changes later. updateContent() fills those
 * members from the store, the search and the filter, so buildNoResults() must have run before it.
 * The buttons of both pages lead to the same add and scan panels, with or without a group.
 */
#include "DashboardView.h"
#include "DashboardParts.h"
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

QWidget *DashboardView::buildEmptyState()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(14);
    column->addStretch(1);
    auto *icon = new QLabel(page);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/square.grid.2x2.svg")).pixmap(44, 44));
    auto *title = new QLabel(tr("등록된 저장소가 없습니다"), page);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // Scaled from the label's own font: a base of 10 points gives 13.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
    title->setFont(titleFont);
    auto *text = new QLabel(tr("폴더를 추가하면 저장소마다 카드가 생기고,\n푸시할 내용이 있는 프로젝트를 한눈에 볼 수 있어요."), page);
    text->setAlignment(Qt::AlignCenter);
    ColorRoles::setTextRole(text, ColorRoles::Role::SecondaryText);
    for (QLabel *l : {icon, title, text})
        column->addWidget(l, 0, Qt::AlignHCenter);
    auto *add = new QPushButton(tr("폴더 추가…"), page);
    auto *scan = new QPushButton(tr("상위 폴더 스캔…"), page);
    connect(add, &QPushButton::clicked, this, [this] { presentAddPanel(std::nullopt); });
    connect(scan, &QPushButton::clicked, this, [this] { presentScanPanel(std::nullopt); });
    column->addLayout(buttonRow(add, scan));
    column->addStretch(1);
    return page;
}

QWidget *DashboardView::buildNoResults()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("noResults"));
    auto *column = new QVBoxLayout(page);
    column->setSpacing(12);
    column->addStretch(1);
    m_noResultsText = new QLabel(page);
    ColorRoles::setTextRole(m_noResultsText, ColorRoles::Role::SecondaryText);
    column->addWidget(m_noResultsText, 0, Qt::AlignHCenter);
    m_noResultsAdd = new QPushButton(page);
    m_noResultsScan = new QPushButton(tr("상위 폴더 스캔…"), page);
    // The scope is read at the click, not when the page is built, so one page serves whichever
    // group is chosen by then.
    connect(m_noResultsAdd, &QPushButton::clicked, this,
            [this] { presentAddPanel(DashboardQuery::currentGroup(scope())); });
    connect(m_noResultsScan, &QPushButton::clicked, this,
            [this] { presentScanPanel(DashboardQuery::currentGroup(scope())); });
    column->addLayout(buttonRow(m_noResultsAdd, m_noResultsScan));
    column->addStretch(1);
    return page;
}

void DashboardView::updateContent()
{
    // Checked before the row count, because the texts of the no-results page only make sense when
    // the store holds something to filter.
    if (m_store.entries().isEmpty()) {
        m_content->setCurrentIndex(0);
        return;
    }
    if (m_model->rowCount() == 0) {
        const bool searching = !m_model->search().isEmpty();
        // The search comes before the unfinished filter, and the filter before the group: with
        // both a search and the filter on, the text speaks of the search.
        m_noResultsText->setText(searching                     ? tr("검색 결과가 없습니다")
                                 : m_model->unfinishedOnly() ? tr("남은 작업이 없습니다. 모두 끝났습니다.")
                                                             : tr("이 그룹에 저장소가 없습니다"));
        const auto group = DashboardQuery::currentGroup(scope());
        // Adding is offered only where the group itself has nothing to show; under a search or the
        // filter, a new folder would not be the answer.
        const bool offerAdd = !searching && !m_model->unfinishedOnly() && group.has_value();
        m_noResultsAdd->setVisible(offerAdd);
        m_noResultsScan->setVisible(offerAdd);
        // Without a group the button keeps its old text, which is not seen because offerAdd is
        // false then.
        if (group)
            m_noResultsAdd->setText(PlainText::label(quoted(*group, tr("'에 폴더 추가…"))));
        m_content->setCurrentIndex(1);
        return;
    }
    m_content->setCurrentIndex(2);
}

} // namespace velmara
