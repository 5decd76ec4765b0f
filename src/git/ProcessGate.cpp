#include "ProcessGate.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace velmara {

ProcessGate &ProcessGate::instance()
{
    static ProcessGate gate;
    return gate;
}

ProcessGate::Ticket &ProcessGate::Ticket::operator=(Ticket &&other) noexcept
{
    if (this != &other) {
        release();
        m_gate = std::exchange(other.m_gate, nullptr);
        m_key = std::move(other.m_key);
    }
    return *this;
}

void ProcessGate::Ticket::release()
{
    if (auto *gate = std::exchange(m_gate, nullptr))
        gate->release(m_key);
}

bool ProcessGate::Awaiter::await_ready()
{
    Queue &queue = m_gate->m_queues[m_key];
    // Queue behind earlier waiters even when a slot happens to be free.
    if (queue.running < m_limit && queue.waiting.empty()) {
        ++queue.running;
        queue.peak = std::max(queue.peak, queue.running);
        return true;
    }
    return false;
}

void ProcessGate::Awaiter::await_suspend(std::coroutine_handle<> handle)
{
    m_gate->m_queues[m_key].waiting.push_back(handle);
}

void ProcessGate::release(const QString &key)
{
    Queue &queue = m_queues[key];
    if (queue.waiting.empty()) {
        --queue.running;
        return;
    }
    // The slot passes to the next waiter as it is; resuming it later from the
    // event loop keeps the releasing coroutine's stack shallow.
    const std::coroutine_handle<> next = queue.waiting.front();
    queue.waiting.pop_front();
    QMetaObject::invokeMethod(this, [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace velmara
