#pragma once

class QFrame;
class QWidget;

namespace velmara {

// The thin line between sections, in the palette's mid colour in both appearances.
QFrame *divider(QWidget *parent);

} // namespace velmara
