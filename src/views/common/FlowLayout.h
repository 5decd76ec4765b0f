#pragma once

#include <QLayout>
#include <QList>

namespace velmara {

// Buttons side by side while they fit, the rest on the next line: a row of
// actions never runs past its panel's edge, whatever the language's words.
class FlowLayout : public QLayout
{
public:
    enum class Align {
        Left,
        Right,  // actions under a text
        Spread, // the first of a line at its left, the others at its right (a title and its tools)
    };
    explicit FlowLayout(QWidget *parent = nullptr, Align align = Align::Right, int spacing = 6);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    Align m_align;
    int m_gap;
};

} // namespace velmara
