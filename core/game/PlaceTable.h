#pragma once

// ours
#include "GameTable.h"

// std
#include <string>
#include <string_view>

namespace quendle {

enum class PlaceKind {
    Ordinary,
    Loan, // the script lends the Pokémon; nothing is asked in return
    NoSpeciesCheck, // any Pokémon is taken in exchange
    Unused, // no script loads the record
};

// Where a trade happens: the English name of the place as the game shows it,
// and where in it.
struct Place {
    GameFamily family;
    int record; // 0-based
    std::string_view name;
    std::string_view spot; // empty when the place needs no more
    PlaceKind kind;
};

// The places of every family's trades, by record.
class PlaceTable {
public:
    // Record 0 to the family's trade count - 1; null outside.
    static const Place* find(GameFamily family, int record);
    static int count(GameFamily family);

    // "loan", "no species check", "unused"; empty for an ordinary trade.
    static std::string_view kindName(PlaceKind kind);

    // The place as the windows and the terminal show it: its name, with what
    // sets the trade apart beside it ("Cianwood City (loan)"), or "unused
    // record" for the one no script loads; empty for no place.
    static std::string shown(GameFamily family, int record);
};

} // namespace quendle
