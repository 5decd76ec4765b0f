/*
 * Keeps a tray icon and its menu in step with the repository store, the settings and the desktop's
 * tray host. The menu lives as long as the object, while the icon comes and goes. Store signals
 * lead through scheduleRefresh() to one queued refresh(), which relabels the menu and redraws the
 * icon when the count has changed. Host changes lead to checkHost(), whose D-Bus answer sets
 * m_host before updatePresence() makes or removes the icon.
 */
#include "TrayItem.h"
#include "model/ColorRoles.h"

#include "KeepAwake.h"
#include "TrayContent.h"
#include "platform/Settings.h"
#include "store/RepoStore.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace velmara {

namespace {
// Serves as both the D-Bus service name and the interface name in the calls below.
const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString showKey = QStringLiteral("showMenuBar");
const QString keepAwakeKey = QStringLiteral("keepAwake");
} // namespace

TrayItem::TrayItem(RepoStore &store, Settings &settings, QObject *parent)
    : QObject(parent), m_store(store), m_settings(settings), m_menu(new QMenu)
{
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    // Must come before refresh(), which inserts the repository items in front of m_allClear and
    // shows or hides it.
    buildStaticItems();
    refresh();

    connect(&store, &RepoStore::snapshotChanged, this, &TrayItem::scheduleRefresh);
    connect(&store, &RepoStore::entryInserted, this, &TrayItem::scheduleRefresh);
    connect(&store, &RepoStore::entryRemoved, this, &TrayItem::scheduleRefresh);
    connect(&store, &RepoStore::entryMoved, this, &TrayItem::scheduleRefresh);
    connect(&store, &RepoStore::entryUpdated, this, &TrayItem::scheduleRefresh);
    connect(&store, &RepoStore::entriesReset, this, &TrayItem::scheduleRefresh);
    connect(&settings, &Settings::valueChanged, this, [this](const QString &key) {
        if (key == showKey)
            updatePresence();
        // setChecked() emits toggled() but not triggered(), so following a changed setting does
        // not run the handler that writes it.
        if (key == keepAwakeKey)
            m_keepAwake->setChecked(m_settings.boolValue(keepAwakeKey));
    });

    // A tray host may come and go with the desktop's panel.
    auto *watcher = new QDBusServiceWatcher(watcherService, QDBusConnection::sessionBus(),
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    // The owner change tells of the watcher service starting or stopping; the signal connected
    // below tells of a host registering with a watcher that already runs.
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayItem::checkHost);
    QDBusConnection::sessionBus().connect(watcherService, QStringLiteral("/StatusNotifierWatcher"), watcherService,
                                          QStringLiteral("StatusNotifierHostRegistered"), this, SLOT(checkHost()));
    // Both signals report changes only, so the state at start has to be asked for.
    checkHost();
}

TrayItem::~TrayItem()
{
    // The icon goes first, as it still points to the menu. QSystemTrayIcon does not own its
    // context menu and this one has no parent, so it is deleted here.
    delete m_icon;
    delete m_menu;
}

void TrayItem::buildStaticItems()
{
    m_allClear = m_menu->addAction(tr("모든 저장소가 최신입니다 ✓"));
    // Disabled because it is a line of text to read, not an action.
    m_allClear->setEnabled(false);
    m_divider = m_menu->addSeparator();
    m_menu->addAction(tr("Velmara 열기"), this, &TrayItem::openRequested);
    m_menu->addAction(tr("빠른 전환…"), this, &TrayItem::switcherRequested);
    m_menu->addAction(tr("Fetch 전체"), this, [this] {
        if (!m_store.entries().isEmpty()) {
            m_store.retryFetchProblems();
            m_store.refreshAll(true);
        }
    });
    m_menu->addAction(tr("모두 당기기"), this, [this] { m_store.pullAll(); });
    m_keepAwake = m_menu->addAction(tr("화면 꺼짐 방지"));
    m_keepAwake->setCheckable(true);
    m_keepAwake->setChecked(m_settings.boolValue(keepAwakeKey));
    // triggered() comes from a user's choice, so only that writes the setting and switches the
    // activity.
    connect(m_keepAwake, &QAction::triggered, this, [this](bool on) {
        m_settings.setValue(keepAwakeKey, on);
        KeepAwake::shared().setEnabled(on);
    });
    m_menu->addSeparator();
    m_menu->addAction(tr("종료"), qApp, &QCoreApplication::quit);
}

void TrayItem::scheduleRefresh()
{
    // A refresh of a thousand repositories arrives one snapshot at a time:
    // the menu follows once per turn of the event loop.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // Queued with this object as context, so the call is dropped if the object is destroyed first.
    QMetaObject::invokeMethod(this, [this] {
        // Lowered before the work, so a change signalled during refresh() queues another one and
        // is not lost.
        m_refreshQueued = false;
        refresh();
    }, Qt::QueuedConnection);
}

void TrayItem::refresh()
{
    ++m_refreshCount;
    const QList<TrayContent::Item> attention = TrayContent::attention(m_store.entries(), m_store.snapshots());
    // The items are kept and relabelled; only the difference in number is
    // added or removed, so an open menu does not flicker.
    while (m_items.size() > attention.size())
        delete m_items.takeLast();
    // With 3 items and 5 repositories the first 3 are relabelled and 2 are made; with 5 items and
    // 3 repositories the loop above has already deleted the last 2.
    for (qsizetype i = 0; i < attention.size(); ++i) {
        if (i == m_items.size()) {
            auto *action = new QAction(m_menu);
            connect(action, &QAction::triggered, this, [this, action] {
                // The action may stand for another repository after each refresh, so the id is
                // read at the moment of the click. If that entry has left the store since, nothing
                // happens.
                const QUuid id(action->data().toString());
                for (const RepoEntry &e : m_store.entries()) {
                    if (e.id == id) {
                        Q_EMIT openRequested();
                        m_store.setRequestedDetail(e);
                        return;
                    }
                }
            });
            // Inserting before m_allClear puts each new action after the earlier ones, so the menu
            // keeps the order of m_items.
            m_menu->insertAction(m_allClear, action);
            m_items.append(action);
        }
        m_items[i]->setText(TrayContent::itemText(attention.at(i)));
        m_items[i]->setData(canonicalUuidText(attention.at(i).entry.id));
    }
    m_allClear->setVisible(attention.isEmpty());

    const qsizetype ahead = m_store.aheadEntries().size();
    // Drawing renders every icon size, so it is skipped while the count stays the same.
    if (m_icon && ahead != m_shownCount) {
        m_icon->setIcon(drawIcon(ahead));
        m_icon->setToolTip(toolTip());
    }
    // -1 stands for no icon and can never equal a real count.
    m_shownCount = m_icon ? ahead : -1;
}

QList<QAction *> TrayItem::repositoryActions() const
{
    return m_items;
}

QString TrayItem::toolTip() const
{
    const QString label = TrayContent::label(m_store.aheadEntries().size());
    return label.isEmpty() ? QStringLiteral("Velmara") : QStringLiteral("Velmara \u2014 ") + label;
}

QIcon TrayItem::drawIcon(qsizetype count)
{
    // The installed theme's drawing first, so a theme may restyle it.
    static const QIcon base =
        QIcon::fromTheme(QStringLiteral("app.velmara.Velmara-tray"), QIcon(QStringLiteral(":/icons/tram.fill.svg")));
    QIcon icon;
    // Each size is drawn on its own, so the badge digits are set for that size and not scaled from
    // another.
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        base.paint(&p, QRect(0, 0, size, size));
        if (count > 0) {
            // The count on an orange badge in the lower right, as large as the icon allows.
            const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
            QFont font = QApplication::font();
            font.setBold(true);
            // Longer text gets a smaller font. At size 22, "7" is set at 13 pixels, "12" at 11 and
            // "99+" at 8; at size 16, "99+" would come to 6 and is raised to 7.
            font.setPixelSize(std::max(7, size * (text.size() > 2 ? 4 : text.size() > 1 ? 5 : 6) / 10));
            const QFontMetrics fm(font);
            const int h = std::max(fm.height(), size * 6 / 10);
            // Never narrower than high, so a single digit gets a round badge and longer text a
            // wider pill; the rectangle below cuts the width to the icon's.
            const int w = std::max(h, fm.horizontalAdvance(text) + size / 6);
            const QRect badge(size - std::min(w, size), size - h, std::min(w, size), h);
            p.setPen(Qt::NoPen);
            p.setBrush(ColorRoles::text(ColorRoles::Role::Orange, Qt::white, false)); // white reads on it
            p.drawRoundedRect(badge, h / 2.0, h / 2.0);
            p.setPen(Qt::white);
            p.setFont(font);
            p.drawText(badge, Qt::AlignCenter, text);
        }
        // Painting must end before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void TrayItem::checkHost()
{
    QDBusMessage get = QDBusMessage::createMethodCall(watcherService, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << watcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Asked without blocking the interface, with a limit of 3 seconds. An error, such as no
    // watcher running, counts as no host.
    auto *call = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(get, 3000), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        const bool host = !reply.isError() && reply.value().variant().toBool();
        if (host != m_host) {
            m_host = host;
            // A host that left takes the item with it; a new one gets a fresh one.
            delete m_icon;
            // Makes an icon only where none exists. The delete above has cleared the QPointer, so
            // a newly arrived host gets a new one.
            updatePresence();
            Q_EMIT hostAvailableChanged(host);
        }
        // Emitted for each answer, changed or not, after the icon has been brought in line.
        Q_EMIT hostChecked(host);
    });
}

void TrayItem::updatePresence()
{
    const bool wanted = m_host && m_settings.boolValue(showKey);
    if (!wanted) {
        delete m_icon;
        m_shownCount = -1;
        return;
    }
    // An icon already shown is left alone, so this may be called on any change of host or setting.
    if (m_icon)
        return;
    m_icon = new QSystemTrayIcon(this);
    m_icon->setContextMenu(m_menu);
    m_icon->setIcon(drawIcon(m_store.aheadEntries().size()));
    m_icon->setToolTip(toolTip());
    // Remembered so that the next refresh() does not draw the same count again.
    m_shownCount = m_store.aheadEntries().size();
    // A click on the item itself opens the window; the menu is its context menu.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other reasons, such as a middle click or the request for the context menu, do not open
        // the window.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT openRequested();
    });
    m_icon->show();
}

} // namespace velmara
