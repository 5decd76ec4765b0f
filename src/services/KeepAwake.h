#pragma once

#include <QObject>

namespace velmara {

class PowerActivities;

// Keeps the machine awake while the application runs and the option is on:
// while the screen is unlocked, display and idle sleep are held off; while
// it is locked, idle sleep only, so the display may turn off. One activity
// at a time, ended and begun again on every change of the option or of the
// lock state.
class KeepAwake : public QObject
{
    Q_OBJECT
public:
    static KeepAwake &shared();
    explicit KeepAwake(QObject *parent = nullptr);
    ~KeepAwake() override;

    // What the toggles and the start-up call.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool screenLocked() const { return m_screenLocked; }
    PowerActivities &activities() const { return *m_activities; }

    static QString reason(bool screenLocked);

Q_SIGNALS:
    void enabledChanged(bool enabled);

private:
    void installObserversIfNeeded();
    void apply();

    PowerActivities *m_activities;
    bool m_enabled = false;
    bool m_screenLocked = false;
    bool m_observersInstalled = false;
};

} // namespace velmara
