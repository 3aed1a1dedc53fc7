// ours
#include "WindowFont.h"

// Qt
#include <QFontDatabase>
#include <QStringList>

namespace quendle {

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
    if (!families.contains(QLatin1String(kFamily))
        && families.contains(QLatin1String(kMetricFamily)))
        font.setFamily(QString::fromLatin1(kMetricFamily));
    return font;
}

} // namespace quendle
