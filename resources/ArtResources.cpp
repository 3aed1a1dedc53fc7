// ours
#include "ArtResources.h"
#include "ArtPixels.h"

// Qt
#include <QImage>

namespace quendle {

namespace {

    // The image does not own the words, so they must outlive it; the static pictures do. Rows have
    // no padding, hence width * 4 bytes per line.
    QImage image(const ArtPixels::Picture& picture)
    {
        // Wraps the compiled-in words as they are: nothing to decode.
        return QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height,
            picture.width * 4,
            picture.hasAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    }

    QPixmap pixmap(const ArtPixels::Picture& picture, qreal deviceRatio = 1.0)
    {
        QPixmap out = QPixmap::fromImage(image(picture));
        // With a ratio of 2, the 64-pixel icon takes up 32 units on screen.
        out.setDevicePixelRatio(deviceRatio);
        return out;
    }

} // namespace

QPixmap ArtResources::banner(qreal deviceRatio)
{
    // A ratio of 1.5 also takes the double picture, still marked as 2.
    return deviceRatio <= 1.0 ? pixmap(ArtPixels::kBanner) : pixmap(ArtPixels::kBanner2x, 2.0);
}

QPixmap ArtResources::iconPicture(qreal deviceRatio)
{
    return deviceRatio <= 1.0 ? pixmap(ArtPixels::kIcon32) : pixmap(ArtPixels::kIcon64, 2.0);
}

QIcon ArtResources::programIcon()
{
    QIcon icon;
    // All go in at ratio 1, so the 64 counts as its own size here.
    for (const ArtPixels::Picture* size : { &ArtPixels::kIcon32, &ArtPixels::kIcon48,
             &ArtPixels::kIcon64, &ArtPixels::kIcon128, &ArtPixels::kIcon256 })
        icon.addPixmap(pixmap(*size));
    return icon;
}

} // namespace quendle
