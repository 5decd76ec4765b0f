/*
 * Asks for an optional stash message and whether untracked files go along, then reports both
 * through a signal. No stash is made here: that is left to whoever receives the signal, and
 * cancelling just closes the dialog without emitting it.
 */
#include "StashDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmara {

StashDialog::StashDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("stashDialog"));
    setWindowTitle(tr("변경 저장(stash)"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("커밋하지 않은 변경을 스태시로 치워 두고 작업 트리를 마지막 커밋 상태로 되돌립니다. 남은 작업의 스태시에서 "
                                "언제든 다시 적용할 수 있습니다."),
                             this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::PlainText);
    column->addWidget(intro);
    m_message = new QLineEdit(this);
    m_message->setObjectName(QStringLiteral("stashMessage"));
    m_message->setPlaceholderText(tr("메시지 (선택)"));
    m_message->setAccessibleName(tr("스태시 메시지"));
    column->addWidget(m_message);
    // Starts unchecked, so untracked files are included only when the user asks.
    m_untracked = new QCheckBox(tr("추적하지 않는 새 파일도 함께"), this);
    m_untracked->setObjectName(QStringLiteral("stashUntracked"));
    column->addWidget(m_untracked);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("취소"), this);
    m_save = new QPushButton(tr("저장"), this);
    m_save->setObjectName(QStringLiteral("stashSave"));
    // Enter in the message field triggers this button, so a stash can be saved without the mouse.
    m_save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The message is passed as typed, possibly empty, and directly connected receivers run before
    // the dialog closes.
    connect(m_save, &QPushButton::clicked, this, [this] {
        Q_EMIT chosen(m_message->text(), m_untracked->isChecked());
        accept();
    });
    m_message->setFocus();
}

} // namespace velmara
