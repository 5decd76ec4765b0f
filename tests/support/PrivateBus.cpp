/*
 * Starts a dbus-daemon, reads back its address and pid, and publishes the address in the
 * environment, which must happen before anything in the process connects to that bus.
 */
#include "PrivateBus.h"

#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <sys/wait.h>

namespace velmara::test {

PrivateBus::PrivateBus(Kind kind)
{
    // --fork returns once the daemon listens; it prints its address, then its pid.
    FILE *out = ::popen("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out)
        return;
    char line[1024];
    if (std::fgets(line, sizeof line, out))
        m_address = QString::fromLocal8Bit(line).trimmed();
    if (std::fgets(line, sizeof line, out))
        m_pid = pid_t(std::atol(line));
    ::pclose(out);
    // Both lines are needed; otherwise isRunning() is false and the environment keeps its former
    // value.
    if (m_address.isEmpty() || m_pid <= 0) {
        m_pid = -1;
        return;
    }
    ::setenv(kind == Session ? "DBUS_SESSION_BUS_ADDRESS" : "DBUS_SYSTEM_BUS_ADDRESS", m_address.toLocal8Bit().constData(), 1);
}

PrivateBus::~PrivateBus()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
}

} // namespace velmara::test
