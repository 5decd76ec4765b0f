#pragma once

#include <QString>

namespace velmara {

// A diff as the diff pane can show it: at most its first lines, and how
// many lines were left out.
struct DiffText {
    QString text;
    qint64 omittedLines = 0;

    // Starts a heading line of our own between parts of one diff (the
    // staged and the unstaged part of a file); no line of git's starts so.
    static constexpr QChar sectionMark = QChar(0x258C);

    // Nothing at all, not even omitted lines.
    bool isEmpty() const { return text.isEmpty() && omittedLines == 0; }
    friend bool operator==(const DiffText &, const DiffText &) = default;
};

} // namespace velmara
