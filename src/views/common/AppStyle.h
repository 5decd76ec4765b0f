#pragma once

#include <QProxyStyle>

namespace velmara {

// Fusion, with the outlines it takes from the window colour drawn where they
// can be seen: on a dark window Fusion's check boxes, radio buttons and
// fields lose their edge (a darker shade of an almost black window).
class AppStyle : public QProxyStyle
{
    Q_OBJECT
public:
    AppStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
};

} // namespace velmara
