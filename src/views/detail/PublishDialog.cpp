#include "PublishDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmara {

PublishDialog::PublishDialog(const QString &branch, const QStringList &remotes, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("publishDialog"));
    setWindowTitle(tr("브랜치 게시"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("%1 브랜치를 원격에 보내고, 그 원격 브랜치를 업스트림으로 정합니다. 그다음부터는 푸시와 Pull이 그곳과 주고받습니다.")
                                 .arg(branch),
                             this);
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto *form = new QFormLayout;
    m_remote = new QComboBox(this);
    m_remote->setObjectName(QStringLiteral("publishRemote"));
    m_remote->addItems(remotes);
    m_remote->setAccessibleName(tr("원격"));
    form->addRow(tr("원격"), m_remote);
    m_name = new QLineEdit(branch, this);
    m_name->setObjectName(QStringLiteral("publishName"));
    m_name->setAccessibleName(tr("원격의 브랜치 이름"));
    form->addRow(tr("원격의 브랜치 이름"), m_name);
    column->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("취소"), this);
    cancel->setObjectName(QStringLiteral("publishCancel"));
    m_publish = new QPushButton(tr("게시"), this);
    m_publish->setObjectName(QStringLiteral("publishConfirm"));
    m_publish->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_publish);
    column->addLayout(buttons);

    auto valid = [this] { m_publish->setEnabled(m_remote->count() > 0 && !m_name->text().trimmed().isEmpty()); };
    connect(m_name, &QLineEdit::textChanged, this, valid);
    valid();
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_publish, &QPushButton::clicked, this, [this] {
        if (!m_publish->isEnabled())
            return;
        Q_EMIT chosen(m_remote->currentText(), m_name->text().trimmed());
        accept();
    });
    m_name->selectAll();
    m_name->setFocus();
}

} // namespace velmara
