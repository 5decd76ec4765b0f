#include "BranchMenu.h"

#include "DetailState.h"
#include "views/common/PlainText.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace velmara {

BranchMenu::BranchMenu(DetailState &state, QWidget *parent) : QToolButton(parent), m_state(state)
{
    setObjectName(QStringLiteral("branchMenu"));
    setIcon(QIcon(QStringLiteral(":/icons/arrow.triangle.branch.svg")));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolTip(tr("브랜치 전환 / 생성"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() * 0.85);
    setFont(mono);

    m_menu = new QMenu(this);
    m_filter = new QLineEdit;
    m_filter->setObjectName(QStringLiteral("branchFilter"));
    m_filter->setPlaceholderText(tr("브랜치 찾기"));
    m_filter->setAccessibleName(tr("브랜치 찾기"));
    m_filter->setClearButtonEnabled(true);
    m_filter->installEventFilter(this);
    connect(m_filter, &QLineEdit::textChanged, this, &BranchMenu::rebuild);
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        m_filter->clear();
        rebuild();
        m_filter->setFocus();
    });
    setMenu(m_menu);

    connect(&state, &DetailState::snapshotChanged, this, &BranchMenu::update);
    connect(&state, &DetailState::operatingChanged, this, &BranchMenu::update);
    update();
}

bool BranchMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_filter || event->type() != QEvent::KeyPress)
        return QToolButton::eventFilter(watched, event);
    // Typing, then Enter switches to the first match; Down walks into the list.
    const int key = static_cast<QKeyEvent *>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_filter->text().trimmed().isEmpty()) {
        if (QAction *first = firstChoice()) {
            QAction *chosen = first->menu() ? first->menu()->actions().constFirst() : first;
            m_menu->close();
            chosen->trigger();
        }
        return true;
    }
    if (key == Qt::Key_Down) {
        for (QAction *action : m_menu->actions()) {
            if (!qobject_cast<QWidgetAction *>(action) && !action->isSeparator() && action->isEnabled()) {
                m_menu->setFocus();
                m_menu->setActiveAction(action);
                return true;
            }
        }
        return true;
    }
    return false;
}

QAction *BranchMenu::firstChoice() const
{
    for (QAction *action : m_menu->actions()) {
        if (qobject_cast<QWidgetAction *>(action) || action->isSeparator() || !action->isEnabled())
            continue;
        if (QMenu *submenu = action->menu()) {
            const QList<QAction *> inside = submenu->actions();
            if (!inside.isEmpty() && inside.constFirst()->isEnabled())
                return action;
            continue;
        }
        // "새 브랜치 만들기…" is no match.
        if (action->objectName() == QStringLiteral("newBranch"))
            return nullptr;
        return action;
    }
    return nullptr;
}

void BranchMenu::update()
{
    const QString branch = m_state.snapshot().branch;
    setText(branch.isEmpty() ? QStringLiteral("\u2014") : PlainText::label(branch));
    setAccessibleName(tr("브랜치: %1").arg(branch));
    setEnabled(!m_state.isOperating());
}

void BranchMenu::rebuild()
{
    // The filter field stays; everything after it is made again.
    const QList<QAction *> old = m_menu->actions();
    for (QAction *action : old) {
        if (qobject_cast<QWidgetAction *>(action))
            continue;
        m_menu->removeAction(action);
        // A submenu owns its action: the submenu goes, and its action with it.
        if (QMenu *submenu = action->menu())
            submenu->deleteLater();
        else
            action->deleteLater();
    }
    if (m_menu->actions().isEmpty()) {
        auto *field = new QWidgetAction(m_menu);
        field->setDefaultWidget(m_filter);
        m_menu->addAction(field);
    }
    const QString filter = m_filter->text().trimmed();
    auto matches = [&](const QString &name) { return filter.isEmpty() || name.contains(filter, Qt::CaseInsensitive); };
    auto addMore = [&](QMenu *menu, qsizetype hidden) {
        if (hidden > 0)
            menu->addAction(tr("… 외 %n개 — 이름으로 찾아 보세요", nullptr, int(hidden)))->setEnabled(false);
    };

    QStringList remotes;
    int shown = 0;
    qsizetype hidden = 0;
    for (const BranchInfo &b : m_state.branches()) {
        if (b.isRemote) {
            remotes.append(b.name);
            continue;
        }
        if (!matches(b.name))
            continue;
        if (shown++ >= shownPerSection) {
            ++hidden;
            continue;
        }
        QAction *action = m_menu->addAction(PlainText::label(b.name));
        if (b.isCurrent) {
            action->setIcon(QIcon(QStringLiteral(":/icons/checkmark.svg")));
            action->setCheckable(true);
            action->setChecked(true);
            action->setEnabled(false);
        } else {
            connect(action, &QAction::triggered, this,
                    [this, name = b.name] { QCoro::connect(m_state.switchBranch(name), this, [](const GitCLI::Output &) {}); });
        }
    }
    addMore(m_menu, hidden);

    if (!remotes.isEmpty()) {
        QMenu *remote = m_menu->addMenu(tr("원격 브랜치"));
        remote->setObjectName(QStringLiteral("remoteBranches"));
        shown = 0;
        hidden = 0;
        for (const QString &name : std::as_const(remotes)) {
            if (!matches(name))
                continue;
            if (shown++ >= shownPerSection) {
                ++hidden;
                continue;
            }
            connect(remote->addAction(PlainText::label(name)), &QAction::triggered, this, [this, name] {
                QCoro::connect(m_state.switchBranch(DetailState::localNameOf(name)), this, [](const GitCLI::Output &) {});
            });
        }
        addMore(remote, hidden);
    }
    m_menu->addSeparator();
    m_menu->addAction(tr("새 브랜치 만들기…"), this, &BranchMenu::openNewBranchDialog)->setObjectName(QStringLiteral("newBranch"));
}

void BranchMenu::openNewBranchDialog()
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("newBranchDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("새 브랜치"));
    auto *column = new QVBoxLayout(dialog);
    auto *message = new QLabel(tr("지금 체크아웃된 커밋에서 새 브랜치를 만들고 그 브랜치로 전환합니다"), dialog);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("newBranchName"));
    field->setPlaceholderText(tr("브랜치 이름 (예: feature/login)"));
    field->setAccessibleName(tr("브랜치 이름"));
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *create = buttons->addButton(tr("생성 후 전환"), QDialogButtonBox::AcceptRole);
    create->setObjectName(QStringLiteral("createBranch"));
    buttons->addButton(tr("취소"), QDialogButtonBox::RejectRole);
    column->addWidget(message);
    column->addWidget(field);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::accepted, this, [this, field] {
        QCoro::connect(m_state.createBranch(field->text()), this, [](const GitCLI::Output &) {});
    });
    dialog->open();
}

} // namespace velmara
