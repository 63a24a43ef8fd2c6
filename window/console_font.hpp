// The font of the console window, 12 points, in which the program's tables and character plots
// line up in columns: "Consolas" where the system has it, else the system's fixed-pitch font when
// Qt's font database reports it as fixed pitch, else the first family that the database reports
// as fixed pitch. A family counts only when every printable ASCII character has the same advance
// in it (the database reports some symbol fonts as fixed pitch that are not). The font carries
// the style name of the face it resolves to, so that the font dialog opens on that style.
#pragma once

#include <QFont>

namespace taven {

inline constexpr int console_font_points = 12;

// The console font as described above; the system's fixed-pitch font when no family qualifies.
QFont console_font();

}  // namespace taven
