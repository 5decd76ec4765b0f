#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QListView;
class QStackedWidget;

namespace velmara {

class DetailState;
class GraphModel;
class RunCancel;
class Settings;

// The graph mode of the detail window: the recent history of every branch
// as coloured lanes beside one row per commit. It loads its own commits
// when it appears and whenever the repository's key or the "graphLimit"
// setting changes (a newer load replaces a running one), reports them to
// the window's keyboard list, and follows and sets the window's selection.
class CommitGraphView : public QWidget
{
    Q_OBJECT
public:
    CommitGraphView(DetailState &state, Settings &settings, QWidget *parent = nullptr);
    ~CommitGraphView() override;

    // "graphLimit" kept to what a log can sensibly show: below 1 (or not a
    // number) the default 150, above 10,000 the most that is drawn.
    static qint64 effectiveLimit(const Settings &settings);
    static constexpr qint64 defaultLimit = 150;
    static constexpr qint64 maxLimit = 10000;

    QString reloadToken() const;
    bool isLoading() const { return m_loading; }
    bool showsEmptyState() const;
    QListView *list() const { return m_list; }
    GraphModel &model() const { return *m_model; }
    QCoro::Task<> load();

Q_SIGNALS:
    // A load ended (its commits are in the model).
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reloadIfStale();
    void followSelection();

    DetailState &m_state;
    Settings &m_settings;
    GraphModel *m_model;
    QStackedWidget *m_pages;
    QWidget *m_spinner;
    QLabel *m_empty;
    QListView *m_list;
    bool m_loading = true;
    QString m_loadedToken;
    quint64 m_generation = 0;
    QPointer<RunCancel> m_cancel;
};

} // namespace velmara
