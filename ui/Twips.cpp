// ours
#include "Twips.h"

namespace quendle {

QRect Twips::rect(int left, int top, int width, int height)
{
    // Integer division drops fractions: 100 twips become 6 pixels.
    return QRect(left / kPerPixel, top / kPerPixel, width / kPerPixel, height / kPerPixel);
}

} // namespace quendle
