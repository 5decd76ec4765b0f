/*
 * Maps roles to concrete colours for light and dark palettes, and maps a repository's state or a
 * badge's kind to a role. Text colours take a further step: the role's tone is shifted in
 * lightness until it stands out enough from the background it is drawn on. Capsules build on both,
 * with a faint tint of the role as fill and text measured against that tint. Nothing here changes
 * shared state, so results depend on the arguments alone.
 */
#include "ColorRoles.h"

#include <QPalette>

#include <cmath>

namespace velmara::ColorRoles {

namespace {

struct Tones {
    QColor light;
    QColor dark;
};

Tones tonesOf(Role role)
{
    switch (role) {
    case Role::Text: return {QColor(29, 29, 31), QColor(235, 235, 240)};
    case Role::SecondaryText: return {QColor(94, 94, 100), QColor(170, 170, 178)};
    // Translucent, alpha 26 and 36 of 255. luminance() ignores alpha, so blend such a colour with
    // over() before measuring its contrast.
    case Role::Separator: return {QColor(0, 0, 0, 26), QColor(255, 255, 255, 36)};
    case Role::Accent: return {QColor(0, 110, 220), QColor(64, 156, 255)};
    case Role::Green: return {QColor(52, 199, 89), QColor(48, 209, 88)};
    case Role::Orange: return {QColor(255, 149, 0), QColor(255, 159, 10)};
    case Role::Red: return {QColor(255, 59, 48), QColor(255, 69, 58)};
    case Role::Purple: return {QColor(175, 82, 222), QColor(191, 90, 242)};
    case Role::Blue: return {QColor(0, 122, 255), QColor(10, 132, 255)};
    case Role::Gray: return {QColor(142, 142, 147), QColor(152, 152, 157)};
    case Role::Magenta: return {QColor(214, 0, 140), QColor(255, 80, 190)};
    case Role::Teal: return {QColor(0, 140, 180), QColor(100, 210, 255)};
    }
    return {Qt::black, Qt::white};
}

// Undoes the sRGB gamma curve for one channel in the range 0 to 1, since luminance has to be
// summed from linear light.
double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The WCAG AA minimum for text of normal size.
constexpr double textContrast = 4.5;

} // namespace

bool isDark(const QPalette &palette)
{
    // lightness() runs from 0 to 255, so 128 is the midpoint.
    return palette.color(QPalette::Base).lightness() < 128;
}

QColor fill(Role role, bool dark)
{
    const Tones t = tonesOf(role);
    return dark ? t.dark : t.light;
}

QColor fill(Role role, const QPalette &palette)
{
    return fill(role, isDark(palette));
}

QColor lane(int index, bool dark)
{
    // orange, green, a blue of its own, pink, purple, teal, yellow, mint
    static const QColor light[] = {QColor(255, 149, 0), QColor(52, 199, 89), QColor::fromRgbF(0.04f, 0.52f, 1.0f),
                                   QColor(255, 45, 85),  QColor(175, 82, 222), QColor(48, 176, 199),
                                   QColor(255, 204, 0),  QColor(0, 199, 190)};
    static const QColor darkTones[] = {QColor(255, 159, 10), QColor(48, 209, 88), QColor::fromRgbF(0.04f, 0.52f, 1.0f),
                                       QColor(255, 55, 95),  QColor(191, 90, 242), QColor(64, 200, 224),
                                       QColor(255, 214, 10), QColor(99, 230, 226)};
    // In C++ the remainder of a negative number is negative, so 8 is added before the second
    // remainder: index -1 gives 7 (mint), 8 gives 0 (orange).
    const int i = ((index % 8) + 8) % 8;
    return dark ? darkTones[i] : light[i];
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The order of the arguments doesn't matter. The result runs from 1 for equal luminance to 21
    // for black on white (1.05 / 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The result is opaque and the alpha of bottom is ignored. At alpha 0.15, a red channel of 0 over
// white comes out as 0.85.
QColor over(const QColor &top, const QColor &bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)), float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

QColor text(Role role, const QColor &background, bool dark)
{
    return readable(fill(role, dark), background, dark);
}

// dark must match the background: with the wrong value, lightness moves toward the background and
// contrast shrinks. Forty steps of 0.025 span the whole lightness range, so the loop ends at white
// or black at the latest, and that colour is returned even if a mid-tone background keeps it below
// the target.
QColor readable(QColor c, const QColor &background, bool dark)
{
    c.setAlpha(255);
    // Toward black on light backgrounds, toward white on dark ones, in small
    // steps, keeping the hue.
    for (int step = 0; step < 40 && contrast(c, background) < textContrast; ++step) {
        float h, s, l, a;
        c.getHslF(&h, &s, &l, &a);
        l = dark ? std::min(1.0f, l + 0.025f) : std::max(0.0f, l - 0.025f);
        c = QColor::fromHslF(h, s, l, 1.0f);
    }
    return c;
}

// Measured against the palette's Base colour; for text on another surface, use the overload that
// takes the background.
QColor text(Role role, const QPalette &palette)
{
    return text(role, palette.color(QPalette::Base), isDark(palette));
}

QColor capsuleFill(Role role, const QColor &background, bool dark)
{
    QColor c = fill(role, dark);
    c.setAlphaF(0.15f);
    return over(c, background);
}

QColor capsuleText(Role role, const QColor &background, bool dark)
{
    // Measured against the tinted fill, not the bare background: the tint moves toward the text's
    // own hue, so a colour that just passes without it could fall short on the capsule.
    return text(role, capsuleFill(role, background, dark), dark);
}

// The first match wins, so the order is the priority. Ahead 2 and behind 1 is red, ahead 2 alone
// orange; behind 3 with five changed files is purple, because changes are tested later. Green
// needs an upstream and nothing else to report.
Role stateRole(const RepoSnapshot &s)
{
    if (s.isLoading)
        return Role::Gray;
    if (s.errorMessage)
        return Role::Red;
    if (s.operation)
        return Role::Magenta;
    if (s.hidesWork())
        return Role::Orange;
    if (s.ahead >= 1)
        return s.behind > 0 ? Role::Red : Role::Orange;
    if (s.behind > 0)
        return Role::Purple;
    if (s.changedCount > 0)
        return Role::Blue;
    return s.hasUpstream ? Role::Green : Role::Gray;
}

Role badgeRole(WorkBadge::Kind kind)
{
    switch (kind) {
    case WorkBadge::Kind::Operation: return Role::Magenta;
    case WorkBadge::Kind::Work: return Role::Orange;
    case WorkBadge::Kind::Neutral: return Role::Gray;
    }
    // Reached only by a value outside the enumerators; with no default case, the compiler can warn
    // when a new kind is left out.
    return Role::Gray;
}

} // namespace velmara::ColorRoles
