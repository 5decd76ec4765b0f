/*
 * Builds the dialog for publishing a branch: it asks for a remote and for the branch's name there,
 * then emits chosen() and accepts. The form takes one of two shapes, a list of existing remotes
 * or, when there are none, fields for a new remote's name and address. One validity check drives
 * the publish button in both.
 */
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
    // Later code tells the two shapes apart by testing m_remote and m_url, so each branch creates
    // its own fields and leaves the other's null.
    if (remotes.isEmpty()) {
        auto *none = new QLabel(tr("이 저장소에는 원격이 아직 없습니다. 원격의 이름과 주소를 적으면 그 원격을 추가한 뒤 게시합니다."), this);
        none->setObjectName(QStringLiteral("publishNoRemote"));
        none->setTextFormat(Qt::PlainText);
        none->setWordWrap(true);
        column->addWidget(none);
        // "origin" is the name git itself gives a remote by default, so often just the address is
        // left to type.
        m_newRemote = new QLineEdit(QStringLiteral("origin"), this);
        m_newRemote->setObjectName(QStringLiteral("publishNewRemote"));
        m_newRemote->setAccessibleName(tr("원격 이름"));
        form->addRow(tr("원격 이름"), m_newRemote);
        m_url = new QLineEdit(this);
        m_url->setObjectName(QStringLiteral("publishUrl"));
        m_url->setAccessibleName(tr("원격 주소"));
        m_url->setPlaceholderText(tr("예: git@example.com:me/project.git"));
        form->addRow(tr("원격 주소"), m_url);
    } else {
        m_remote = new QComboBox(this);
        m_remote->setObjectName(QStringLiteral("publishRemote"));
        m_remote->addItems(remotes);
        m_remote->setAccessibleName(tr("원격"));
        form->addRow(tr("원격"), m_remote);
    }
    // The name on the remote starts out equal to the local one but may differ.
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

    // Checks for blank fields, not for a well-formed address or branch name. With "origin" filled
    // in and no address yet, publishing stays disabled.
    auto valid = [this] {
        const bool remote = m_remote ? m_remote->count() > 0
                                     : !m_newRemote->text().trimmed().isEmpty() && !m_url->text().trimmed().isEmpty();
        m_publish->setEnabled(remote && !m_name->text().trimmed().isEmpty());
    };
    connect(m_name, &QLineEdit::textChanged, this, valid);
    // These two fields exist only in the shape without remotes.
    if (m_url) {
        connect(m_newRemote, &QLineEdit::textChanged, this, valid);
        connect(m_url, &QLineEdit::textChanged, this, valid);
    }
    // The fields were filled before the signals were connected, so the first state has to be
    // computed by hand.
    valid();
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_publish, &QPushButton::clicked, this, [this] {
        if (!m_publish->isEnabled())
            return;
        // For an existing remote the address is an empty string; for a new one it is non-empty,
        // because the button is enabled only then.
        if (m_remote)
            Q_EMIT chosen(m_remote->currentText(), m_name->text().trimmed(), QString());
        else
            Q_EMIT chosen(m_newRemote->text().trimmed(), m_name->text().trimmed(), m_url->text().trimmed());
        accept();
    });
    // Focus goes to what still needs input: the empty address, or else the branch name, selected
    // so that typing replaces it.
    if (m_url) {
        m_url->setFocus();
    } else {
        m_name->selectAll();
        m_name->setFocus();
    }
}

} // namespace velmara
