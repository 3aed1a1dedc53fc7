#pragma once

// ours
#include "GameList.h"
#include "GameTable.h"
#include "MessageSink.h"

// std
#include <optional>
#include <string>
#include <vector>

namespace quendle {

// The three lists of the main window: Combo1, Combo2 and Combo3.
enum class TradeList { RequestedSpecies, OfferedSpecies, HeldItem };

// The rows of a list in a game: the items differ from family to family.
inline const GameList& rowsOf(TradeList list, GameFamily family = GameFamily::DiamondPearl)
{
    return list == TradeList::HeldItem ? GameList::items(family) : GameList::species();
}

// What the user may do when a Save finds that another program changed the
// trade since it was shown.
enum class OutsideChangeAnswer { ShowCurrent, Overwrite, Cancel };

// What the editing commands need of the main window. Rows are 0-based and −1
// means no row is selected.
class TradeView : public MessageSink {
public:
    virtual void showGameName(const std::string& name) = 0;
    virtual void showPlaceName(const std::string& name) = 0;
    // Marks the option of the trade shown, or none.
    virtual void showSelectedTrade(std::optional<int> trade) = 0;
    virtual void selectListRow(TradeList list, int row) = 0;
    virtual int selectedListRow(TradeList list) const = 0;
    virtual void setIdText(const std::string& text) = 0;
    virtual std::string idText() const = 0;
    virtual void enableEditing() = 0;
    // The ROM in use has these trades, 1 to places.size(), each where the
    // game has it ("Cianwood City (loan)"), and this list of items to hold.
    // Told on every accepted open, before any trade is shown.
    virtual void showTrades(const std::vector<std::string>& places, GameFamily family)
    {
        (void)places;
        (void)family;
    }
    // Asks what to do about another program's change, told in `text`.
    virtual OutsideChangeAnswer askAboutOutsideChange(const std::string& text)
    {
        (void)text;
        return OutsideChangeAnswer::Cancel;
    }
};

} // namespace quendle
