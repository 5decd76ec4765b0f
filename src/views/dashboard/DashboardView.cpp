#include "DashboardView.h"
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

namespace {

const QString sortKey = QStringLiteral("sortMode");
const QString scopeKey = QStringLiteral("selectedGroup");
const QString densityKey = QStringLiteral("cardDensity");

QString quoted(const QString &group, const QString &rest)
{
    return u'\'' + group + rest;
}

// The centred pair of buttons under an empty grid.
QHBoxLayout *buttonRow(QPushButton *first, QPushButton *second)
{
    first->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch(1);
    return row;
}

} // namespace

DashboardView::DashboardView(RepoStore &store, Settings &settings, QWidget *parent)
    : QWidget(parent), m_store(store), m_settings(settings)
{
    setObjectName(QStringLiteral("dashboard"));
    m_model = new RepoListModel(store, this);
    m_model->setSortMode(settings.stringValue(sortKey));
    m_model->setScope(settings.stringValue(scopeKey));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider(this));

    m_storeFileNotice = new QLabel(this);
    m_storeFileNotice->setObjectName(QStringLiteral("storeFileNotice"));
    m_storeFileNotice->setWordWrap(true);
    m_storeFileNotice->setContentsMargins(16, 8, 16, 8);
    m_storeFileNotice->setStyleSheet(QStringLiteral("background: rgba(255,149,0,40);"));
    // Paths and git's words are shown as they are, never as markup.
    m_storeFileNotice->setTextFormat(Qt::PlainText);
    layout->addWidget(m_storeFileNotice);
    updateStoreNotice();
    connect(&store, &RepoStore::registryProblemChanged, this, &DashboardView::updateStoreNotice);

    m_groupScroll = new QScrollArea(this);
    m_groupScroll->setWidgetResizable(true);
    m_groupScroll->setFrameShape(QFrame::NoFrame);
    m_groupScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_groupScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_groupScroll->setObjectName(QStringLiteral("groupBar"));
    layout->addWidget(m_groupScroll);
    m_groupDivider = divider(this);
    layout->addWidget(m_groupDivider);

    m_content = new QStackedWidget(this);
    m_content->addWidget(buildEmptyState());
    m_content->addWidget(buildNoResults());
    m_grid = new CardGridView(*m_model, this);
    m_grid->setAccessibleName(tr("내 저장소"));
    m_content->addWidget(m_grid);
    layout->addWidget(m_content, 1);

    connect(m_grid, &CardGridView::cardClicked, this,
            [this](const QModelIndex &index) { Q_EMIT detailRequested(m_model->entryAt(index.row())); });
    connect(m_grid, &CardGridView::cardMenuRequested, this, [this](const QModelIndex &index, const QPoint &pos) {
        QMenu *menu = buildCardMenu(m_model->entryAt(index.row()), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(pos);
    });

    auto entriesChanged = [this] {
        validateGroupSelection();
        rebuildGroupBar();
        updateHeader();
        updateContent();
    };
    connect(&store, &RepoStore::entryInserted, this, entriesChanged);
    connect(&store, &RepoStore::entryUpdated, this, entriesChanged);
    connect(&store, &RepoStore::entryRemoved, this, entriesChanged);
    connect(&store, &RepoStore::entriesReset, this, entriesChanged);
    connect(&store, &RepoStore::namedGroupsChanged, this, [this] { rebuildGroupBar(); });
    connect(&store, &RepoStore::snapshotChanged, this, [this] { updateHeader(); });
    connect(&store, &RepoStore::refreshingAllChanged, this, [this] { updateHeader(); });
    connect(&store, &RepoStore::bulkPushingChanged, this, [this] { updateHeader(); });
    connect(&store, &RepoStore::autoFetchMinutesChanged, this, [this] { updateHeader(); });
    connect(&store, &RepoStore::bulkPushResultsChanged, this, [this] {
        const auto results = m_store.bulkPushResults();
        if (!results)
            return;
        auto *box = new QMessageBox(QMessageBox::NoIcon, tr("전체 푸시 결과"), results->join(u'\n'), QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("bulkPushResults"));
        // git's words and folder names, never markup.
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->addButton(tr("확인"), QMessageBox::RejectRole);
        // However the alert goes away, the results go with it.
        connect(box, &QMessageBox::finished, this, [this] { m_store.clearBulkPushResults(); });
        box->open();
    });
    connect(&store, &RepoStore::requestedDetailChanged, this, [this] {
        if (const auto entry = m_store.requestedDetail()) {
            m_store.setRequestedDetail(std::nullopt);
            Q_EMIT detailRequested(*entry);
        }
    });
    connect(&settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == densityKey)
            applyDensity();
    });

    // With "확인 필요" on, a read can take the last card away (or bring one).
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateContent(); });

    applyDensity();
    entriesChanged();
}

QWidget *DashboardView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);

    auto *title = new QLabel(tr("내 저장소"), header);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);
    row->addWidget(title);
    m_count = new QLabel(header);
    m_count->setObjectName(QStringLiteral("count"));
    ColorRoles::setTextRole(m_count, ColorRoles::Role::SecondaryText);
    row->addWidget(m_count, 0, Qt::AlignBottom);

    // "Did I leave anything anywhere?": the cards with work left, at a click.
    m_unfinished = new QToolButton(header);
    m_unfinished->setObjectName(QStringLiteral("unfinished"));
    m_unfinished->setCheckable(true);
    m_unfinished->setToolTip(tr("푸시 안 한 커밋, 커밋 안 한 변경, 스태시, 끝내지 않은 병합이나 리베이스가 있는 저장소만 보기"));
    connect(m_unfinished, &QToolButton::toggled, this, [this](bool on) {
        m_model->setUnfinishedOnly(on);
        updateHeader();
        updateContent();
    });
    row->addWidget(m_unfinished, 0, Qt::AlignVCenter);
    row->addStretch(1);

    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(tr("저장소 검색"));
    m_search->setFixedWidth(190);
    m_search->setAccessibleName(tr("저장소 검색"));
    m_search->setClearButtonEnabled(true);
    // The field's own small buttons are read out too: they get names.
    m_search->addAction(QIcon(QStringLiteral(":/icons/magnifyingglass.svg")), QLineEdit::LeadingPosition)->setText(tr("저장소 검색"));
    if (auto *clear = m_search->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setText(tr("검색어 지우기"));
        clear->setToolTip(tr("검색어 지우기"));
    }
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setSearch(text);
        updateContent();
    });
    row->addWidget(m_search);

    m_sort = new QToolButton(header);
    m_sort->setObjectName(QStringLiteral("sort"));
    m_sort->setText(tr("정렬"));
    m_sort->setIcon(QIcon(QStringLiteral(":/icons/arrow.up.arrow.down.svg")));
    m_sort->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_sort->setPopupMode(QToolButton::InstantPopup);
    auto *sortMenu = new QMenu(m_sort);
    sortMenu->addSection(tr("정렬"));
    auto *sortGroup = new QActionGroup(sortMenu);
    const QStringList sortIcons{QStringLiteral(":/icons/hand.draw.svg"), QStringLiteral(":/icons/textformat.svg"),
                                QStringLiteral(":/icons/clock.svg"), QStringLiteral(":/icons/arrow.up.circle.svg")};
    for (SortMode mode : allSortModes) {
        QAction *action = sortMenu->addAction(QIcon(sortIcons.at(int(mode))), label(mode));
        action->setCheckable(true);
        action->setData(rawValue(mode));
        sortGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, mode] { setSortMode(rawValue(mode)); });
    }
    connect(sortMenu, &QMenu::aboutToShow, this, [this, sortGroup] {
        const SortMode current = DashboardQuery::effectiveSortMode(m_model->sortMode());
        for (QAction *a : sortGroup->actions())
            a->setChecked(a->data().toString() == rawValue(current));
    });
    m_sort->setMenu(sortMenu);
    row->addWidget(m_sort);

    m_bulkPush = new QPushButton(header);
    m_bulkPush->setObjectName(QStringLiteral("bulkPush"));
    m_bulkPush->setToolTip(tr("현재 그룹에서 푸시 대기 커밋이 있는 저장소를 순차 푸시"));
    m_bulkPush->setStyleSheet(ColorRoles::filledButtonStyle(ColorRoles::Role::Orange));
    connect(m_bulkPush, &QPushButton::clicked, this, &DashboardView::confirmBulkPush);
    row->addWidget(m_bulkPush);
    m_cancelBulkPush = new QPushButton(tr("취소"), header);
    m_cancelBulkPush->setObjectName(QStringLiteral("cancelBulkPush"));
    m_cancelBulkPush->setToolTip(tr("지금 푸시를 멈추고 남은 저장소는 건너뜁니다"));
    connect(m_cancelBulkPush, &QPushButton::clicked, this, [this] { m_store.cancelBulkPush(); });
    row->addWidget(m_cancelBulkPush);

    m_fetch = new QPushButton(QIcon(QStringLiteral(":/icons/arrow.down.circle.svg")), tr("Fetch 전체"), header);
    m_fetch->setObjectName(QStringLiteral("fetch"));
    m_fetch->setToolTip(tr("현재 그룹의 저장소에서 fetch 후 상태 갱신"));
    connect(m_fetch, &QPushButton::clicked, this, [this] { m_store.refreshAll(true, operationScope()); });
    row->addWidget(m_fetch);

    m_refresh = new QPushButton(header);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setToolTip(tr("로컬 상태만 다시 읽기 (Ctrl+R)"));
    // While it turns it shows a mark, not a word: its name stays.
    m_refresh->setAccessibleName(tr("새로고침"));
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_store.refreshAll(false, operationScope()); });
    row->addWidget(m_refresh);

    m_add = new QToolButton(header);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setText(tr("추가"));
    m_add->setIcon(QIcon(QStringLiteral(":/icons/plus.svg")));
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setPopupMode(QToolButton::InstantPopup);
    auto *addMenu = new QMenu(m_add);
    connect(addMenu, &QMenu::aboutToShow, this, [this, addMenu] {
        addMenu->clear();
        QMenu *fresh = buildAddMenu(addMenu);
        addMenu->addActions(fresh->actions());
    });
    m_add->setMenu(addMenu);
    row->addWidget(m_add);

    m_autoFetch = new QToolButton(header);
    m_autoFetch->setObjectName(QStringLiteral("autoFetch"));
    m_autoFetch->setIcon(QIcon(QStringLiteral(":/icons/gearshape.svg")));
    m_autoFetch->setAutoRaise(true);
    m_autoFetch->setPopupMode(QToolButton::InstantPopup);
    auto *autoMenu = new QMenu(m_autoFetch);
    connect(autoMenu, &QMenu::aboutToShow, this, [this, autoMenu] {
        autoMenu->clear();
        autoMenu->addSection(tr("자동 Fetch 주기"));
        const QList<std::pair<QString, int>> choices{{tr("끄기"), 0},
                                                     {tr("5분마다"), 5},
                                                     {tr("15분마다"), 15},
                                                     {tr("30분마다"), 30},
                                                     {tr("1시간마다"), 60}};
        auto *group = new QActionGroup(autoMenu);
        for (const auto &[text, minutes] : choices) {
            QAction *a = autoMenu->addAction(text);
            a->setCheckable(true);
            a->setChecked(m_store.autoFetchMinutes() == minutes);
            group->addAction(a);
            connect(a, &QAction::triggered, this, [this, m = minutes] { m_store.setAutoFetchMinutes(m); });
        }
        autoMenu->addSeparator();
        if (const auto last = m_store.lastAutoFetch())
            autoMenu->addAction(tr("마지막 자동 fetch: ") + DateTexts::relative(*last))->setEnabled(false);
    });
    m_autoFetch->setMenu(autoMenu);
    row->addWidget(m_autoFetch);
    return header;
}

void DashboardView::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll();
}

bool DashboardView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Escape empties the search; on an empty one it goes back to the cards.
        if (!m_search->text().isEmpty())
            m_search->clear();
        else if (m_content->currentWidget() == m_grid)
            m_grid->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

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
    connect(m_noResultsAdd, &QPushButton::clicked, this,
            [this] { presentAddPanel(DashboardQuery::currentGroup(scope())); });
    connect(m_noResultsScan, &QPushButton::clicked, this,
            [this] { presentScanPanel(DashboardQuery::currentGroup(scope())); });
    column->addLayout(buttonRow(m_noResultsAdd, m_noResultsScan));
    column->addStretch(1);
    return page;
}

QString DashboardView::scope() const
{
    return m_model->scope();
}

void DashboardView::setScope(const QString &scope)
{
    if (m_settings.stringValue(scopeKey) != scope)
        m_settings.setValue(scopeKey, scope);
    m_model->setScope(scope);
    rebuildGroupBar();
    updateHeader();
    updateContent();
}

void DashboardView::setSearch(const QString &text)
{
    m_search->setText(text);
}

void DashboardView::setSortMode(const QString &raw)
{
    m_settings.setValue(sortKey, raw);
    m_model->setSortMode(raw);
    updateHeader();
}

std::optional<QList<RepoEntry>> DashboardView::operationScope() const
{
    return DashboardQuery::operationScope(m_store.entries(), scope());
}

QList<RepoEntry> DashboardView::groupAhead() const
{
    return DashboardQuery::groupAhead(DashboardQuery::groupFiltered(m_store.entries(), scope()), m_store.snapshots());
}

void DashboardView::updateHeader()
{
    m_count->setText(tr("%n개", nullptr, int(m_store.entries().size())));
    const qsizetype left = DashboardQuery::unfinished(DashboardQuery::groupFiltered(m_store.entries(), scope()), m_store.snapshots()).size();
    m_unfinished->setText(tr("확인 필요 %1").arg(left));
    m_unfinished->setAccessibleName(tr("확인 필요 %1").arg(left));
    m_unfinished->setAccessibleDescription(m_unfinished->toolTip());
    m_sort->setToolTip(DashboardQuery::sortHelp(m_model->sortMode()));
    m_autoFetch->setToolTip(DashboardQuery::autoFetchHelp(m_store.autoFetchMinutes()));
    m_autoFetch->setAccessibleName(m_autoFetch->toolTip());
    const qsizetype ahead = groupAhead().size();
    m_bulkPush->setText(m_store.isBulkPushing() ? QStringLiteral("\u25CC ") + tr("푸시 중…") : tr("전체 푸시 (%1)").arg(ahead));
    m_bulkPush->setIcon(m_store.isBulkPushing() ? QIcon() : QIcon(QStringLiteral(":/icons/arrow.up.circle.fill.svg")));
    m_bulkPush->setEnabled(ahead > 0 && !m_store.isBulkPushing());
    m_cancelBulkPush->setVisible(m_store.isBulkPushing());
    m_refresh->setText(m_store.isRefreshingAll() ? QStringLiteral("\u25CC") : tr("새로고침"));
    m_refresh->setIcon(m_store.isRefreshingAll() ? QIcon() : QIcon(QStringLiteral(":/icons/arrow.clockwise.svg")));
    m_grid->setReorderEnabled(DashboardQuery::effectiveSortMode(m_model->sortMode()) == SortMode::Manual);
}

void DashboardView::updateStoreNotice()
{
    QStringList lines;
    if (!m_store.setAsideStoreFile().isEmpty())
        lines.append(tr("저장소 목록 파일을 읽을 수 없어 옮겨 두고 빈 목록으로 시작했습니다. 옮긴 파일: %1").arg(m_store.setAsideStoreFile()));
    if (!m_store.registryProblem().isEmpty())
        lines.append(m_store.registryProblem());
    lines.append(m_store.registryRepairs());
    m_storeFileNotice->setText(lines.join(u'\n'));
    m_storeFileNotice->setVisible(!lines.isEmpty());
}

void DashboardView::updateContent()
{
    if (m_store.entries().isEmpty()) {
        m_content->setCurrentIndex(0);
        return;
    }
    if (m_model->rowCount() == 0) {
        const bool searching = !m_model->search().isEmpty();
        m_noResultsText->setText(searching                     ? tr("검색 결과가 없습니다")
                                 : m_model->unfinishedOnly() ? tr("남은 작업이 없습니다. 모두 끝났습니다.")
                                                             : tr("이 그룹에 저장소가 없습니다"));
        const auto group = DashboardQuery::currentGroup(scope());
        const bool offerAdd = !searching && !m_model->unfinishedOnly() && group.has_value();
        m_noResultsAdd->setVisible(offerAdd);
        m_noResultsScan->setVisible(offerAdd);
        if (group)
            m_noResultsAdd->setText(PlainText::label(quoted(*group, tr("'에 폴더 추가…"))));
        m_content->setCurrentIndex(1);
        return;
    }
    m_content->setCurrentIndex(2);
}

void DashboardView::applyDensity()
{
    m_grid->setCompact(m_settings.stringValue(densityKey) == QStringLiteral("compact"));
    m_grid->viewport()->update();
}

void DashboardView::rebuildGroupBar()
{
    const QStringList groups = m_store.groups();
    m_groupScroll->setVisible(!groups.isEmpty());
    m_groupDivider->setVisible(!groups.isEmpty());
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(6);

    const QString current = scope();
    auto chip = [&](const QString &title, const QString &token, qsizetype count) {
        auto *button = new QPushButton(PlainText::label(title) + QStringLiteral("  ") + QString::number(count), bar);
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
        qsizetype count = 0;
        for (const RepoEntry &e : m_store.entries())
            count += e.group == g ? 1 : 0;
        QPushButton *button = chip(g, g, count);
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this, [this, g, button](const QPoint &pos) {
            QMenu *menu = buildChipMenu(g, this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(button->mapToGlobal(pos));
        });
    }
    if (ungrouped > 0)
        chip(tr("미분류"), DashboardQuery::ungroupedScope, ungrouped);
    row->addStretch(1);
    m_groupScroll->setWidget(bar);
    m_groupScroll->setFixedHeight(bar->sizeHint().height());
}

QMenu *DashboardView::buildAddMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const auto group = DashboardQuery::currentGroup(scope());
    if (group) {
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
    menu->addAction(tr("파일 관리자에서 열기"), this, [path = entry.path] { UrlOpener::showFolder(path); });
    menu->addAction(tr("새로고침"), this, [this, entry] {
        if (m_store.indexOf(entry.id) >= 0)
            m_store.refresh(entry, false);
    });
    if (DashboardQuery::effectiveSortMode(m_model->sortMode()) == SortMode::Manual)
        menu->addAction(tr("맨 위로 이동"), this, [this, entry] { m_store.moveToTop(entry); });

    QMenu *groups = menu->addMenu(tr("그룹 지정"));
    const QStringList names = m_store.groups();
    for (const QString &g : names) {
        QAction *a = groups->addAction(PlainText::label(g), this, [this, entry, g] { m_store.setGroup(g, entry); });
        a->setCheckable(true);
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

void DashboardView::openNewGroupPrompt(const std::optional<RepoEntry> &target)
{
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("newGroupPrompt"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("새 그룹"));
    auto *column = new QVBoxLayout(dialog);
    auto *message = new QLabel(
        target ? quoted(DashboardQuery::folderName(target->path), tr("' 저장소를 새 그룹에 넣습니다"))
               : tr("빈 그룹을 만듭니다. 그룹 탭이 선택된 상태에서 폴더를 추가하면 자동으로 이 그룹에 들어갑니다."),
        dialog);
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    auto *field = new QLineEdit(dialog);
    field->setPlaceholderText(tr("그룹 이름 (예: 회사, 사이드, 인프라)"));
    auto *buttons = new QDialogButtonBox(dialog);
    buttons->addButton(tr("만들기"), QDialogButtonBox::AcceptRole);
    buttons->addButton(tr("취소"), QDialogButtonBox::RejectRole);
    column->addWidget(message);
    column->addWidget(field);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, field, target] { createGroupFromPrompt(field->text(), target); });
    dialog->open();
}

void DashboardView::createGroupFromPrompt(const QString &typed, const std::optional<RepoEntry> &target)
{
    const QString name = RepoStore::trimmedGroupName(typed);
    if (name.isEmpty())
        return;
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
    if (ahead.isEmpty() || m_store.isBulkPushing())
        return;
    const QList<RepoEntry> scoped = DashboardQuery::groupFiltered(m_store.entries(), scope());
    auto *box = new QMessageBox(QMessageBox::NoIcon, DashboardQuery::bulkPushTitle(ahead.size()),
                                DashboardQuery::bulkPushMessage(ahead, m_store.snapshots()), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("bulkPushConfirm"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *push = box->addButton(tr("모두 푸시"), QMessageBox::AcceptRole);
    box->addButton(tr("취소"), QMessageBox::RejectRole);
    connect(push, &QPushButton::clicked, this, [this, scoped] { m_store.pushAllAhead(scoped); });
    box->open();
}

void DashboardView::appeared()
{
    applyLaunchSwitches(m_settings.stringValue(QStringLiteral("openRepo")),
                        m_settings.boolValue(QStringLiteral("openAddPanel")),
                        m_settings.boolValue(QStringLiteral("openSettings")));
    validateGroupSelection();
}

void DashboardView::applyLaunchSwitches(const QString &openRepo, bool openAddPanel, bool openSettings)
{
    if (const auto entry = openRepo.isEmpty() ? std::nullopt : m_store.entryAt(openRepo))
        Q_EMIT detailRequested(*entry);
    if (openAddPanel)
        QTimer::singleShot(500, this, [this] { presentAddPanel(std::nullopt); });
    if (openSettings)
        QTimer::singleShot(500, this, [this] {
            window()->raise();
            window()->activateWindow();
            Q_EMIT settingsRequested();
        });
}

void DashboardView::openFolders(const QStringList &folders)
{
    std::optional<RepoEntry> first;
    QStringList offered;
    QStringList refused;
    for (const QString &folder : folders) {
        const QString path = RepoStore::standardizedPath(folder);
        if (const auto known = m_store.entryAt(path)) {
            if (!first)
                first = known;
        } else if (const auto refusal = RepoStore::checkFolder(path)) {
            refused.append(tr("%1 — %2").arg(path, RepoStore::refusalText(*refusal)));
        } else if (!offered.contains(path)) {
            offered.append(path);
        }
    }
    if (offered.isEmpty() && refused.isEmpty()) {
        if (first)
            Q_EMIT detailRequested(*first);
        return;
    }

    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("launchFolders"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr("저장소 추가"));
    QString text;
    if (!offered.isEmpty())
        text = tr("등록되지 않은 저장소입니다. 추가할까요?") + u'\n' + offered.join(u'\n');
    if (!refused.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + tr("추가할 수 없는 폴더:") + u'\n' + refused.join(u'\n');
    box->setText(text);
    QPushButton *add = nullptr;
    if (offered.isEmpty()) {
        box->setIcon(QMessageBox::Warning);
        box->addButton(tr("확인"), QMessageBox::AcceptRole);
    } else {
        add = box->addButton(tr("추가"), QMessageBox::AcceptRole);
        box->addButton(tr("취소"), QMessageBox::RejectRole);
    }
    // The detail sheet opens once the question is answered: two sheets over
    // one window would block each other.
    connect(box, &QMessageBox::finished, this, [this, box, add, offered, first] {
        std::optional<RepoEntry> open = first;
        if (add && box->clickedButton() == add) {
            const QList<RepoEntry> added = m_store.addPaths(offered, std::nullopt);
            if (!open && !added.isEmpty())
                open = added.first();
        }
        if (open)
            Q_EMIT detailRequested(*open);
    });
    box->open();
}

void DashboardView::validateGroupSelection()
{
    const QString valid = DashboardQuery::validatedScope(scope(), m_store.groups());
    if (valid != scope())
        setScope(valid);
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
