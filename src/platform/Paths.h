#pragma once

#include <QDir>
#include <QString>

namespace velmara {

// A path as given on a command line or by a folder chooser, absolute and
// clean ("." and ".." resolved, no trailing slash). Only a leading slash
// makes a path absolute here: QDir also takes ":name" for one of the
// program's built-in files, and a folder may well be called that.
inline QString absoluteCleanPath(const QString &path)
{
    return QDir::cleanPath(path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path);
}

} // namespace velmara
