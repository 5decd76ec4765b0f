/*
 * Builds the dashboard's header once and afterwards keeps its texts, icons and enabled states in
 * step with the store and the model. The controls pass the user's choice to the store or the
 * model; updateHeader() then reads the state back, so no button keeps a state of its own about a
 * running push, pull or refresh. It writes to widgets made in buildHeader() and to m_grid, so
 * these must exist before it is called. The search field is wired to eventFilter() for Escape, and
 * the remaining methods show the store's notices and apply the card density.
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
#include "views/common/FlowLayout.h"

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
#include <QWidgetAction>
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
// A menu's heading as a label of its own width: the style's section rows
// are a separator's height and cut longer titles.
void menuHeading(QMenu *menu, const QString &text)
{
    auto *label = new QLabel(text, menu);
    label->setObjectName(QStringLiteral("menuHeading"));
    // Plain text keeps a heading with markup characters in it from being drawn as rich text.
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setContentsMargins(10, 6, 10, 4);
    ColorRoles::setTextRole(label, ColorRoles::Role::SecondaryText);
    auto *action = new QWidgetAction(menu);
    // The action takes ownership of the label, so the two go together when the menu is cleared.
    action->setDefaultWidget(label);
    // Disabled so that the heading cannot be picked like an entry.
    action->setEnabled(false);
    action->setText(text);
    menu->addAction(action);
}
} // namespace

using namespace DashboardParts;

QWidget *DashboardView::buildHeader()
{
    // The title and its count at the left, the tools at the right; on a
    // narrow window (or in a language of longer words) the tools go under
    // the title rather than over each other.
    auto *header = new QWidget(this);
    // The header has three pieces in this flow: the title group, the tools and the bulk actions.
    // Each is a widget with its own row, so a piece moves to another line as a whole and its
    // buttons stay together.
    auto *flow = new FlowLayout(header, FlowLayout::Align::Spread, 8);
    flow->setContentsMargins(16, 12, 16, 12);
    auto *titleGroup = new QWidget(header);
    auto *row = new QHBoxLayout(titleGroup);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    flow->addWidget(titleGroup);

    auto *title = new QLabel(tr("내 저장소"), header);
    QFont titleFont = title->font();
    // Relative to the label's own font: a base of 10 points gives 16.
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
    // The model is filtered first, because updateContent() looks at its row count to choose
    // between the cards and the no-results page.
    connect(m_unfinished, &QToolButton::toggled, this, [this](bool on) {
        m_model->setUnfinishedOnly(on);
        updateHeader();
        updateContent();
    });
    row->addWidget(m_unfinished, 0, Qt::AlignVCenter);
    auto *tools = new QWidget(header);
    tools->setObjectName(QStringLiteral("headerTools"));
    // From here row means the layout of the tools; it is pointed at a new layout once more for the
    // bulk actions. A widget added to row lands in the piece begun last, so the order of these
    // blocks matters.
    row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    flow->addWidget(tools);

    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(tr("저장소 검색"));
    m_search->setFixedWidth(190);
    m_search->setAccessibleName(tr("저장소 검색"));
    m_search->setClearButtonEnabled(true);
    // The field's own small buttons are read out too: they get names.
    m_search->addAction(QIcon(QStringLiteral(":/icons/magnifyingglass.svg")), QLineEdit::LeadingPosition)->setText(tr("저장소 검색"));
    // Qt makes this action when the clear button is enabled, so the lookup must come after that
    // call. The name is internal to Qt; if it is not found, the button just keeps Qt's own texts.
    if (auto *clear = m_search->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"))) {
        clear->setText(tr("검색어 지우기"));
        clear->setToolTip(tr("검색어 지우기"));
    }
    // Lets eventFilter() see the key presses of the field before the field does.
    m_search->installEventFilter(this);
    // textChanged also comes when the text is cleared by code, so Escape and the clear button
    // bring the cards back along this same path.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model->setSearch(text);
        updateContent();
    });
    row->addWidget(m_search);

    // A word beside its icon, opening its menu at once.
    auto menuButton = [header](const QString &name, const QString &text, const QString &icon) {
        auto *button = new QToolButton(header);
        button->setObjectName(name);
        button->setText(text);
        button->setIcon(QIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setPopupMode(QToolButton::InstantPopup);
        return button;
    };
    m_sort = menuButton(QStringLiteral("sort"), tr("정렬"), QStringLiteral(":/icons/arrow.up.arrow.down.svg"));
    auto *sortMenu = new QMenu(m_sort);
    menuHeading(sortMenu, tr("정렬"));
    // An action group is exclusive by default: checking one sort unchecks the one before.
    auto *sortGroup = new QActionGroup(sortMenu);
    for (SortMode mode : allSortModes) {
        // No icon: the style draws a checked item's icon in place of its
        // check mark, and the mark is what says which sort is in force.
        QAction *action = sortMenu->addAction(label(mode));
        action->setCheckable(true);
        action->setData(rawValue(mode));
        sortGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, mode] { setSortMode(rawValue(mode)); });
    }
    // The mark is set each time the menu opens, from the effective mode rather than the stored
    // one. setChecked() does not emit triggered, so marking the current sort does not call
    // setSortMode() again.
    connect(sortMenu, &QMenu::aboutToShow, this, [this, sortGroup] {
        const SortMode current = DashboardQuery::effectiveSortMode(m_model->sortMode());
        for (QAction *a : sortGroup->actions())
            a->setChecked(a->data().toString() == rawValue(current));
    });
    m_sort->setMenu(sortMenu);
    row->addWidget(m_sort);

    // The bulk actions are a piece of their own: while one runs, its
    // progress and 취소 widen them, and on a narrow window they go under
    // the search rather than over it.
    auto *actions = new QWidget(header);
    actions->setObjectName(QStringLiteral("headerActions"));
    row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    flow->addWidget(actions);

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
    // The problems are reset before the refresh starts, so that the refresh already finds those
    // repositories open to another try. The scope is read at the click and covers the group chosen
    // at that moment.
    connect(m_fetch, &QPushButton::clicked, this, [this] {
        // The user asked: repositories waiting for a login are tried again too.
        m_store.retryFetchProblems(operationScope());
        m_store.refreshAll(true, operationScope());
    });
    row->addWidget(m_fetch);

    m_pullAll = new QPushButton(QIcon(QStringLiteral(":/icons/arrow.down.to.line.svg")), tr("모두 당기기"), header);
    m_pullAll->setObjectName(QStringLiteral("pullAll"));
    m_pullAll->setToolTip(tr("현재 그룹의 저장소를 fetch하고, 앞으로만 옮기면 되는 브랜치를 모두 당깁니다. 나머지는 이유와 함께 그대로 둡니다"));
    connect(m_pullAll, &QPushButton::clicked, this, [this] { m_store.pullAll(operationScope()); });
    row->addWidget(m_pullAll);
    m_cancelPullAll = new QPushButton(tr("취소"), header);
    m_cancelPullAll->setObjectName(QStringLiteral("cancelPullAll"));
    m_cancelPullAll->setToolTip(tr("새 저장소는 시작하지 않고, 돌고 있는 git은 멈춥니다"));
    m_cancelPullAll->setAccessibleName(tr("모두 당기기 취소"));
    connect(m_cancelPullAll, &QPushButton::clicked, this, [this] { m_store.cancelPullAll(); });
    row->addWidget(m_cancelPullAll);

    m_refresh = new QPushButton(header);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setToolTip(tr("로컬 상태만 다시 읽기 (Ctrl+R)"));
    // While it turns it shows a mark, not a word: its name stays.
    m_refresh->setAccessibleName(tr("새로고침"));
    // The false leaves the fetch out: this button reads local state, while the fetch button above
    // passes true.
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_store.refreshAll(false, operationScope()); });
    row->addWidget(m_refresh);

    m_add = menuButton(QStringLiteral("add"), tr("추가"), QStringLiteral(":/icons/plus.svg"));
    auto *addMenu = new QMenu(m_add);
    // The entries depend on the group in scope, so they are built anew whenever the menu is about
    // to open.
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
    // Rebuilt at each opening, because both the checked interval and the relative time of the last
    // fetch may have changed since.
    connect(autoMenu, &QMenu::aboutToShow, this, [this, autoMenu] {
        autoMenu->clear();
        menuHeading(autoMenu, tr("자동 Fetch 주기"));
        // The second value is the interval in minutes, and 0 turns automatic fetching off.
        const QList<std::pair<QString, int>> choices{{tr("끄기"), 0},
                                                     {tr("5분마다"), 5},
                                                     {tr("15분마다"), 15},
                                                     {tr("30분마다"), 30},
                                                     {tr("1시간마다"), 60}};
        auto *group = new QActionGroup(autoMenu);
        for (const auto &[text, minutes] : choices) {
            QAction *a = autoMenu->addAction(text);
            a->setCheckable(true);
            // Compared for equality: a stored interval of 10, for instance, matches none of the
            // choices and leaves the menu without a mark.
            a->setChecked(m_store.autoFetchMinutes() == minutes);
            group->addAction(a);
            // The init-capture copies the value, since C++17 does not let a lambda capture a
            // structured binding by name.
            connect(a, &QAction::triggered, this, [this, m = minutes] { m_store.setAutoFetchMinutes(m); });
        }
        autoMenu->addSeparator();
        // Information only, so the entry is disabled; it is left out while there has been no
        // automatic fetch.
        if (const auto last = m_store.lastAutoFetch())
            autoMenu->addAction(tr("마지막 자동 fetch: ") + DateTexts::relative(*last))->setEnabled(false);
    });
    m_autoFetch->setMenu(autoMenu);
    row->addWidget(m_autoFetch);
    return header;
}

// Brings the whole header up to date from the present state. It only reads the store and the
// model, so it can be called again after any change; apart from the header it sets whether the
// grid may be reordered.
void DashboardView::updateHeader()
{
    m_count->setText(tr("%n개", nullptr, int(m_store.entries().size())));
    // Counted within the group in scope, unlike the total above, which covers the whole store:
    // with 12 entries and 2 unfinished ones in the chosen group, the header shows 12 and 2.
    const qsizetype left = DashboardQuery::unfinished(DashboardQuery::groupFiltered(m_store.entries(), scope()), m_store.snapshots()).size();
    m_unfinished->setText(tr("확인 필요 %1").arg(left));
    m_unfinished->setAccessibleName(tr("확인 필요 %1").arg(left));
    m_unfinished->setAccessibleDescription(m_unfinished->toolTip());
    m_sort->setToolTip(DashboardQuery::sortHelp(m_model->sortMode()));
    m_autoFetch->setToolTip(DashboardQuery::autoFetchHelp(m_store.autoFetchMinutes()));
    // The button has an icon and no words, so its tooltip serves as the name that is read out.
    m_autoFetch->setAccessibleName(m_autoFetch->toolTip());
    const qsizetype ahead = groupAhead().size();
    m_bulkPush->setText(m_store.isBulkPushing() ? QStringLiteral("\u25CC ") + tr("푸시 중…") : tr("전체 푸시 (%1)").arg(ahead));
    m_bulkPush->setIcon(m_store.isBulkPushing() ? QIcon() : QIcon(QStringLiteral(":/icons/arrow.up.circle.fill.svg")));
    // Needs something to push and no push under way. With 3 repositories ahead it reads (3) and
    // can be clicked; with 0, or during a push, it cannot.
    m_bulkPush->setEnabled(ahead > 0 && !m_store.isBulkPushing());
    m_cancelBulkPush->setVisible(m_store.isBulkPushing());
    if (m_store.isPullingAll()) {
        // The progress text is kept apart from the mark put before it, so that a screen reader
        // gets the words without the symbol. With 2 of 7 done it ends in 2/7.
        const QString progress = tr("당기는 중… %1/%2").arg(m_store.pullAllDone()).arg(m_store.pullAllTotal());
        m_pullAll->setText(QStringLiteral("\u25CC ") + progress);
        m_pullAll->setAccessibleName(progress);
        m_pullAll->setIcon(QIcon());
    } else {
        // Text, name and icon all have to be put back here, since the branch above replaced all
        // three.
        m_pullAll->setText(tr("모두 당기기"));
        m_pullAll->setAccessibleName(tr("모두 당기기"));
        m_pullAll->setIcon(QIcon(QStringLiteral(":/icons/arrow.down.to.line.svg")));
    }
    m_pullAll->setEnabled(!m_store.isPullingAll() && !m_store.entries().isEmpty());
    m_cancelPullAll->setVisible(m_store.isPullingAll());
    m_refresh->setText(m_store.isRefreshingAll() ? QStringLiteral("\u25CC") : tr("새로고침"));
    m_refresh->setIcon(m_store.isRefreshingAll() ? QIcon() : QIcon(QStringLiteral(":/icons/arrow.clockwise.svg")));
    // Dragging changes the store's own order, which shows only in the manual sort.
    m_grid->setReorderEnabled(DashboardQuery::effectiveSortMode(m_model->sortMode()) == SortMode::Manual);
}

void DashboardView::focusSearch()
{
    m_search->setFocus(Qt::ShortcutFocusReason);
    // With the old search selected, typing replaces it at once.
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
        // Escape is used up here in each case, even when the search is empty and another page than
        // the grid is shown; then the focus simply stays in the field.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Gathers the store's messages, one per line, and hides the notice when there are none.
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

void DashboardView::applyDensity()
{
    // Any value other than "compact", a missing one included, gives the normal density.
    m_grid->setCompact(m_settings.stringValue(densityKey) == QStringLiteral("compact"));
    // A scroll area paints its content on the viewport, so the repaint is asked for there.
    m_grid->viewport()->update();
}

} // namespace velmara
