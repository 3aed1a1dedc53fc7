// ours
#include "WindowFont.h"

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

} // namespace quendle
