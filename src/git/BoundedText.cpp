#include "BoundedText.h"

#include <algorithm>

namespace velmara {

void BoundedText::append(QByteArrayView chunk)
{
    if (m_full) {
        m_newlines += std::count(chunk.begin(), chunk.end(), '\n');
        return;
    }
    qsizetype pos = 0;
    while (pos < chunk.size()) {
        const qsizetype newline = chunk.indexOf('\n', pos);
        const qsizetype lineEnd = newline < 0 ? chunk.size() : newline;
        const qint64 room = m_byteLimit - m_kept.size();
        if (lineEnd - pos > room) {
            // One line longer than the whole allowance: keep its start, cut
            // where no UTF-8 sequence is split.
            qsizetype cut = pos + qsizetype(std::max<qint64>(0, room));
            while (cut > pos && (uchar(chunk.at(cut)) & 0xC0) == 0x80)
                --cut;
            if (cut == pos && (uchar(chunk.at(cut)) & 0xC0) == 0x80)
                dropUnfinishedSequence();
            m_kept.append(chunk.sliced(pos, cut - pos));
            m_keptLines = m_kept.count('\n') + 1;
            m_full = true;
            m_newlines += std::count(chunk.begin() + pos, chunk.end(), '\n');
            return;
        }
        if (newline < 0) {
            m_kept.append(chunk.sliced(pos));
            return;
        }
        ++m_newlines;
        if (m_newlines == m_lineLimit) {
            m_kept.append(chunk.sliced(pos, lineEnd - pos));
            m_keptLines = m_lineLimit;
            m_full = true;
            m_newlines += std::count(chunk.begin() + newline + 1, chunk.end(), '\n');
            return;
        }
        m_kept.append(chunk.sliced(pos, newline + 1 - pos));
        pos = newline + 1;
    }
}

// The cut falls on a continuation byte and this chunk holds nothing of the
// letter before it: its first bytes came in an earlier chunk and end what is
// kept. They go, so the kept text never ends inside a letter.
void BoundedText::dropUnfinishedSequence()
{
    qsizetype end = m_kept.size();
    while (end > 0 && m_kept.size() - end < 3 && (uchar(m_kept.at(end - 1)) & 0xC0) == 0x80)
        --end;
    if (end > 0 && uchar(m_kept.at(end - 1)) >= 0xC0)
        m_kept.truncate(end - 1);
}

qint64 BoundedText::omittedLines() const
{
    return m_full ? m_newlines + 1 - m_keptLines : 0;
}

} // namespace velmara
