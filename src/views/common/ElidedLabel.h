#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

namespace velmara {

// One line of plain text that shortens itself to the width it gets, with
// "…" where the mode says (the middle keeps both ends of a path or URL).
class ElidedLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideMiddle, QWidget *parent = nullptr);

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    void setColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode;
    std::optional<QColor> m_color;
};

} // namespace velmara
