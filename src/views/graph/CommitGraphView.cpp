/*
 * Reads the commit history in a coroutine and shows it as a graph list, with a spinner page and an
 * empty page as alternatives. A load starts when the widget appears, or when the token of snapshot
 * key and limit moves while it is visible. Each load cancels the one before and outdates it by a
 * generation count, so only the latest may fill the model and report to DetailState. Clicks go to
 * DetailState too, and its selectionChanged signal comes back to mark the row and scroll to it.
 */
#include "CommitGraphView.h"
#include "views/common/ColorRoles.h"

#include "GraphDelegate.h"
#include "GraphModel.h"
#include "git/GitService.h"
#include "git/RunCancel.h"
#include "platform/Settings.h"
#include "views/common/Spinner.h"
#include "views/detail/DetailState.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmara {

namespace {

const QString limitKey = QStringLiteral("graphLimit");

// Clicks on a branch chip switch branches; elsewhere they select the commit.
// The arrow keys belong to the window.
class GraphListView : public QListView
{
public:
    GraphListView(DetailState &state, QWidget *parent) : QListView(parent), m_state(state) {}

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (event->button() != Qt::LeftButton || !index.isValid()) {
            QListView::mouseReleaseEvent(event);
            return;
        }
        // The chips are laid out again for the click from the view's own option. The rectangle
        // must be the row's, so that chip positions and the mouse position are both in viewport
        // coordinates.
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        for (const GraphDelegate::PlacedChip &c : GraphDelegate::chips(option, index)) {
            if (c.rect.contains(event->position().toPoint())) {
                // HEAD and tag chips do nothing; the graph's switch is not held back by a running operation.
                if (c.chip.switchTo)
                    QCoro::connect(m_state.switchBranch(*c.chip.switchTo), this, [](const GitCLI::Output &) {});
                // A chip uses up the click even if it switches nothing, so the commit behind it is
                // not selected.
                event->accept();
                return;
            }
        }
        const auto *model = static_cast<const GraphModel *>(index.model());
        const GraphCommit &c = model->commitAt(index.row());
        // The short hash is the first seven characters, cut the same way as in the list that load
        // reports.
        m_state.select(DiffSelection::commit({c.hash, c.hash.left(7), c.author, c.date, c.subject}));
        event->accept();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right: event->ignore(); return;
        default: QListView::keyPressEvent(event);
        }
    }

private:
    DetailState &m_state;
};

} // namespace

CommitGraphView::CommitGraphView(DetailState &state, Settings &settings, QWidget *parent)
    : QWidget(parent), m_state(state), m_settings(settings)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages);

    m_spinner = new QWidget(m_pages);
    auto *spinning = new QVBoxLayout(m_spinner);
    spinning->addStretch(1);
    spinning->addWidget(new Spinner(24, m_spinner), 0, Qt::AlignHCenter);
    spinning->addStretch(1);
    m_empty = new QLabel(tr("커밋이 없습니다"), m_pages);
    m_empty->setAlignment(Qt::AlignCenter);
    ColorRoles::setTextRole(m_empty, ColorRoles::Role::SecondaryText);
    m_list = new GraphListView(state, m_pages);
    m_list->setObjectName(QStringLiteral("commitGraph"));
    m_list->setAccessibleName(tr("커밋 그래프"));
    m_model = new GraphModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new GraphDelegate(m_list));
    // Lets QListView measure one row and take its height for the rest, which requires the delegate
    // to give them all the same height.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setContentsMargins(0, 4, 0, 4);
    // The first page added to a QStackedWidget becomes the current one, so the spinner shows until
    // a load picks another page.
    m_pages->addWidget(m_spinner);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_list);

    connect(&state, &DetailState::snapshotChanged, this, &CommitGraphView::reloadIfStale);
    connect(&settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == limitKey)
            reloadIfStale();
    });
    connect(&state, &DetailState::selectionChanged, this, &CommitGraphView::followSelection);
}

// Asks a running read to stop. Its coroutine may still resume later and then ends at the check of
// its guarded pointer.
CommitGraphView::~CommitGraphView()
{
    if (m_cancel)
        m_cancel->cancel();
}

// Zero and negative values give the default, and values above maxLimit are cut to it.
qint64 CommitGraphView::effectiveLimit(const Settings &settings)
{
    const qint64 limit = settings.intValue(limitKey);
    if (limit < 1)
        return defaultLimit;
    return std::min(limit, maxLimit);
}

// A change in either part makes the shown graph stale. The limit goes in after clamping, so moving
// between two settings above maxLimit changes nothing and causes no reload.
QString CommitGraphView::reloadToken() const
{
    return m_state.snapshotKey() + u'-' + QString::number(effectiveLimit(m_settings));
}

bool CommitGraphView::showsEmptyState() const
{
    return m_pages->currentWidget() == m_empty;
}

void CommitGraphView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Does not look at the token: every appearance reads the graph again.
    QCoro::connect(load(), this, [] {});
}

void CommitGraphView::reloadIfStale()
{
    // Hidden, it loads when it appears; shown, as soon as the key moves.
    if (isVisible() && reloadToken() != m_loadedToken)
        QCoro::connect(load(), this, [] {});
}

QCoro::Task<> CommitGraphView::load()
{
    // Each load keeps its own number, and a higher one in the member means that a newer load has
    // begun.
    const quint64 generation = ++m_generation;
    if (m_cancel)
        m_cancel->cancel();
    auto *cancel = new RunCancel(this);
    m_cancel = cancel;
    const QPointer<RunCancel> stop(cancel);
    // Noted before the read, not after it. A snapshot that moves during the wait then differs from
    // this token and starts another load.
    m_loadedToken = reloadToken();
    // A filled graph stays up while the new one is read.
    if (m_model->commits().isEmpty()) {
        m_loading = true;
        m_pages->setCurrentWidget(m_spinner);
    }
    QPointer<CommitGraphView> self(this);
    // Folder and limit are copied into the coroutine before it is suspended, so later changes in
    // state or settings do not reach a read under way.
    const QString folder = m_state.entry().path;
    const qint64 limit = effectiveLimit(m_settings);
    const QList<GraphCommit> commits = co_await GitService::graphCommits(folder, limit, stop);
    // The widget may be destroyed during the wait, and its members must not be touched then. The
    // cancel object is its child and went with it, so it is released only after this check.
    if (!self)
        co_return;
    cancel->deleteLater();
    // If this was load 3 and the member says 4, the result is dropped. The pages and the loading
    // flag are left to load 4.
    if (generation != m_generation)
        co_return;
    m_model->setCommits(commits);
    m_loading = false;
    m_pages->setCurrentWidget(commits.isEmpty() ? static_cast<QWidget *>(m_empty) : m_list);
    QList<CommitInfo> reported;
    reported.reserve(commits.size());
    for (const GraphCommit &c : commits)
        reported.append({c.hash, c.hash.left(7), c.author, c.date, c.subject});
    m_state.setGraphCommits(reported);
    // The new rows may have the selected commit at another place or for the first time, so it is
    // looked up again.
    followSelection();
    Q_EMIT loaded();
}

void CommitGraphView::followSelection()
{
    const auto &selection = m_state.selection();
    const std::optional<CommitInfo> commit = selection ? selection->commitOf() : std::nullopt;
    m_model->setSelectedHash(commit ? commit->hash : QString());
    // A selected commit that is not among the loaded ones gives -1. Its hash is still handed to
    // the model, but the list does not scroll.
    const int row = commit ? m_model->rowOf(commit->hash) : -1;
    if (row >= 0)
        m_list->scrollTo(m_model->index(row));
}

} // namespace velmara
