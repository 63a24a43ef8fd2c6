/*
 * Picks the console font, Consolas if installed, else the system's fixed-pitch font, then forces
 * monospace at console_font_points points.
 */
#include "shell/console_font.hpp"

#include <QFontDatabase>

namespace taven {

QFont console_font() {
  QFont font;
  if (QFontDatabase::hasFamily(QStringLiteral("Consolas"))) {
    font = QFont(QStringLiteral("Consolas"));
  } else {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  }
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  // Set after either branch, since systemFont comes with the system's own size.
  font.setPointSize(console_font_points);
  return font;
}

}  // namespace taven
