#pragma once

#include "model/RepoEntry.h"

#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QHBoxLayout;
class QScrollArea;

namespace velmara {

class CardGridView;
struct GitFailure;
class RepoListModel;
class RepoStore;
class Settings;

// The main window's content: header, group bar and the grid of cards.
class DashboardView : public QWidget
{
    Q_OBJECT
public:
    DashboardView(RepoStore &store, Settings &settings, QWidget *parent = nullptr);

    RepoListModel &model() const { return *m_model; }
    CardGridView &grid() const { return *m_grid; }

    QString scope() const;
    void setScope(const QString &scope);
    void setSearch(const QString &text);
    void setSortMode(const QString &raw);

    // The scope the fetch and refresh buttons act on.
    std::optional<QList<RepoEntry>> operationScope() const;
    QList<RepoEntry> groupAhead() const;

    // Menus, built fresh each time they open.
    QMenu *buildCardMenu(const RepoEntry &entry, QWidget *parent);
    QMenu *buildAddMenu(QWidget *parent);
    QMenu *buildChipMenu(const QString &group, QWidget *parent);

    // The new-group prompt and what its "만들기" does.
    void openNewGroupPrompt(const std::optional<RepoEntry> &target);
    void createGroupFromPrompt(const QString &typed, const std::optional<RepoEntry> &target);
    void confirmBulkPush();
    // "모두 당기기"' results, once the window is there to show them.
    void showPullAllResults();
    void showBulkPushFailure(const RepoEntry &entry, const GitFailure &failure, const QString &name = QStringLiteral("bulkPushFailure"));
    // A card's "지금 Fetch": the user's own fetch, which may ask; a failure is explained.
    void fetchNow(const RepoEntry &entry);

    // Launch switches and scope check, when the window first appears.
    void appeared();
    // Back from the tray or from minimized: what ended while it was away.
    void cameBack();
    // "openRepo", "openAddPanel", "openSettings" as given at a launch.
    void applyLaunchSwitches(const QString &openRepo, bool openAddPanel, bool openSettings);
    // Folders given at a launch (`velmara DIR...`): the first registered one
    // opens; working copies not yet registered are offered for adding, and
    // folders that cannot be added are named with the reason.
    void openFolders(const QStringList &folders);
    void validateGroupSelection();

    void presentAddPanel(const std::optional<QString> &group);
    // Ctrl+F: the search field, its text selected.
    void focusSearch();
    QLineEdit *searchField() const { return m_search; }
    void presentScanPanel(const std::optional<QString> &group);

Q_SIGNALS:
    // A card was chosen; the detail window opens from here once it exists.
    void detailRequested(const RepoEntry &entry);
    void settingsRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildEmptyState();
    QWidget *buildNoResults();
    void rebuildGroupBar();
    void updateHeader();
    void updateContent();
    void updateStoreNotice();
    void applyDensity();

    RepoStore &m_store;
    Settings &m_settings;
    RepoListModel *m_model;
    CardGridView *m_grid;
    QLabel *m_count = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_sort = nullptr;
    QToolButton *m_unfinished = nullptr;
    QPushButton *m_bulkPush = nullptr;
    QPushButton *m_cancelBulkPush = nullptr;
    QPushButton *m_fetch = nullptr;
    QPushButton *m_pullAll = nullptr;
    QPushButton *m_cancelPullAll = nullptr;
    QPushButton *m_refresh = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_autoFetch = nullptr;
    QScrollArea *m_groupScroll = nullptr;
    QWidget *m_groupDivider = nullptr;
    QStackedWidget *m_content = nullptr;
    QLabel *m_noResultsText = nullptr;
    QPushButton *m_noResultsAdd = nullptr;
    QPushButton *m_noResultsScan = nullptr;
    QLabel *m_storeFileNotice = nullptr;
};

} // namespace velmara
