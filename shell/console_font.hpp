// The font of the console window: 12-point "Consolas" where the system has it, else the system's
// fixed-pitch font at 12 points, so the columns of the program's text line up.
#pragma once

#include <QFont>

namespace taven {

inline constexpr int console_font_points = 12;

QFont console_font();

}  // namespace taven
