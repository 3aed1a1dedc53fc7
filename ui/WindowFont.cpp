// ours
#include "WindowFont.h"

// Qt
#include <QFontDatabase>
#include <QStringList>

// std
#include <algorithm>

namespace quendle {

namespace {

    // Qt names a family that two foundries make "Family [Foundry]".
    bool isInstalled(const QStringList& families, const char* family)
    {
        const QLatin1String name(family);
        // Requiring " [" after the name keeps longer names out: "Arial [Foundry]" matches "Arial",
        // but "Arial Black" does not.
        return std::any_of(families.begin(), families.end(), [&name](const QString& installed) {
            return installed == name
                || (installed.startsWith(name)
                    && QStringView(installed).mid(name.size()).startsWith(u" ["));
        });
    }

} // namespace

// Names the family without checking that it is installed.
QFont WindowFont::standard()
{
    QFont font(QString::fromLatin1(kFamily));
    font.setPointSizeF(kPointSize);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

QFont WindowFont::installed()
{
    QFont font = standard();
    const QStringList families = QFontDatabase::families();
    // Only the family changes, so size and style stay as standard() set them. If neither face is
    // installed, the name stays Arial and Qt picks a substitute.
    if (!isInstalled(families, kFamily) && isInstalled(families, kMetricFamily))
        font.setFamily(QString::fromLatin1(kMetricFamily));
    return font;
}

} // namespace quendle
