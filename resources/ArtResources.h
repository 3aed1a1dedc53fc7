#pragma once

// Qt
#include <QIcon>
#include <QPixmap>

namespace quendle {

// The pictures compiled into the program, made straight from their pixels:
// nothing is decoded on the way to the screen.
class ArtResources {
public:
    // The main window's title picture, 385 x 97, drawn at twice the pixels
    // for a `deviceRatio` above 1.
    static QPixmap banner(qreal deviceRatio = 1.0);
    // The program icon at 32 x 32, as the About window shows it; likewise.
    static QPixmap iconPicture(qreal deviceRatio = 1.0);
    // The window icon, in every size drawn.
    static QIcon programIcon();
};

} // namespace quendle
