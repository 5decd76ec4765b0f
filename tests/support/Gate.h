#pragma once

#include <QObject>

namespace velmara::test {

// Holds an awaiting coroutine until the test opens it. A signal of its own:
// QTimer::timeout carries a private tag that the awaiting side binds by
// reference, which the undefined-behaviour sanitizer rightly reports.
class Gate : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void open() { Q_EMIT opened(); }

Q_SIGNALS:
    void opened();
};

} // namespace velmara::test
