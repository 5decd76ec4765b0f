#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velmara::GitConfigParsing {

// One "name = value" of a git config file. Section and name are lower
// case as git compares them; a subsection keeps its case.
struct Entry {
    QString section;
    QString subsection; // empty when there is none
    QString name;
    QString value;
    bool hasValue = false; // a bare "name" means true and has no value

    // "section.subsection.name", or "section.name".
    QString key() const;
    friend bool operator==(const Entry &, const Entry &) = default;
};

// Reads config text as git does: sections, quoted subsections, comments,
// quotes and escapes in values, backslash line continuation. What git would
// reject is skipped from the bad line on, never guessed at.
QList<Entry> parse(const QByteArray &text);

} // namespace velmara::GitConfigParsing
