#pragma once

// Qt
#include <QFont>

namespace quendle {

// The font the fixed layouts are measured for. The boxes are sized in twips
// for a classic 8-point interface face, so the windows set it themselves
// rather than take a desktop font that may not fit. "Arial" resolves to a
// metric-compatible face (Liberation Sans on Debian).
class WindowFont {
public:
    static constexpr const char* kFamily = "Arial";
    static constexpr qreal kPointSize = 8.25;

    static QFont standard();
};

} // namespace quendle
