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

} // namespace

QPixmap ArtResources::banner()
{
    ensureRegistered();
    return QPixmap(QStringLiteral(":/quendle/banner.png"));
}

QPixmap ArtResources::iconPicture()
{
    ensureRegistered();
    return QPixmap(QStringLiteral(":/quendle/quendle-32.png"));
}

QIcon ArtResources::programIcon()
{
    ensureRegistered();
    QIcon icon;
    icon.addFile(QStringLiteral(":/quendle/quendle-32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/quendle/quendle-128.png"), QSize(128, 128));
    return icon;
}

} // namespace quendle
