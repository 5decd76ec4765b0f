#pragma once

#include <QWidget>

class QTimer;

namespace velmara {

// A small turning arc: something is being read. Turns only while shown.
class Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(int size = 16, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    // One frame of the arc, for painted rows that show the same thing.
    static void paintArc(QPainter *painter, const QRectF &box, const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_size;
    QTimer *m_timer;
};

} // namespace velmara
