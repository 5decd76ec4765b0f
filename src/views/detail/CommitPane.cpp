/*
 * Shows one commit, with its header and changed files above and a diff below. showCommit() stores
 * the selection and refills both halves from DetailState. A click changes nothing here by itself:
 * it asks the state to select, and the pane follows when showCommit() is called or the state
 * signals that files or a diff have changed. Each half has a stack whose page depends on what the
 * state can give: the files or a loading row, and a hint, a spinner or the diff.
 */
#include "CommitPane.h"
#include "views/common/ColorRoles.h"

#include "CommitFilesModel.h"
#include "DetailState.h"
#include "platform/DateTexts.h"
#include "views/detail/DiffView.h"
#include "views/common/PlainText.h"
#include "views/common/Spinner.h"
#include "views/common/Divider.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmara {

namespace {

// Equal stretches above and below hold the content in the middle. Adding it to the layout makes
// the page its parent, so the content may be created without one. The page is returned, and it is
// the page that the stack compares and shows.
QWidget *centred(QWidget *content, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QLabel *caption(QWidget *parent, ColorRoles::Role role)
{
    auto *label = new QLabel(parent);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    ColorRoles::setTextRole(label, role);
    // Author names and the like come from the repository, so markup in them is shown as typed and
    // not rendered.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

CommitPane::CommitPane(DetailState &state, Settings &settings, QWidget *parent) : QWidget(parent), m_state(state)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Vertical, this);
    // Neither half can be dragged down to nothing.
    split->setChildrenCollapsible(false);
    layout->addWidget(split);

    // No shorter than its header, the files' title and a few files: a fixed
    // least height squeezed the header's button and left the list a sliver.
    auto *upper = new QWidget(split);
    auto *column = new QVBoxLayout(upper);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *header = new QWidget(upper);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(10, 10, 10, 10);
    m_subject = new QLabel(header);
    m_subject->setObjectName(QStringLiteral("commitSubject"));
    m_subject->setTextFormat(Qt::PlainText);
    m_subject->setWordWrap(true);
    QFont headline = m_subject->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.1);
    m_subject->setFont(headline);
    // The subject wraps but is held to two lines: with a line spacing of 20 it may take 2 * 20 + 2
    // = 42 pixels, and the rest is cut off.
    m_subject->setMaximumHeight(2 * QFontMetrics(headline).lineSpacing() + 2);
    headerColumn->addWidget(m_subject);
    auto *info = new QHBoxLayout;
    info->setSpacing(8);
    m_hash = caption(header, ColorRoles::Role::Orange);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings its own size; it takes the caption's here so the hash matches
    // the author and time beside it.
    mono.setPointSizeF(m_hash->font().pointSizeF());
    m_hash->setFont(mono);
    m_author = caption(header, ColorRoles::Role::SecondaryText);
    m_when = caption(header, ColorRoles::Role::SecondaryText);
    m_mode = new QPushButton(tr("전체 diff 보기"), header);
    m_mode->setObjectName(QStringLiteral("commitMode"));
    info->addWidget(m_hash);
    info->addWidget(m_author);
    info->addWidget(m_when);
    info->addStretch(1);
    info->addWidget(m_mode);
    headerColumn->addLayout(info);
    column->addWidget(header);
    column->addWidget(divider(upper));

    m_filesStack = new QStackedWidget(upper);
    auto *filesPage = new QWidget(m_filesStack);
    auto *filesColumn = new QVBoxLayout(filesPage);
    filesColumn->setContentsMargins(0, 0, 0, 0);
    auto *filesTitle = new QHBoxLayout;
    filesTitle->setContentsMargins(10, 6, 10, 6);
    auto *filesIcon = new QLabel(filesPage);
    filesIcon->setPixmap(QIcon(QStringLiteral(":/icons/doc.on.doc.svg")).pixmap(14, 14));
    m_filesLabel = caption(filesPage, ColorRoles::Role::SecondaryText);
    m_filesLabel->setObjectName(QStringLiteral("filesLabel"));
    QFont bold = m_filesLabel->font();
    bold.setBold(true);
    m_filesLabel->setFont(bold);
    filesTitle->addWidget(filesIcon);
    filesTitle->addWidget(m_filesLabel, 1);
    filesColumn->addLayout(filesTitle);
    m_files = new QListView(filesPage);
    m_files->setObjectName(QStringLiteral("commitFiles"));
    m_files->setAccessibleName(tr("변경 파일"));
    m_filesModel = new CommitFilesModel(m_files);
    m_files->setModel(m_filesModel);
    m_files->setItemDelegate(new CommitFilesDelegate(m_files));
    // The highlight is the model's chosen file, which follows the state, so the view keeps no
    // selection of its own that could disagree with it.
    m_files->setSelectionMode(QAbstractItemView::NoSelection);
    m_files->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one row for all of them, which holds because the delegate's height
    // depends on the font alone.
    m_files->setUniformItemSizes(true);
    filesColumn->addWidget(m_files);
    auto *loadingRow = new QWidget(m_filesStack);
    auto *loading = new QHBoxLayout(loadingRow);
    loading->setContentsMargins(10, 6, 10, 6);
    loading->addWidget(new Spinner(12, loadingRow));
    auto *loadingText = caption(loadingRow, ColorRoles::Role::SecondaryText);
    loadingText->setText(tr("파일 목록 불러오는 중…"));
    loading->addWidget(loadingText);
    loading->addStretch(1);
    // The order counts: updateFiles() shows the files as page 0 and the loading row as page 1.
    m_filesStack->addWidget(filesPage);
    m_filesStack->addWidget(loadingRow);
    column->addWidget(m_filesStack, 1);

    m_lower = new QStackedWidget(split);
    m_lower->setMinimumHeight(160);
    auto *hint = new QLabel(tr("위에서 파일을 선택하면 diff가 표시됩니다"));
    ColorRoles::setTextRole(hint, ColorRoles::Role::SecondaryText);
    m_placeholder = centred(hint, m_lower);
    m_spinner = centred(new Spinner(24), m_lower);
    m_diff = new DiffView(settings, m_lower);
    m_lower->addWidget(m_placeholder);
    m_lower->addWidget(m_spinner);
    m_lower->addWidget(m_diff);
    split->addWidget(upper);
    split->addWidget(m_lower);
    // Taken as proportions of the real height: with 930 pixels to share, 220 to 400 becomes 330 to
    // 600.
    split->setSizes({220, 400});

    // One button goes both ways: from the whole commit it selects the commit with no file,
    // otherwise the whole commit. The members are read at the click, so it acts on the commit then
    // shown.
    connect(m_mode, &QPushButton::clicked, this, [this] {
        m_state.select(m_showAll ? DiffSelection::commit(m_commit) : DiffSelection::commitAll(m_commit));
    });
    connect(m_files, &QListView::clicked, this,
            [this](const QModelIndex &index) { m_state.select(DiffSelection::commitFile(m_commit, m_filesModel->fileAt(index.row()))); });
    // A list that arrives for some other commit is ignored, so it cannot refill the rows of this
    // one.
    connect(&state, &DetailState::commitFilesChanged, this, [this](const QString &hash) {
        if (hash == m_commit.hash)
            updateFiles();
    });
    connect(&state, &DetailState::diffChanged, this, &CommitPane::updateDiff);
}

void CommitPane::showCommit(const CommitInfo &commit, const std::optional<FileChange> &file, bool showAll)
{
    // The three members are set first, because updateFiles() and updateDiff() read them.
    m_commit = commit;
    m_file = file;
    m_showAll = showAll;
    m_subject->setText(commit.subject);
    m_hash->setText(commit.shortHash);
    m_author->setText(commit.author);
    m_when->setText(DateTexts::smartTime(commit.date));
    PlainText::setToolTip(m_when, DateTexts::full(commit.date));
    // The button names the view it leads to, not the one being shown.
    m_mode->setText(showAll ? tr("파일별 보기") : tr("전체 diff 보기"));
    updateFiles();
    updateDiff();
}

void CommitPane::updateFiles()
{
    // Null means the list is not there yet and shows the loading row. An empty list is an answer
    // of its own and shows as a count of 0.
    const QList<FileChange> *files = m_state.commitFiles(m_commit.hash);
    m_filesStack->setCurrentIndex(files ? 0 : 1);
    if (!files)
        return;
    m_filesLabel->setText(tr("변경 파일 (%1)").arg(files->size()));
    m_filesModel->setFiles(*files, m_file);
    // With no file chosen, or one missing from the list, the row is -1 and the scroll position is
    // left alone.
    if (m_filesModel->chosenRow() >= 0)
        m_files->scrollTo(m_filesModel->index(m_filesModel->chosenRow()));
}

void CommitPane::updateDiff()
{
    // Checked before the loading test, so a commit with no file chosen shows the hint even while
    // some diff is loading.
    if (!m_showAll && !m_file) {
        m_lower->setCurrentWidget(m_placeholder);
        return;
    }
    if (m_state.isDiffLoading()) {
        m_lower->setCurrentWidget(m_spinner);
        return;
    }
    // The title is the chosen file's path, or for the whole commit its short hash and subject, as
    // in "a1b2c3d Fix the parser".
    m_diff->setDiff(m_state.diff(), m_file ? m_file->path : m_commit.shortHash + u' ' + m_commit.subject);
    m_lower->setCurrentWidget(m_diff);
}

bool CommitPane::showsPlaceholder() const
{
    return m_lower->currentWidget() == m_placeholder;
}

bool CommitPane::showsSpinner() const
{
    return m_lower->currentWidget() == m_spinner;
}

} // namespace velmara
