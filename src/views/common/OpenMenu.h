#pragma once

#include "model/RepoEntry.h"
#include "model/RepoSnapshot.h"

#include <QList>

class QAction;
class QMenu;
class QWidget;

namespace velmara {

class Settings;

// "Open in…" for one repository, the same on a card's menu and in the
// sheet's header: the file manager, a terminal, the editor, the path to the
// clipboard, then the user's own actions. Each runs apart from Velmara
// (see Launcher); a failure is said in a message over `parent`.
namespace OpenMenu {

// The fixed keys: Ctrl+T a terminal, Ctrl+E the editor, Ctrl+Shift+C the path.
void addActions(QMenu *menu, const RepoEntry &entry, const RepoSnapshot &snapshot, Settings &settings, QWidget *parent);
// A key pressed over a card or the sheet: runs the matching entry; true when one did.
bool runShortcut(const QKeySequence &key, const RepoEntry &entry, const RepoSnapshot &snapshot, Settings &settings, QWidget *parent);
// Shows Launcher's failures over `window` (once per window).
void reportFailures(QWidget *window);

} // namespace OpenMenu

} // namespace velmara
