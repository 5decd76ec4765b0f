#include "DashboardView.h"
#include "PullAllResults.h"
#include "DashboardParts.h"
#include "views/common/OpenMenu.h"
#include "views/common/ColorRoles.h"

#include "CardGridView.h"
#include "views/detail/ErrorDialog.h"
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

// Adds only the opening quote: the closing one has to come at the start of `rest`, so 회사 with "'
// 가져오기" gives "'회사' 가져오기".
QString DashboardParts::quoted(const QString &group, const QString &rest)
{
    return u'\'' + group + rest;
}

// The equal stretches at both ends keep the pair centred. The row is returned without a parent, so
// the caller has to add it to a layout, which then owns it.
QHBoxLayout *DashboardParts::buttonRow(QPushButton *first, QPushButton *second)
{
    first->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(first);
    row->addWidget(second);
    row->addStretch(1);
    return row;
}

DashboardView::DashboardView(RepoStore &store, Settings &settings, QWidget *parent)
    : QWidget(parent), m_store(store), m_settings(settings)
{
    setObjectName(QStringLiteral("dashboard"));
    // The model comes first because scope() answers from it. The saved scope is taken over
    // unchecked here; a group that no longer exists is corrected by entriesChanged() at the end of
    // the constructor.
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
    // Called once by hand, since the signal below only tells of later changes.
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

    // The pages are, by index, 0 the empty state, 1 no results and 2 the grid; adding a page
    // before these shifts the numbers.
    m_content = new QStackedWidget(this);
    m_content->addWidget(buildEmptyState());
    m_content->addWidget(buildNoResults());
    m_grid = new CardGridView(*m_model, this);
    m_grid->setAccessibleName(tr("내 저장소"));
    m_content->addWidget(m_grid);
    layout->addWidget(m_content, 1);

    connect(m_grid, &CardGridView::cardClicked, this,
            [this](const QModelIndex &index) { Q_EMIT detailRequested(m_model->entryAt(index.row())); });
    m_grid->setKeyHandler([this](const QModelIndex &index, const QKeySequence &key) {
        const RepoEntry entry = m_model->entryAt(index.row());
        // A repository without a snapshot in the store still gets its shortcuts, with a default
        // snapshot in its place. The returned bool tells the grid whether the key was used up.
        return OpenMenu::runShortcut(key, entry, m_store.snapshot(entry.id).value_or(RepoSnapshot{}), m_settings, this);
    });
    connect(m_grid, &CardGridView::cardMenuRequested, this, [this](const QModelIndex &index, const QPoint &pos) {
        QMenu *menu = buildCardMenu(m_model->entryAt(index.row()), this);
        // popup() returns at once, so the menu has to delete itself; otherwise each one would stay
        // a child of the dashboard until that is destroyed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(pos);
    });

    // The scope is validated first, so that the bar, header and content are not built for a group
    // that is gone. If validation does change the scope, setScope() has already refreshed all
    // three and they are simply refreshed again.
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
    connect(&store, &RepoStore::pullingAllChanged, this, [this] { updateHeader(); });
    connect(&store, &RepoStore::pullAllProgressChanged, this, [this] { updateHeader(); });
    connect(&store, &RepoStore::pullAllResultsChanged, this, [this] {
        if (!m_store.pullAllResults())
            return;
        // Hidden (the tray started it, or the window was closed meanwhile):
        // said by a notification, and shown when the window comes back.
        if (!window()->isVisible() || window()->isMinimized()) {
            // Only notified, not cleared: the results stay in the store, where cameBack() looks
            // for them.
            m_store.notifyPullAllEnded();
            return;
        }
        showPullAllResults();
    });
    connect(&store, &RepoStore::bulkPushResultsChanged, this, [this] {
        const auto results = m_store.bulkPushResults();
        if (!results)
            return;
        auto *box = new QMessageBox(QMessageBox::NoIcon, tr("전체 푸시 결과"), results->join(u'\n'), QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("bulkPushResults"));
        // git's words and folder names, never markup.
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Each failure explained as for one repository, with git's words and a way there.
        for (const RepoStore::BulkPushFailure &failed : m_store.bulkPushFailures()) {
            QPushButton *more = box->addButton(tr("%1 자세히").arg(DashboardQuery::folderName(failed.entry.path)), QMessageBox::ActionRole);
            // The failure is captured by copy, because pressing a button also closes the box, and
            // closing it clears the results in the store.
            connect(more, &QPushButton::clicked, this, [this, failed] { showBulkPushFailure(failed.entry, failed.failure); });
        }
        // As the single button with the reject role, this is the one Escape and the window's close
        // button stand for, even when detail buttons are present.
        box->addButton(tr("확인"), QMessageBox::RejectRole);
        // However the alert goes away, the results go with it.
        connect(box, &QMessageBox::finished, this, [this] { m_store.clearBulkPushResults(); });
        box->open();
    });
    connect(&store, &RepoStore::requestedDetailChanged, this, [this] {
        if (const auto entry = m_store.requestedDetail()) {
            // Emptied before the request is passed on, so it is served once; should this signal
            // the change again, the nested call finds nothing to open. `entry` is a copy and
            // survives the clearing.
            m_store.setRequestedDetail(std::nullopt);
            Q_EMIT detailRequested(*entry);
        }
    });
    // Only the density is followed from the settings. Sort and scope reach the model through
    // setSortMode() and setScope(), which write the setting themselves.
    connect(&settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == densityKey)
            applyDensity();
    });

    // With "확인 필요" on, a read can take the last card away (or bring one).
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateContent(); });

    // First fill: the connections above react only to changes from now on.
    applyDensity();
    entriesChanged();
}

QString DashboardView::scope() const
{
    return m_model->scope();
}

void DashboardView::setScope(const QString &scope)
{
    // Written only when it differs, so choosing the current group again does not touch the
    // settings.
    if (m_settings.stringValue(scopeKey) != scope)
        m_settings.setValue(scopeKey, scope);
    // The model has to change before the refreshes below, because scope() reads from it.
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
    // Worked out from the store's entries and the scope; the rows the grid shows at the moment
    // play no part.
    return DashboardQuery::operationScope(m_store.entries(), scope());
}

void DashboardView::fetchNow(const RepoEntry &entry)
{
    // The fetch ends later, so the entry is captured by copy, and `this` as context drops the
    // callback if the dashboard is gone by then. A run that did not complete counts as a failure
    // even with exit code 0.
    QCoro::connect(m_store.fetchNow(entry), this, [this, entry](const GitCLI::Output &out) {
        if (out.code != 0 || !out.completed())
            showBulkPushFailure(entry, GitFailure::explain(out, GitFailure::Command::Fetch), QStringLiteral("fetchNowFailure"));
    });
}

// Shared by bulk push, single fetch and pull-all failures; `name` only sets the dialog's object
// name, which tells them apart.
void DashboardView::showBulkPushFailure(const RepoEntry &entry, const GitFailure &failure, const QString &name)
{
    auto *alert = new ErrorDialog(this);
    alert->setObjectName(name);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setFailure(failure);
    // From the dashboard the next step is in that repository's window.
    alert->setActionLabel(tr("저장소 열기"));
    connect(alert, &ErrorDialog::actionRequested, this, [this, entry] { Q_EMIT detailRequested(entry); });
    alert->open();
}

QList<RepoEntry> DashboardView::groupAhead() const
{
    return DashboardQuery::groupAhead(DashboardQuery::groupFiltered(m_store.entries(), scope()), m_store.snapshots());
}

void DashboardView::appeared()
{
    applyLaunchSwitches(m_settings.stringValue(QStringLiteral("openRepo")),
                        m_settings.boolValue(QStringLiteral("openAddPanel")),
                        m_settings.boolValue(QStringLiteral("openSettings")));
    validateGroupSelection();
    cameBack();
}

void DashboardView::cameBack()
{
    // An open results box is a child of the dashboard, and its results stay in the store until it
    // closes. Without the child check, coming back to the window would open a second box over the
    // first.
    if (m_store.pullAllResults() && !findChild<PullAllResults *>())
        showPullAllResults();
}

void DashboardView::showPullAllResults()
{
    const auto rows = m_store.pullAllResults();
    if (!rows)
        return;
    auto *box = new PullAllResults(*rows, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &PullAllResults::openRequested, this, [this](const RepoEntry &entry) { Q_EMIT detailRequested(entry); });
    connect(box, &PullAllResults::failureRequested, this,
            [this](const RepoEntry &entry, const GitFailure &failure) { showBulkPushFailure(entry, failure, QStringLiteral("pullAllFailure")); });
    // However it goes away, the results go with it.
    connect(box, &QDialog::finished, this, [this] { m_store.clearPullAllResults(); });
    box->open();
}

void DashboardView::applyLaunchSwitches(const QString &openRepo, bool openAddPanel, bool openSettings)
{
    // A path that is empty or not registered opens nothing.
    if (const auto entry = openRepo.isEmpty() ? std::nullopt : m_store.entryAt(openRepo))
        Q_EMIT detailRequested(*entry);
    // The timers are tied to `this`, so nothing fires if the dashboard is destroyed within the
    // half second.
    if (openAddPanel)
        QTimer::singleShot(500, this, [this] { presentAddPanel(std::nullopt); });
    if (openSettings)
        QTimer::singleShot(500, this, [this] { Q_EMIT settingsRequested(); });
}

// Sorts the folders into registered, refused and new. For a registered A, a refused B and a new C
// given twice, `first` is A, `refused` holds B and `offered` holds C once: the box asks about C,
// lists B, and A opens after either answer.
void DashboardView::openFolders(const QStringList &folders)
{
    std::optional<RepoEntry> first;
    QStringList offered;
    QStringList refused;
    for (const QString &folder : folders) {
        // Both the lookup in the store and the duplicate check below compare this standardized
        // form.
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
    // Nothing to ask or report: the first registered folder opens directly, and an empty list does
    // nothing.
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
    // Stays null when there is nothing to add. The handler tests it before comparing, since a null
    // clickedButton() would otherwise match it and count as a yes.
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
        // A folder that was already registered takes precedence; the first newly added one opens
        // only when there was none. After a cancel, `first` still opens if it is set.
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
    // setScope() runs only on a real change, which also saves the corrected scope. It does not
    // validate in turn, so the two cannot call each other endlessly.
    if (valid != scope())
        setScope(valid);
}

} // namespace velmara
