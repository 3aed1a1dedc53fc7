// ours
#include "AllTradesList.h"

// Qt
#include <QAbstractItemView>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

// std
#include <algorithm>

namespace quendle {

AllTradesList::AllTradesList(QStyle* dropDown, QWidget* parent)
    : DropDownList(dropDown, parent)
{
}

QString AllTradesList::rowText(int trade, const QString& place)
{
    return QStringLiteral("Trade %1 \u2014 %2").arg(trade).arg(place);
}

QString AllTradesList::closedText(int trade) { return QStringLiteral("Trade %1").arg(trade); }

void AllTradesList::setTrades(const QStringList& places)
{
    const QSignalBlocker blocker(this);
    clear();
    for (int row = 0; row < places.size(); ++row)
        addItem(rowText(row + 1, places[row]));
    setCurrentIndex(-1);
    // Every trade at once: a game has a dozen or so.
    setMaxVisibleItems(std::max(1, count()));
}

void AllTradesList::showPopup()
{
    // A list that drops down is as wide as itself unless told otherwise; the
    // rows, with their places, are wider.
    DropDownList::showPopup();
    QAbstractItemView* rows = view();
    int widest = 0;
    for (int row = 0; row < count(); ++row)
        widest = std::max(widest, rows->fontMetrics().horizontalAdvance(itemText(row)));
    // The row's text margins, as the rows' delegate draws them, and the
    // popup's frames around the rows.
    const int margin = rows->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, rows) + 1;
    QWidget* popup = rows->window();
    const int needed = widest + 2 * margin + popup->width() - rows->viewport()->width();
    if (popup->width() >= needed)
        return;
    popup->resize(needed, popup->height());
    // Widened after it was placed: kept on the screen, as it was.
    if (const QScreen* screen = popup->screen()) {
        const QRect room = screen->availableGeometry();
        if (popup->geometry().right() > room.right())
            popup->move(std::max(room.left(), room.right() + 1 - popup->width()), popup->y());
    }
}

void AllTradesList::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() >= 0)
        option.currentText = closedText(currentIndex() + 1);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

} // namespace quendle
