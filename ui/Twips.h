#pragma once

// Qt
#include <QRect>

namespace quendle {

// The windows are laid out in twips; at the usual 96 dots per inch a
// pixel is 15 of them.
class Twips {
public:
    static constexpr int kPerPixel = 15;

    // A rectangle given in twips, in pixels.
    static QRect rect(int left, int top, int width, int height);
};

} // namespace quendle
