// ours
#include "ArtResources.h"

// Q_INIT_RESOURCE declares a function of the global namespace.
static void registerQuendleResources() { Q_INIT_RESOURCE(resources); }

namespace quendle {

namespace {

    void ensureRegistered()
    {
        static const bool registered = (registerQuendleResources(), true);
        (void)registered;
    }

    QPixmap picture(const char* name, qreal deviceRatio)
    {
        ensureRegistered();
        if (deviceRatio <= 1.0)
            return QPixmap(QStringLiteral(":/quendle/%1.png").arg(QLatin1String(name)));
        QPixmap sharp(QStringLiteral(":/quendle/%1@2x.png").arg(QLatin1String(name)));
        sharp.setDevicePixelRatio(2.0);
        return sharp;
    }

} // namespace

QPixmap ArtResources::banner(qreal deviceRatio) { return picture("banner", deviceRatio); }

QPixmap ArtResources::iconPicture(qreal deviceRatio) { return picture("quendle-32", deviceRatio); }

QIcon ArtResources::programIcon()
{
    ensureRegistered();
    QIcon icon;
    for (int size : { 32, 48, 64, 128, 256 })
        icon.addFile(QStringLiteral(":/quendle/quendle-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace quendle
