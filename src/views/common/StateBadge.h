#pragma once

#include "model/RepoSnapshot.h"

#include <QWidget>

namespace velmara {

// The state of a repository as a coloured capsule: "푸시 대기" in orange.
class StateBadge : public QWidget
{
    Q_OBJECT
public:
    explicit StateBadge(QWidget *parent = nullptr);
    void setSnapshot(const RepoSnapshot &snapshot);
    const QString &text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_role = 0; // a ColorRoles::Role
};

} // namespace velmara
