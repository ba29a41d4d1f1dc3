/*
 * Measures how well two colours contrast and moves a colour toward the text colour until it reads
 * on its background. Readable relies on ContrastRatio, which compares the luminances that
 * RelativeLuminance sums from channels made linear. The palette functions stand apart and spread a
 * few colours over the roles of a whole palette.
 */
#include "app/readable_colours.h"

#include <algorithm>
#include <cmath>

namespace quarlin::app {

namespace {
// Undoes the sRGB curve for a channel from 0 to 1: 0.5 becomes about 0.214.
double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
}  // namespace

double RelativeLuminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& first, const QColor& second) {
  const double a = RelativeLuminance(first);
  const double b = RelativeLuminance(second);
  // The order of the colours does not matter. The 0.05 keeps the divisor above zero: black and
  // white give 1.05 / 0.05 = 21.
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor Readable(const QColor& wanted, const QColor& background, const QColor& text) {
  constexpr int kSteps = 20;
  const QColor from = wanted.toRgb();
  const QColor to = text.toRgb();
  for (int step = 0; step <= kSteps; ++step) {
    const double t = static_cast<double>(step) / kSteps;
    const QColor mixed = QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                                          static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                                          static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t));
    // Step 0 tries the wanted colour itself, and the first mix that passes wins, so the colour
    // moves no further than needed.
    if (ContrastRatio(mixed, background) >= kReadableContrast) return mixed;
  }
  return text;
}

QPalette ThemePalette(const QColor& window, const QColor& text, const QColor& base, const QColor& highlight) {
  QPalette palette(window);
  // The Disabled group keeps what QPalette derives from `window`.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Window, window);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Base, base);
    palette.setColor(group, QPalette::AlternateBase, base);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::Button, window);
    palette.setColor(group, QPalette::ButtonText, text);
    palette.setColor(group, QPalette::ToolTipBase, base);
    palette.setColor(group, QPalette::ToolTipText, text);
    palette.setColor(group, QPalette::Highlight, highlight);
    // Selected text takes the base colour, so `highlight` must contrast with `base`.
    palette.setColor(group, QPalette::HighlightedText, base);
  }
  return palette;
}

QPalette DarkPalette() {
  return ThemePalette(QColor(0x2D, 0x2D, 0x30), QColor(0xE6, 0xE6, 0xE6), QColor(0x1E, 0x1E, 0x1E),
                      QColor(0x9C, 0xC8, 0xF0));
}

}  // namespace quarlin::app
