// Draws the program's pictures: the banner of the main window at its own size
// and at twice the pixels for high-density screens, the program icon at 32,
// 48, 64, 128 and 256 pixels (the 64 also as the 32's double) and as SVG. The
// files it writes are committed; run it again only when the artwork changes:
//
//     cmake --build BUILD --target quendle-redraw-art
//
// Everything is plain geometry and text, so the pictures are our own work.
// The banner fills its rectangle and is stored without alpha; the icon is a
// rounded tile on a transparent ground, stored with alpha, so that docks,
// menus and the About window show their own background around it.

// Qt
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QStringList>

// std
#include <cstdio>

namespace {

const QColor kDeep(0x0d, 0x3b, 0x66);
const QColor kTeal(0x12, 0x7e, 0x8c);
const QColor kViolet(0x4a, 0x3f, 0x9e);
const QColor kAmber(0xf4, 0xb9, 0x42);
const QColor kIvory(0xfb, 0xf8, 0xf0);

// The exchange mark on a 32-unit grid: an ivory arrow going right above an
// amber arrow going left.
const QPolygonF kRightArrow(
    { { 5, 9 }, { 19, 9 }, { 19, 4.5 }, { 27.5, 11 }, { 19, 17.5 }, { 19, 13 }, { 5, 13 } });
const QPolygonF kLeftArrow(
    { { 27, 19 }, { 13, 19 }, { 13, 14.5 }, { 4.5, 21 }, { 13, 27.5 }, { 13, 23 }, { 27, 23 } });
// The arrows' shadow, offset down and right.
const QPointF kShadowOffset(0.6, 0.8);
constexpr int kShadowAlpha = 60;
constexpr int kRimAlpha = 70;

// The icon's tile on the 32-unit grid: a unit of clear margin on every side
// but the bottom, where the tile's own shadow falls.
const QRectF kTile(1, 1, 30, 29.5);
constexpr qreal kTileRadius = 6;
const QPointF kTileShadowOffset(0, 1);
constexpr int kTileShadowAlpha = 70;

// Callers scale the painter to the size they need.
void drawExchangeMark(QPainter& p)
{
    const QPolygonF& right = kRightArrow;
    const QPolygonF& left = kLeftArrow;
    p.setPen(Qt::NoPen);
    // A soft shadow keeps the arrows readable on the light end of the gradient.
    p.setBrush(QColor(0, 0, 0, kShadowAlpha));
    p.drawPolygon(right.translated(kShadowOffset));
    p.drawPolygon(left.translated(kShadowOffset));
    p.setBrush(kIvory);
    p.drawPolygon(right);
    p.setBrush(kAmber);
    p.drawPolygon(left);
}

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(Qt::NoPen);

    // A soft edge below the tile lifts it off light backgrounds.
    p.setBrush(QColor(0, 0, 0, kTileShadowAlpha));
    p.drawRoundedRect(kTile.translated(kTileShadowOffset), kTileRadius, kTileRadius);

    QLinearGradient fill(kTile.topLeft(), kTile.bottomRight());
    fill.setColorAt(0, kTeal);
    fill.setColorAt(1, kDeep);
    p.setBrush(fill);
    p.drawRoundedRect(kTile, kTileRadius, kTileRadius);
    // A thin lighter rim so the tile reads as one on dark panels too.
    p.setPen(QPen(QColor(255, 255, 255, kRimAlpha), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(kTile.adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius - 0.5, kTileRadius - 0.5);

    drawExchangeMark(p);
    return image;
}

void drawRhombus(QPainter& p, QPointF centre, qreal half, const QColor& colour)
{
    p.setBrush(colour);
    p.drawPolygon(QPolygonF({ centre + QPointF(0, -half), centre + QPointF(half * 0.7, 0),
        centre + QPointF(0, half), centre + QPointF(-half * 0.7, 0) }));
}

// The same icon as drawIcon, for any size.
QString iconSvg()
{
    const auto points = [](const QPolygonF& polygon, QPointF offset = {}) {
        QStringList xy;
        for (const QPointF& point : polygon)
            xy << QStringLiteral("%1,%2").arg(point.x() + offset.x()).arg(point.y() + offset.y());
        return xy.join(u' ');
    };
    const auto opacity = [](int alpha) { return QString::number(alpha / 255.0, 'f', 3); };
    QString svg;
    svg += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" "
                          "height=\"32\" viewBox=\"0 0 32 32\">\n");
    svg += QStringLiteral("  <defs><linearGradient id=\"fill\" x1=\"%1\" y1=\"%2\" x2=\"%3\" "
                          "y2=\"%4\" gradientUnits=\"userSpaceOnUse\"><stop offset=\"0\" "
                          "stop-color=\"%5\"/><stop offset=\"1\" stop-color=\"%6\"/>"
                          "</linearGradient></defs>\n")
               .arg(kTile.left())
               .arg(kTile.top())
               .arg(kTile.right())
               .arg(kTile.bottom())
               .arg(kTeal.name(), kDeep.name());
    const auto roundedRect = [](const QRectF& rect, qreal radius) {
        return QStringLiteral("x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\"")
            .arg(rect.x())
            .arg(rect.y())
            .arg(rect.width())
            .arg(rect.height())
            .arg(radius);
    };
    svg += QStringLiteral("  <rect %1 fill=\"#000000\" fill-opacity=\"%2\"/>\n")
               .arg(roundedRect(kTile.translated(kTileShadowOffset), kTileRadius),
                   opacity(kTileShadowAlpha));
    svg += QStringLiteral("  <rect %1 fill=\"url(#fill)\"/>\n")
               .arg(roundedRect(kTile, kTileRadius));
    svg += QStringLiteral("  <rect %1 fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"%2\"/>\n")
               .arg(roundedRect(kTile.adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius - 0.5),
                   opacity(kRimAlpha));
    for (const QPolygonF* arrow : { &kRightArrow, &kLeftArrow })
        svg += QStringLiteral("  <polygon points=\"%1\" fill=\"#000000\" fill-opacity=\"%2\"/>\n")
                   .arg(points(*arrow, kShadowOffset), opacity(kShadowAlpha));
    svg += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"/>\n")
               .arg(points(kRightArrow), kIvory.name());
    svg += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\"/>\n")
               .arg(points(kLeftArrow), kAmber.name());
    svg += QStringLiteral("</svg>\n");
    return svg;
}

// The banner at `scale` times its 385 x 97 pixels.
QImage drawBanner(int scale)
{
    const int width = 385;
    const int height = 97;
    QImage image(width * scale, height * scale, QImage::Format_RGB888);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);

    QLinearGradient band(0, 0, width, height);
    band.setColorAt(0, kDeep);
    band.setColorAt(0.55, kTeal);
    band.setColorAt(1, kViolet);
    p.fillRect(QRectF(0, 0, width, height), band);

    // Decoration on the right, clear of the text: gems and beads in
    // translucent fill and outline.
    p.setPen(Qt::NoPen);
    drawRhombus(p, { 320, 28 }, 20, QColor(255, 255, 255, 34));
    drawRhombus(p, { 360, 60 }, 30, QColor(255, 255, 255, 26));
    drawRhombus(p, { 287, 30 }, 11, QColor(244, 185, 66, 80));
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawEllipse(QPointF(372, 14), 10, 10);
    p.drawEllipse(QPointF(272, 88), 4, 4);
    p.setBrush(QColor(244, 185, 66, 60));
    p.drawEllipse(QPointF(340, 86), 6, 6);
    p.setPen(QPen(QColor(255, 255, 255, 80), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(264, 14), 8, 8);

    // The exchange mark in a lighter tile on the left.
    p.save();
    p.translate(14, 17);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 38));
    p.drawRoundedRect(QRectF(0, 0, 64, 64), 10, 10);
    p.translate(4, 4);
    p.scale(56 / 32.0, 56 / 32.0);
    drawExchangeMark(p);
    p.restore();

    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 70));
    p.drawText(QPointF(93 + 1.5, 54 + 2), QStringLiteral("Quendle"));
    p.setPen(kIvory);
    p.drawText(QPointF(93, 54), QStringLiteral("Quendle"));

    QFont subtitle(QStringLiteral("Liberation Sans"));
    subtitle.setPixelSize(12);
    p.setFont(subtitle);
    p.setPen(kAmber);
    p.drawText(QPointF(95, 75), QStringLiteral("Trade editor for the Sinnoh and Johto games"));
    return image;
}

bool save(const QImage& image, const QString& dir, const char* name)
{
    const QString path = QDir(dir).filePath(QString::fromLatin1(name));
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool save(const QString& text, const QString& dir, const char* name)
{
    const QString path = QDir(dir).filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(text.toUtf8()) != text.toUtf8().size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    // Text needs a GUI application, but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString dir = QString::fromLocal8Bit(argv[1]);

    const bool ok = save(drawBanner(1), dir, "banner.png")
        && save(drawBanner(2), dir, "banner@2x.png") && save(drawIcon(32), dir, "quendle-32.png")
        && save(drawIcon(64), dir, "quendle-32@2x.png") && save(drawIcon(48), dir, "quendle-48.png")
        && save(drawIcon(64), dir, "quendle-64.png") && save(drawIcon(128), dir, "quendle-128.png")
        && save(drawIcon(256), dir, "quendle-256.png") && save(iconSvg(), dir, "quendle.svg");
    return ok ? 0 : 1;
}
