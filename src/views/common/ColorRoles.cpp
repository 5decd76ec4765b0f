#include "ColorRoles.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace velmara::ColorRoles {

namespace {

const char roleProperty[] = "velmaraTextRole";

void refresh(QWidget *widget)
{
    const QVariant role = widget->property(roleProperty);
    if (!role.isValid())
        return;
    // Against the application's palette: the widget's own would keep the
    // colour this function set before the appearance changed.
    const QPalette app = QApplication::palette(widget);
    const QColor color = text(Role(role.toInt()), app.color(QPalette::Window), isDark(app));
    QPalette p = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, color);
        p.setColor(group, QPalette::Text, color);
    }
    widget->setPalette(p);
}

// One watcher for the whole application: when the appearance changes, every
// widget given a text role gets its colour again.
class AppearanceWatcher : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp) {
            for (QWidget *w : QApplication::allWidgets())
                refresh(w);
        }
        return false;
    }
};

} // namespace

void setTextRole(QWidget *widget, Role role)
{
    static QPointer<AppearanceWatcher> watcher;
    if (!watcher && qApp) {
        watcher = new AppearanceWatcher;
        watcher->setParent(qApp);
        qApp->installEventFilter(watcher);
    }
    widget->setProperty(roleProperty, int(role));
    refresh(widget);
}

QString filledButtonStyle(Role role)
{
    const QColor fillColor = text(role, Qt::white, false);
    // Disabled: no fill and no colour, only a grey edge and grey words, on a
    // light window as on a dark one; a faded fill still read as the main
    // action, only paler.
    return QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %1; border-radius: 6px; padding: 5px 12px; font-weight: bold; }"
                          "QPushButton:disabled { background: transparent; color: #8a8a8e; border: 1px solid #8a8a8e; }")
        .arg(fillColor.name());
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(30, 30, 32), base(44, 44, 46), button(58, 58, 62), text = fill(Role::Text, true);
    const QColor secondary = fill(Role::SecondaryText, true);
    // Disabled: dimmer text on a flatter face, clearly unlike the enabled control.
    const QColor disabledText(118, 118, 124), disabledButton(40, 40, 42);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, off ? disabledText : text);
        p.setColor(group, QPalette::Base, off ? window : base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, off ? disabledText : text);
        p.setColor(group, QPalette::Button, off ? disabledButton : button);
        p.setColor(group, QPalette::ButtonText, off ? disabledText : text);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, base);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, secondary);
        // Fusion draws frames and check-box outlines from these.
        p.setColor(group, QPalette::Light, QColor(96, 96, 102));
        p.setColor(group, QPalette::Midlight, QColor(78, 78, 84));
        p.setColor(group, QPalette::Mid, off ? QColor(70, 70, 74) : QColor(120, 120, 126));
        p.setColor(group, QPalette::Dark, QColor(16, 16, 18));
        p.setColor(group, QPalette::Shadow, Qt::black);
        p.setColor(group, QPalette::Highlight, off ? QColor(60, 60, 64) : QColor(10, 102, 210));
        p.setColor(group, QPalette::HighlightedText, off ? disabledText : Qt::white);
        p.setColor(group, QPalette::Link, fill(Role::Accent, true));
        p.setColor(group, QPalette::LinkVisited, fill(Role::Purple, true));
    }
    return p;
}

QPalette lightPalette(const QPalette &standard)
{
    QPalette p = standard;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::PlaceholderText, text(Role::SecondaryText, p.color(group, QPalette::Base), false));
    return p;
}

} // namespace velmara::ColorRoles
