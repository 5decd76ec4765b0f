// The bounded reader of diffs: random limits and a byte stream cut into
// chunks at random points. The kept text is a prefix of the stream, within
// the limits, never ends inside a UTF-8 sequence the stream completes, and
// kept plus omitted lines are all the stream's lines. The limit counts the
// lines' text: the newline of a line that fits exactly may go one byte past it.
#include "FuzzCheck.h"

#include "git/BoundedText.h"

#include <QList>

#include <algorithm>

using namespace velmara;

namespace {

// A cut at `cut` splits a sequence when the last lead byte before it
// announces more continuation bytes than precede the cut.
bool splitsSequence(const QByteArray &stream, qsizetype cut)
{
    if (cut <= 0 || cut >= stream.size())
        return false;
    qsizetype lead = cut - 1;
    while (lead > 0 && (uchar(stream.at(lead)) & 0xC0) == 0x80 && cut - lead < 4)
        --lead;
    const uchar b = uchar(stream.at(lead));
    const int length = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC0 && b < 0xE0 ? 2 : 1;
    if (length == 1 || lead + length <= cut)
        return false;
    for (qsizetype i = lead + 1; i < lead + length && i < stream.size(); ++i) {
        if ((uchar(stream.at(i)) & 0xC0) != 0x80)
            return false; // not a sequence to begin with
    }
    return lead + length <= stream.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Choices choices(data, size);
    const qint64 lineLimit = 1 + choices.byte() % 16;
    const qint64 byteLimit = choices.word() % 512;
    const int cuts = choices.byte() % 8;
    QList<qsizetype> cutAt;
    for (int i = 0; i < cuts; ++i)
        cutAt.append(choices.byte());
    const QByteArray stream = choices.rest();

    BoundedText text(lineLimit, byteLimit);
    qsizetype pos = 0;
    for (qsizetype step : std::as_const(cutAt)) {
        const qsizetype end = std::min(stream.size(), pos + step);
        text.append(QByteArrayView(stream).sliced(pos, end - pos));
        pos = end;
    }
    text.append(QByteArrayView(stream).sliced(pos));

    const QByteArray &kept = text.kept();
    FUZZ_CHECK(stream.startsWith(kept));
    // A line that fits exactly keeps its newline, one byte past the limit.
    FUZZ_CHECK(kept.size() <= std::max<qint64>(byteLimit, 0) + 1 || kept.size() == stream.size());
    FUZZ_CHECK(kept.count('\n') < lineLimit || kept.size() == stream.size());
    FUZZ_CHECK(!splitsSequence(stream, kept.size()));
    const qint64 lines = stream.count('\n') + 1;
    // A line cut short by the byte limit still counts as kept.
    if (kept == stream)
        FUZZ_CHECK(text.omittedLines() == 0);
    else
        FUZZ_CHECK(kept.count('\n') + 1 + text.omittedLines() == lines);
    return 0;
}
