/*
 * Builds the dialog that asks what to do with commits held only by a detached HEAD before
 * switching to another branch. Keeping and switching anyway both emit chosen() and then accept,
 * with the trimmed branch name or an empty string telling them apart. Cancelling rejects without
 * emitting.
 */
#include "LeaveDetachedDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmara {

LeaveDetachedDialog::LeaveDetachedDialog(qint64 commits, const QString &target, const QString &proposedName, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("leaveDetached"));
    // %n picks the plural form for the count; tr() takes an int there, hence the cast.
    const QString title = tr("분리된 HEAD에만 있는 커밋 %n개", nullptr, int(commits));
    setWindowTitle(title);
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    auto *text = new QLabel(tr("'%1' 브랜치로 전환하면 이 커밋들은 어느 브랜치에도 남지 않아 reflog에서만 찾을 수 있습니다. "
                               "브랜치로 남겨 두면 잃지 않습니다.")
                                .arg(target),
                            this);
    // Plain text keeps characters in the branch name from being read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(text);
    setAccessibleDescription(text->text());

    auto *nameRow = new QHBoxLayout;
    auto *nameLabel = new QLabel(tr("새 브랜치 이름"), this);
    m_name = new QLineEdit(proposedName, this);
    m_name->setObjectName(QStringLiteral("keepBranchName"));
    m_name->setAccessibleName(nameLabel->text());
    nameLabel->setBuddy(m_name);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);
    column->addLayout(nameRow);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("취소"), this);
    m_cancel->setObjectName(QStringLiteral("leaveCancel"));
    m_switch = new QPushButton(tr("그냥 전환"), this);
    m_switch->setObjectName(QStringLiteral("leaveAnyway"));
    m_keep = new QPushButton(tr("브랜치로 남기고 전환"), this);
    m_keep->setObjectName(QStringLiteral("leaveKeep"));
    // Enter in the name field takes the choice that keeps the commits.
    m_keep->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_switch);
    buttons->addWidget(m_keep);
    column->addLayout(buttons);

    // A name of blanks alone counts as empty.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString &name) { m_keep->setEnabled(!name.trimmed().isEmpty()); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_switch, &QPushButton::clicked, this, [this] {
        // Emitted before accept(), so a directly connected receiver runs while the dialog is still
        // open.
        Q_EMIT chosen(QString());
        accept();
    });
    connect(m_keep, &QPushButton::clicked, this, [this] {
        // Checked again because the handler above runs on edits alone, not for the name proposed
        // at the start. An empty name must not get through, as it would mean switching without
        // keeping the commits.
        if (m_name->text().trimmed().isEmpty())
            return;
        Q_EMIT chosen(m_name->text().trimmed());
        accept();
    });
    // With the proposal selected, typing replaces it at once.
    m_name->selectAll();
    m_name->setFocus();
}

} // namespace velmara
