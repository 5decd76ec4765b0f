/*
 * Shows what a pull of all repositories did, one list item for each row, under a summary in bold.
 * The list has its own order, so an item carries the index of its row in m_rows, and both
 * activation and the buttons go through that index. The dialog opens no repository itself: it
 * emits openRequested or failureRequested and stays up, leaving the rest to its owner.
 */
#include "PullAllResults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmara {

PullAllResults::PullAllResults(const QList<RepoStore::PullAllRow> &rows, QWidget *parent) : QDialog(parent), m_rows(rows)
{
    setObjectName(QStringLiteral("pullAllResults"));
    setWindowTitle(tr("모두 당기기 결과"));
    setAccessibleName(tr("모두 당기기 결과"));
    setMinimumWidth(520);
    auto *column = new QVBoxLayout(this);
    auto *summary = new QLabel(RepoStore::pullAllSummary(rows), this);
    summary->setObjectName(QStringLiteral("pullAllSummary"));
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    QFont bold = summary->font();
    bold.setBold(true);
    summary->setFont(bold);
    column->addWidget(summary);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("pullAllRows"));
    m_list->setAccessibleName(tr("저장소별 결과"));
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideNone);
    // The ones that want the user first, in the order they were listed.
    QList<qsizetype> order;
    // Two passes keep the original order within each part: if rows 1 and 3 of 0 to 3 want the
    // user, order becomes 1, 3, 0, 2.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).outcome.wantsUser())
            order.append(i);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).outcome.wantsUser())
            order.append(i);
    }
    for (qsizetype i : std::as_const(order)) {
        auto *item = new QListWidgetItem(RepoStore::pullAllRowText(rows.at(i)), m_list);
        // The index in m_rows, not the place in the list: in the case above the top item carries
        // 1.
        item->setData(Qt::UserRole, int(i));
        item->setToolTip(item->text());
    }
    column->addWidget(m_list, 1);
    auto *hint = new QLabel(tr("행을 두 번 누르거나 Enter를 누르면 그 저장소의 창이 열립니다."), this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto *buttons = new QHBoxLayout;
    m_details = new QPushButton(tr("자세히"), this);
    m_details->setObjectName(QStringLiteral("pullAllDetails"));
    m_details->setToolTip(tr("고른 저장소의 실패를 git의 말과 함께 봅니다"));
    m_open = new QPushButton(tr("창 열기"), this);
    m_open->setObjectName(QStringLiteral("pullAllOpen"));
    auto *close = new QPushButton(tr("닫기"), this);
    close->setObjectName(QStringLiteral("pullAllClose"));
    close->setDefault(true);
    buttons->addWidget(m_details);
    buttons->addStretch(1);
    buttons->addWidget(m_open);
    buttons->addWidget(close);
    column->addLayout(buttons);

    // Points into m_rows, so it holds only while that list is unchanged; null when no item is
    // current.
    auto chosen = [this]() -> const RepoStore::PullAllRow * {
        QListWidgetItem *item = m_list->currentItem();
        return item ? &m_rows.at(item->data(Qt::UserRole).toInt()) : nullptr;
    };
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        Q_EMIT openRequested(m_rows.at(item->data(Qt::UserRole).toInt()).entry);
    });
    connect(m_open, &QPushButton::clicked, this, [this, chosen] {
        if (const auto *row = chosen())
            Q_EMIT openRequested(row->entry);
    });
    connect(m_details, &QPushButton::clicked, this, [this, chosen] {
        // failure is optional and dereferenced here, so it is tested again rather than relying on
        // the button being disabled.
        if (const auto *row = chosen(); row && row->outcome.failure)
            Q_EMIT failureRequested(row->entry, *row->outcome.failure);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::currentRowChanged, this, &PullAllResults::updateButtons);
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    // With an empty list no row becomes current and no signal comes; this call is what disables
    // both buttons then.
    updateButtons();
}

// An outcome without a failure has nothing to explain, so 자세히 needs one as well as a current item.
void PullAllResults::updateButtons()
{
    const QListWidgetItem *item = m_list->currentItem();
    m_open->setEnabled(item);
    m_details->setEnabled(item && m_rows.at(item->data(Qt::UserRole).toInt()).outcome.failure);
}

} // namespace velmara
