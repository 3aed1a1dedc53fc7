#pragma once

// ours
#include "DropDownList.h"

// Qt
#include <QStringList>

namespace quendle {

// The drop-down list of every trade of a ROM that has more than the four
// options hold. Its rows name each trade with its place ("Trade 7 — Cianwood
// City (loan)"), and they drop down as wide as the longest; closed, the list
// shows the trade's number alone, the place being in the In-Game Location
// box beside it. Row r is trade r + 1.
class AllTradesList : public DropDownList {
    Q_OBJECT
public:
    explicit AllTradesList(QStyle* dropDown, QWidget* parent = nullptr);

    // Trade 1 to places.size(), with no row chosen and no signal sent.
    void setTrades(const QStringList& places);
    // What a row shows when dropped down.
    static QString rowText(int trade, const QString& place);
    // What the closed list shows for trade 1 to N.
    static QString closedText(int trade);

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quendle
