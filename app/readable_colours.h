// Colours that read well on whatever palette the user's theme gives: the window's own accents
// (the bottom strip's maroon, the About box's navy) stand where they stand out enough from
// their background, and are moved toward the palette's text colour where they do not.
#pragma once

#include <QColor>
#include <QPalette>

namespace quarlin::app {

// The contrast text needs against its background to read well (WCAG's 4.5:1 for body text).
inline constexpr double kReadableContrast = 4.5;

// The relative luminance of a colour, 0 for black to 1 for white, as WCAG defines it.
double RelativeLuminance(const QColor& colour);
// The contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& first, const QColor& second);

// `wanted` where it reads on `background`; otherwise the nearest mix of it with `text` (the
// palette's text colour on that background) that does, or `text` itself.
QColor Readable(const QColor& wanted, const QColor& background, const QColor& text);

// A theme's palette in four colours: windows, their text, fields (the panes), and selections
// (whose text is the fields' colour). The tests and the screenshots try the window under such
// themes, a dark one among them.
QPalette ThemePalette(const QColor& window, const QColor& text, const QColor& base, const QColor& highlight);
// A dark theme's.
QPalette DarkPalette();

}  // namespace quarlin::app
