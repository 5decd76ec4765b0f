#pragma once

#include "model/RepoEntry.h"

#include <QDialog>

class QLineEdit;
class QListView;

namespace velmara {

class RepoStore;
class Settings;
class SwitcherModel;

// Ctrl+K: every registered repository, across groups, found by a part of
// its name or path and ranked by how well it matches and how lately it was
// opened, each with its state. Enter opens its sheet, Ctrl+Enter a
// terminal there, Alt+Enter the editor; Escape closes.
class QuickSwitcher : public QDialog
{
    Q_OBJECT
public:
    QuickSwitcher(RepoStore &store, Settings &settings, QWidget *parent = nullptr);

    // Fresh each time: empty field, recent repositories first. From outside
    // (the tray) it comes forward as for a launch, else as for a key.
    void openAgain(bool fromOutside = false);

    QLineEdit *field() const { return m_field; }
    QListView *list() const { return m_list; }
    SwitcherModel &model() const { return *m_model; }

    // Paths opened lately, newest first (kept in the settings).
    static QStringList recent(const Settings &settings);
    static void noteOpened(Settings &settings, const QString &path);
    static inline const QString recentKey = QStringLiteral("recentRepositories");

Q_SIGNALS:
    void openRequested(const RepoEntry &entry);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chosen(Qt::KeyboardModifiers modifiers);
    void closeOnceReplaced();
    void stopWaiting();

    RepoStore &m_store;
    Settings &m_settings;
    QLineEdit *m_field;
    QListView *m_list;
    SwitcherModel *m_model;
    // Waiting for the window it opened to take the keyboard.
    QMetaObject::Connection m_replaced;
    class QTimer *m_replaceLimit = nullptr;
};

} // namespace velmara
