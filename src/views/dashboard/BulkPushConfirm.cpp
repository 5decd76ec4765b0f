/*
 * Asks which repositories to push, one check box each, and keeps the push button enabled only
 * while at least one is ticked. The rows are built once in the constructor, and m_rows pairs each
 * entry with its box so that chosen() can read the answer back. Nothing is pushed here: the
 * buttons only accept or reject the dialog.
 */
#include "BulkPushConfirm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmara {

BulkPushConfirm::BulkPushConfirm(const QList<RepoEntry> &ahead, const DashboardQuery::Snapshots &snapshots, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("bulkPushConfirm"));
    const QString title = DashboardQuery::bulkPushTitle(ahead.size());
    setWindowTitle(title);
    setAccessibleName(title);
    // Wide enough for its title and a diverged row's reason on one line each.
    setMinimumWidth(480);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);

    // Made without a parent: the scroll area takes ownership in setWidget.
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (const RepoEntry &entry : ahead) {
        // An entry without a snapshot gets a default-built one, so it still has a row.
        const RepoSnapshot snap = snapshots.value(entry.id);
        auto *check = new QCheckBox(rowText(DashboardQuery::folderName(entry.path), snap), list);
        // Folder names are text, never mnemonics.
        check->setText(check->text().replace(u'&', QStringLiteral("&&")));
        // The accessible name takes the text before its "&" is doubled, or a screen reader would
        // get both.
        check->setAccessibleName(rowText(DashboardQuery::folderName(entry.path), snap));
        check->setChecked(snap.behind == 0);
        // Connected after setChecked on purpose: updateButton uses m_push, which is created only
        // further down.
        connect(check, &QCheckBox::toggled, this, &BulkPushConfirm::updateButton);
        rows->addWidget(check);
        m_rows.append({entry, check});
    }
    rows->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    scroll->setMaximumHeight(360);
    column->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("취소"), this);
    m_push = new QPushButton(tr("모두 푸시"), this);
    m_push->setObjectName(QStringLiteral("bulkPushGo"));
    m_push->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_push);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_push, &QPushButton::clicked, this, &QDialog::accept);
    // No toggle has reached updateButton yet; if every row is diverged, the button must start
    // disabled.
    updateButton();
}

QString BulkPushConfirm::rowText(const QString &name, const RepoSnapshot &snapshot)
{
    if (snapshot.behind > 0)
        return tr("%1 (\u2191%2 \u2193%3) — 갈라짐: 원격에 새 커밋이 있어 푸시가 거부됩니다. 먼저 당기세요")
            .arg(name)
            .arg(snapshot.ahead)
            .arg(snapshot.behind);
    return QStringLiteral("%1 (\u2191%2)").arg(name).arg(snapshot.ahead);
}

QList<RepoEntry> BulkPushConfirm::chosen() const
{
    QList<RepoEntry> entries;
    // Keeps the order in which the entries were given.
    for (const auto &[entry, check] : m_rows) {
        if (check->isChecked())
            entries.append(entry);
    }
    return entries;
}

// Matched by id; null when the entry has no row here.
QCheckBox *BulkPushConfirm::checkFor(const RepoEntry &entry) const
{
    for (const auto &[e, check] : m_rows) {
        if (e.id == entry.id)
            return check;
    }
    return nullptr;
}

void BulkPushConfirm::updateButton()
{
    m_push->setEnabled(!chosen().isEmpty());
}

} // namespace velmara
