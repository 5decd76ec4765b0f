#pragma once

// The roles table itself lives below every layer (the tray reads it too);
// here are the helpers that need widgets.
#include "model/ColorRoles.h"

class QWidget;
class QString;

namespace velmara::ColorRoles {

// A label's text in a role, kept right when the appearance changes (light,
// dark): the colour is worked out against the widget's own background.
void setTextRole(QWidget *widget, Role role);
// Style for a button filled with a role's colour and white text that still
// reads at 4.5:1 (a plain orange under white text does not).
QString filledButtonStyle(Role role);

// The palette the application uses in the dark appearance: every group set,
// so disabled controls look disabled and outlines show.
QPalette darkPalette();
// The style's own light palette, with placeholder text readable at 4.5:1
// (Fusion's half-transparent grey reads at 4:1 on white).
QPalette lightPalette(const QPalette &standard);

} // namespace velmara::ColorRoles
