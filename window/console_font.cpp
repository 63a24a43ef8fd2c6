#include "window/console_font.hpp"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QStringList>

namespace taven {

namespace {

QFont font_of(const QString& family) {
  QFont font(family);
  font.setPointSize(console_font_points);
  return font;
}

// The family the font system gives for `family`: a name may be an alias ("Monospace") or be
// missing, and then stands for some other family.
QString resolved_family(const QString& family) { return QFontInfo(font_of(family)).family(); }

bool has_even_ascii_advances(const QFont& font) {
  const QFontMetrics metrics(font);
  const int advance = metrics.horizontalAdvance(QLatin1Char(' '));
  for (char c = '!'; c <= '~'; ++c) {
    if (metrics.horizontalAdvance(QLatin1Char(c)) != advance) return false;
  }
  return true;
}

bool suits_console(const QString& family) {
  return QFontDatabase::isFixedPitch(family) && has_even_ascii_advances(font_of(family));
}

// `font` named with the style of the face it resolves to ("Book", "Regular", ...). Without a
// style name, the font dialog looks the style up as "Normal" or "Regular"; a family that names
// its upright face otherwise (DejaVu Sans Mono: "Book") has neither, and the dialog would open on
// the family's first style, which may be oblique, and give that back unchanged.
QFont named_with_face_style(QFont font) {
  const QString style = QFontInfo(font).styleName();
  if (!style.isEmpty()) font.setStyleName(style);
  return font;
}

}  // namespace

QFont console_font() {
  const QFont system_fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  QStringList candidates;
  if (QFontDatabase::hasFamily(QStringLiteral("Consolas"))) candidates << QStringLiteral("Consolas");
  candidates << QFontInfo(system_fixed).family();
  candidates << QFontDatabase::families();
  for (const QString& candidate : candidates) {
    const QString family = resolved_family(candidate);
    if (suits_console(family)) return named_with_face_style(font_of(family));
  }
  QFont font = system_fixed;
  font.setStyleHint(QFont::Monospace);
  font.setPointSize(console_font_points);
  return named_with_face_style(font);
}

}  // namespace taven
