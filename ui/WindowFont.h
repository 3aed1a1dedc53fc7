#pragma once

// Qt
#include <QFont>

namespace quendle {

// The font the fixed layouts are measured for, itself fixed. The boxes are
// sized in twips for a classic 8-point interface face, so the windows set it
// themselves rather than take a desktop font that may not fit. "Arial"
// resolves to a metric-compatible face (Liberation Sans on Debian).
class WindowFont {
public:
    static constexpr const char* kFamily = "Arial";
    // The face fontconfig's metric aliases put first for Arial; the package
    // depends on it.
    static constexpr const char* kMetricFamily = "Liberation Sans";
    static constexpr qreal kPointSize = 8.25;

    static QFont standard();
    // standard(), naming the installed face it resolves to: Arial itself
    // where it is installed, else its metric twin. A family no face bears
    // is matched through fontconfig's sorted list of every face, a third of
    // the main window's font loading; a face's own name is found at once.
    static QFont installed();
};

} // namespace quendle
