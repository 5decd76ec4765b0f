/*
 * Shows the working list and turns clicks into calls on DetailState: select, unfold or stage.
 * Results come back through the model, whose signals refresh the header's buttons, the spinner
 * timer and the scroll position. The changes header is a real widget lying on its row, and a model
 * reset drops it, so it is made again after each one. A left click acts on release, and only if
 * the press was on the same item.
 */
#include "WorkingListView.h"
#include "StashDialog.h"
#include "views/common/ColorRoles.h"
#include "views/common/ItemViewAccessible.h"

#include "DetailState.h"
#include "WorkingListDelegate.h"
#include "WorkingListModel.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

namespace velmara {

namespace {
using Kind = WorkingListModel::Kind;

// The parent owns the button. The colour is taken from the palette's highlight, so it goes with
// the theme instead of being fixed.
QPushButton *linkButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont small = button->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    button->setFont(small);
    button->setStyleSheet(QStringLiteral("QPushButton { color: palette(highlight); border: none; padding: 0 4px; }"));
    return button;
}
} // namespace

WorkingListView::WorkingListView(DetailState &state, QWidget *parent) : QListView(parent), m_state(state)
{
    setObjectName(QStringLiteral("workingList"));
    setAccessibleName(tr("푸시 대기 커밋과 변경사항"));
    m_model = new WorkingListModel(state, this);
    setModel(m_model);
    // "모두 스테이징" and "모두 해제" sit on a row: read among the rows.
    exposeIndexWidgets(this);
    setItemDelegate(new WorkingListDelegate(this));
    setFrameShape(QFrame::NoFrame);
    // The view's own selection is off, since the state decides what is selected and the delegate
    // paints it from the model.
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformItemSizes(false);
    // Thousands of rows are laid out a batch at a time, the first batch at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setMouseTracking(true);

    // Repaints the whole viewport every 80 ms, about twelve times a second, so placeChangesHeader
    // runs it only while a loading row exists.
    m_spinner = new QTimer(this);
    m_spinner->setInterval(80);
    connect(m_spinner, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));

    connect(m_model, &WorkingListModel::rebuilt, this, &WorkingListView::placeChangesHeader);
    // A rebuild that leaves the rows alike sends dataChanged and not rebuilt, yet counts and
    // staging may have changed.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &WorkingListView::updateHeaderButtons);
    // Has to come after the model is made. Qt calls slots in the order they were connected, so the
    // model has found its new selected row before this scrolls to it.
    connect(&state, &DetailState::selectionChanged, this, &WorkingListView::scrollToSelection);
    // The model filled itself before rebuilt was connected, so the first header is placed by hand.
    placeChangesHeader();
}

// Every call points the title and button members at a new set of widgets. The old ones go with
// their row, and their QPointers turn null by themselves.
QWidget *WorkingListView::makeChangesHeader()
{
    // The one row with controls of its own: the changes header and its two buttons.
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 8, 0);
    auto *icon = new QLabel(header);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/pencil.circle.svg")).pixmap(16, 16));
    m_changesTitle = new QLabel(header);
    m_changesTitle->setObjectName(QStringLiteral("changesTitle"));
    QFont bold = m_changesTitle->font();
    bold.setBold(true);
    m_changesTitle->setFont(bold);
    ColorRoles::setTextRole(m_changesTitle, ColorRoles::Role::SecondaryText);
    m_stageAll = linkButton(tr("모두 스테이징"), header);
    m_stageAll->setObjectName(QStringLiteral("stageAll"));
    m_unstageAll = linkButton(tr("모두 해제"), header);
    m_unstageAll->setObjectName(QStringLiteral("unstageAll"));
    m_stash = linkButton(tr("변경 저장(stash)…"), header);
    m_stash->setObjectName(QStringLiteral("stashChanges"));
    row->addWidget(icon);
    row->addWidget(m_changesTitle);
    row->addStretch(1);
    row->addWidget(m_stageAll);
    row->addWidget(m_unstageAll);
    row->addWidget(m_stash);
    // open() returns at once, so the dialog lives on the heap and deletes itself on closing. The
    // stash runs with the state as its context and captures nothing of this view.
    connect(m_stash, &QPushButton::clicked, this, [this] {
        auto *dialog = new StashDialog(window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &StashDialog::chosen, &m_state, [state = &m_state](const QString &message, bool untracked) {
            QCoro::connect(state->stashChanges(message, untracked), state, [](const GitCLI::Output &) {});
        });
        dialog->open();
    });
    connect(m_stageAll, &QPushButton::clicked, &m_state, &DetailState::stageAll);
    connect(m_unstageAll, &QPushButton::clicked, &m_state, &DetailState::unstageAll);
    return header;
}

void WorkingListView::placeChangesHeader()
{
    // A reset takes index widgets away with their rows: make the header again.
    const int row = m_model->rowOfKind(Kind::ChangesHeader);
    // A header still in place is kept; replacing it would throw away live buttons.
    if (row >= 0 && !indexWidget(m_model->index(row)))
        placeOnRow(this, m_model->index(row), makeChangesHeader());
    updateHeaderButtons();
    // Read from the rows, not from the state, so the timer runs exactly when a spinner is in the
    // list, including one for a commit's files.
    const bool loading = m_model->rowOfKind(Kind::CommitsLoading) >= 0 || m_model->rowOfKind(Kind::FilesLoading) >= 0;
    if (loading)
        m_spinner->start();
    else
        m_spinner->stop();
    scrollToSelection();
}

void WorkingListView::updateHeaderButtons()
{
    // Null after a reset until the new header exists. Title and buttons are made and destroyed
    // together, so testing one covers all four.
    if (!m_changesTitle)
        return;
    m_changesTitle->setText(m_model->headerText(Kind::ChangesHeader));
    m_stageAll->setVisible(!m_state.workingChanges().isEmpty());
    m_unstageAll->setVisible(m_state.stagedCount() >= 1);
    // Stashing needs something to stash and is not offered while the snapshot reports an
    // operation.
    m_stash->setVisible(!m_state.workingChanges().isEmpty() && !m_state.snapshot().operation);
}

// A selection without a row leaves the scroll position alone.
void WorkingListView::scrollToSelection()
{
    if (m_model->selectedRow() >= 0)
        scrollTo(m_model->index(m_model->selectedRow()));
}

// Builds a key from hash or path, so it names the item wherever its row goes: "w:a.txt" pressed
// and "w:b.txt" released are different things even at the same point. The prefixes keep a commit
// apart from its files. Headers and placeholders have just their row number, and a point below the
// rows gives an empty string.
QString WorkingListView::identityAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return {};
    const int row = index.row();
    switch (m_model->rowAt(row).kind) {
    case Kind::Commit: return QStringLiteral("c:") + m_model->commitAt(row).hash;
    case Kind::CommitFile: return QStringLiteral("f:") + m_model->commitAt(row).hash + u':' + m_model->fileAt(row).path;
    case Kind::Change: return QStringLiteral("w:") + m_model->changeAt(row).path;
    default: return QStringLiteral("r:%1").arg(row);
    }
}

void WorkingListView::mousePressEvent(QMouseEvent *event)
{
    // A press of another button clears the key, so no earlier left press can be completed by a
    // later release.
    m_pressed = event->button() == Qt::LeftButton ? identityAt(event->position().toPoint()) : QString();
    QListView::mousePressEvent(event);
}

void WorkingListView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click acts on what was pressed: if a reload moved the rows in
    // between, another file is not staged by mistake.
    const QString pressed = std::exchange(m_pressed, QString());
    if (event->button() != Qt::LeftButton || !index.isValid() || identityAt(event->position().toPoint()) != pressed) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const int row = index.row();
    // The same inset as in the delegate's paint; without it the clickable spots would be off from
    // the drawn ones. Which part of the row was meant is decided by where the button is released.
    const QRect rect = visualRect(index).adjusted(4, 1, -4, -1);
    const QPoint pos = event->position().toPoint();
    switch (m_model->rowAt(row).kind) {
    case Kind::Commit:
        if (WorkingListDelegate::unfoldRect(rect).contains(pos))
            m_state.toggleExpanded(m_model->commitAt(row));
        else
            m_state.select(DiffSelection::commit(m_model->commitAt(row)));
        break;
    case Kind::CommitFile:
        m_state.select(DiffSelection::commitFile(m_model->commitAt(row), m_model->fileAt(row)));
        break;
    case Kind::Change:
        if (WorkingListDelegate::stageRect(rect).contains(pos))
            m_state.toggleStage(m_model->changeAt(row));
        else
            m_state.select(DiffSelection::working(m_model->changeAt(row)));
        break;
    default:
        break;
    }
    // The base class is not called on this path, so QListView's clicked signal does not fire for
    // these rows.
    event->accept();
}

void WorkingListView::keyPressEvent(QKeyEvent *event)
{
    // Up, down, left and right move the window's selection, by its rules.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // An ignored key event travels on to the parent widget, where QListView would have moved
        // its current row.
        event->ignore();
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

} // namespace velmara
