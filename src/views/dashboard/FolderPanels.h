#pragma once

#include "model/RepoEntry.h"

#include <QString>
#include <optional>

class QFileDialog;
class QWidget;

namespace velmara {

class RepoStore;

// The folder choosers: several repository folders to add, or one parent
// folder to scan. Both are non-modal and add through the store.
namespace FolderPanels {

QFileDialog *presentAdd(RepoStore &store, const std::optional<QString> &group, QWidget *parent);
QFileDialog *presentScan(RepoStore &store, const std::optional<QString> &group, QWidget *parent);
// Where a registered folder went: the one chosen takes the entry's place.
QFileDialog *presentLocate(RepoStore &store, const RepoEntry &entry, QWidget *parent);

QString addMessage(const std::optional<QString> &group);
QString scanMessage(const std::optional<QString> &group);

} // namespace FolderPanels

} // namespace velmara
