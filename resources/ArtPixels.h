#pragma once

// std
#include <cstdint>

namespace quendle {

// The program's pictures as plain pixels. The build makes them from the
// committed PNGs (quendle-embedart), so that start-up decodes no picture.
class ArtPixels {
public:
    struct Picture {
        int width;
        int height;
        // False when every pixel is opaque, as in the banner.
        bool hasAlpha;
        // Premultiplied 0xAARRGGBB words, row after row, with no padding.
        const std::uint32_t* pixels;
    };

    static const Picture kBanner;
    static const Picture kBanner2x;
    // The icon at its sizes; the 64 is also the 32's double.
    static const Picture kIcon32;
    static const Picture kIcon48;
    static const Picture kIcon64;
    static const Picture kIcon128;
    static const Picture kIcon256;
};

} // namespace quendle
