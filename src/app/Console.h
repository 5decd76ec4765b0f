#pragma once

#include <QString>

#include <cstdio>

namespace velmara {

// Terminal output in UTF-8, flushed at once so it interleaves with git's.
inline void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace velmara
