#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace velmara {

// Keeps the first lines of a stream and only counts the rest, so a 100 MB
// diff costs no more memory than the part anyone can look at.
class BoundedText
{
public:
    BoundedText(qint64 lineLimit, qint64 byteLimit) : m_lineLimit(lineLimit), m_byteLimit(byteLimit) {}

    void append(QByteArrayView chunk);

    // The kept bytes: everything when within the limits, otherwise the first
    // lines without the newline that ends the last kept one.
    const QByteArray &kept() const { return m_kept; }
    // Lines not kept, counting as lines the pieces between newlines (a text
    // ending in a newline ends with an empty line).
    qint64 omittedLines() const;

private:
    void dropUnfinishedSequence();

    qint64 m_lineLimit;
    qint64 m_byteLimit;
    QByteArray m_kept;
    qint64 m_newlines = 0;     // newlines seen in the whole stream
    qint64 m_keptLines = 0;    // lines in m_kept once full
    bool m_full = false;
};

} // namespace velmara
