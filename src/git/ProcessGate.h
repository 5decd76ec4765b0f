#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <coroutine>
#include <deque>

namespace velmara {

// Caps how many git children run at once, per named queue. Lives on the UI
// thread; waiters are resumed from the event loop in the order they came.
class ProcessGate : public QObject
{
    Q_OBJECT
public:
    static ProcessGate &instance();

    // A held slot; releasing hands it straight to the next waiter.
    class Ticket
    {
    public:
        Ticket() = default;
        Ticket(ProcessGate *gate, QString key) : m_gate(gate), m_key(std::move(key)) {}
        Ticket(Ticket &&other) noexcept { *this = std::move(other); }
        Ticket &operator=(Ticket &&other) noexcept;
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
        ~Ticket() { release(); }
        void release();

    private:
        ProcessGate *m_gate = nullptr;
        QString m_key;
    };

    class Awaiter
    {
    public:
        Awaiter(ProcessGate *gate, QString key, int limit) : m_gate(gate), m_key(std::move(key)), m_limit(limit) {}
        bool await_ready();
        void await_suspend(std::coroutine_handle<> handle);
        Ticket await_resume() { return Ticket(m_gate, m_key); }

    private:
        ProcessGate *m_gate;
        QString m_key;
        int m_limit;
    };

    // co_await gate.acquire(key, limit) yields a Ticket once a slot is free.
    Awaiter acquire(const QString &key, int limit) { return Awaiter(this, key, limit); }

    int running(const QString &key) const { return m_queues.value(key).running; }
    int peak(const QString &key) const { return m_queues.value(key).peak; }

private:
    struct Queue {
        int running = 0;
        int peak = 0;
        std::deque<std::coroutine_handle<>> waiting;
    };

    void release(const QString &key);

    QHash<QString, Queue> m_queues;
};

} // namespace velmara
