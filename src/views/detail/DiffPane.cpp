/*
 * Shows one of four pages for the current selection: a hint, a spinner, the diff of a working
 * file, or a commit. It keeps no selection of its own; each selectionChanged or diffChanged runs
 * update(), which reads the state afresh and picks the page. page() works backwards from the
 * widget on show, so it cannot disagree with what is visible.
 */
#include "DiffPane.h"
#include "views/common/ColorRoles.h"

#include "CommitPane.h"
#include "DetailState.h"
#include "views/detail/DiffView.h"
#include "views/detail/HunkBar.h"
#include "views/common/Spinner.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace velmara {

DiffPane::DiffPane(DetailState &state, Settings &settings, QWidget *parent) : QStackedWidget(parent), m_state(state)
{
    setMinimumWidth(400);
    // Pages on the text background, as an editor would show them.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    m_placeholder = new QWidget(this);
    auto *column = new QVBoxLayout(m_placeholder);
    column->setSpacing(10);
    column->addStretch(1);
    auto *icon = new QLabel(m_placeholder);
    icon->setPixmap(QIcon(QStringLiteral(":/icons/arrow.left.circle.svg")).pixmap(32, 32));
    auto *text = new QLabel(tr("왼쪽에서 커밋이나 파일을 선택하면 diff가 표시됩니다"), m_placeholder);
    text->setObjectName(QStringLiteral("diffPlaceholder"));
    ColorRoles::setTextRole(text, ColorRoles::Role::SecondaryText);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_spinner = new QWidget(this);
    auto *spinning = new QVBoxLayout(m_spinner);
    spinning->addStretch(1);
    spinning->addWidget(new Spinner(24, m_spinner), 0, Qt::AlignHCenter);
    spinning->addStretch(1);

    m_diff = new DiffView(settings, this);
    m_diff->setObjectName(QStringLiteral("workingDiff"));
    // The bar is a child of the diff view it works on and is handed to it as its toolbar, so it
    // goes away together with that view.
    m_hunks = new HunkBar(state, *m_diff, m_diff);
    m_hunks->setObjectName(QStringLiteral("hunkBar"));
    m_diff->setToolbar(m_hunks);
    // A long change can be read whole in the editor.
    m_diff->setFileCanOpen(true);
    // The selection is read at the click, not when the diff was set. Only a working file is
    // opened; with a commit or nothing selected the request is ignored.
    connect(m_diff, &DiffView::openFileRequested, this, [this] {
        if (const auto &selection = m_state.selection()) {
            if (const auto *working = std::get_if<DiffSelection::Working>(&selection->value()))
                m_state.openInEditor(working->change);
        }
    });
    m_commit = new CommitPane(state, settings, this);
    addWidget(m_placeholder);
    addWidget(m_spinner);
    addWidget(m_diff);
    addWidget(m_commit);

    connect(&state, &DetailState::selectionChanged, this, &DiffPane::update);
    connect(&state, &DetailState::diffChanged, this, &DiffPane::update);
    // A selection made before this pane existed sent its signal to nobody, so the first page is
    // chosen here.
    update();
}

// Hides QWidget::update rather than overriding it: called on a DiffPane, it chooses the page and
// does not ask for a repaint.
void DiffPane::update()
{
    const auto &selection = m_state.selection();
    if (!selection) {
        setCurrentWidget(m_placeholder);
        return;
    }
    std::visit(
        [this](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, DiffSelection::Working>) {
                // While a diff is loading, the one in the state may belong to the file selected
                // before, so the spinner stands in for it.
                if (m_state.isDiffLoading()) {
                    setCurrentWidget(m_spinner);
                } else {
                    // Filled before it is raised, so the page does not come up with the previous
                    // file's text.
                    m_diff->setDiff(m_state.diff(), v.change.displayPath);
                    setCurrentWidget(m_diff);
                }
            } else if constexpr (std::is_same_v<T, DiffSelection::CommitFile>) {
                m_commit->showCommit(v.commit, v.file, false);
                setCurrentWidget(m_commit);
            } else {
                // The remaining kinds name a commit but no file. The last argument is true only
                // for CommitAll, which is how the commit page tells them apart.
                m_commit->showCommit(v.commit, std::nullopt, std::is_same_v<T, DiffSelection::CommitAll>);
                setCurrentWidget(m_commit);
            }
        },
        selection->value());
}

DiffPane::Page DiffPane::page() const
{
    if (currentWidget() == m_spinner)
        return Page::Spinner;
    if (currentWidget() == m_diff)
        return Page::WorkingDiff;
    if (currentWidget() == m_commit)
        return Page::Commit;
    // Also the answer for a pane with no selection, as update() raises the placeholder then.
    return Page::Placeholder;
}

} // namespace velmara
