#pragma once

#include <QObject>

namespace velmara {

// Lets whoever started a git run stop it: the run's whole process group is
// asked to end, and the run reports itself as cancelled.
class RunCancel : public QObject
{
    Q_OBJECT
public:
    explicit RunCancel(QObject *parent = nullptr) : QObject(parent) {}

    bool isCancelled() const { return m_cancelled; }
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        Q_EMIT cancelled();
    }

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

} // namespace velmara
