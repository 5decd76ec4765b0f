/*
 * Turns two flags, the option and the screen lock, into at most one power activity. setEnabled()
 * and the lock signal each store their flag and then call apply(), which works from the flags
 * alone.
 */
#include "KeepAwake.h"

#include "platform/PowerActivities.h"

#include <QCoreApplication>

namespace velmara {

KeepAwake &KeepAwake::shared()
{
    // Lives until the application ends, and releases what it holds then.
    static KeepAwake *instance = [] {
        // The application object must exist before the first call, or the instance gets no parent
        // to delete it.
        auto *k = new KeepAwake(QCoreApplication::instance());
        return k;
    }();
    return *instance;
}

KeepAwake::KeepAwake(QObject *parent) : QObject(parent), m_activities(new PowerActivities(this)) {}

KeepAwake::~KeepAwake()
{
    m_activities->end();
}

QString KeepAwake::reason(bool screenLocked)
{
    // Given to the desktop as they stand, not translated.
    return screenLocked ? QStringLiteral("Velmara keep awake (screen locked)") : QStringLiteral("Velmara keep awake");
}

void KeepAwake::setEnabled(bool enabled)
{
    const bool changed = enabled != m_enabled;
    m_enabled = enabled;
    installObserversIfNeeded();
    apply();
    if (changed)
        Q_EMIT enabledChanged(enabled);
}

void KeepAwake::installObserversIfNeeded()
{
    // Lock changes are followed from the first setEnabled() call on, even one that turns the
    // option off. A second connection would run apply() twice per change.
    if (m_observersInstalled)
        return;
    m_observersInstalled = true;
    connect(m_activities, &PowerActivities::lockChanged, this, [this](bool locked) {
        m_screenLocked = locked;
        apply();
    });
}

void KeepAwake::apply()
{
    m_activities->end();
    if (!m_enabled)
        return;
    m_activities->begin(!m_screenLocked, reason(m_screenLocked));
}

} // namespace velmara
