#pragma once

#include <QString>
#include <sys/types.h>

namespace velmara::test {

// A D-Bus daemon of the test's own, started before the application object
// so that every connection of the process goes to it: no other test on the
// machine sees or takes its names. Playing the system bus, it carries the
// logind of python3-dbusmock.
class PrivateBus
{
public:
    enum Kind { Session, System };
    explicit PrivateBus(Kind kind);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return m_pid > 0; }
    const QString &address() const { return m_address; }

private:
    pid_t m_pid = -1;
    QString m_address;
};

} // namespace velmara::test

// QTEST_MAIN, with a session bus and a system bus of the test's own.
#define VELMARA_TEST_MAIN_WITH_BUSES(TestObject)                                                                        \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        velmara::test::PrivateBus session(velmara::test::PrivateBus::Session);                                         \
        velmara::test::PrivateBus system(velmara::test::PrivateBus::System);                                           \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
