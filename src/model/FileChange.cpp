/*
 * Supplies display strings for file changes: a translated label for a status character, and the
 * arrow form of a rename or copy.
 */
#include "FileChange.h"

#include <QCoreApplication>

namespace velmara {

namespace {
struct FileChangeText {
    Q_DECLARE_TR_FUNCTIONS(FileChange)
};
} // namespace

QString FileChange::label(QChar status)
{
    // Takes a single character, so a scored status such as R100 must be cut to its R first.
    switch (status.unicode()) {
    case u'M': return FileChangeText::tr("수정");
    case u'A': return FileChangeText::tr("추가");
    case u'D': return FileChangeText::tr("삭제");
    case u'R': return FileChangeText::tr("이름변경");
    case u'C': return FileChangeText::tr("복사");
    case u'U': return FileChangeText::tr("충돌");
    case u'?': return FileChangeText::tr("신규");
    default: return QString(status);
    }
}

QString renameDisplayPath(const QString &from, const QString &to)
{
    return from + QStringLiteral(" \u2192 ") + to;
}

} // namespace velmara
