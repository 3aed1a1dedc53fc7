// ours
#include "GameList.h"

// std
#include <gtest/gtest.h>
#include <string>

namespace quendle {
namespace {

    // Pins the two GameList tables, in which a row's index is the game's own number: an inserted
    // or dropped row would shift all that follow, and the pinned rows and counts catch that.
    TEST(ListsTest, SpeciesRowsAreTheGamesNumbers)
    {
        EXPECT_EQ(GameList::species().rowCount(), 494);
        // The blank after "Girafarig" and some others belongs to the text; trimming the rows would
        // break these matches.
        const std::pair<int, const char*> pinned[] = { { 0, "??????????" }, { 1, "Bulbasaur" },
            { 29, "Nidoran-F" }, { 32, "Nidoran-M" }, { 66, "Machop" }, { 122, "Mr.Mime" },
            { 203, "Girafarig " }, { 233, "Porygon 2" }, { 418, "Buizel " }, { 441, "Chatot " },
            { 456, "Finneon " }, { 467, "Magmortar" }, { 493, "Arceus" } };
        for (const auto& [row, text] : pinned)
            EXPECT_EQ(GameList::species().row(row), text) << "row " << row;
        // The last row is 493, so 494 is the first index past the end; both sides give an empty
        // text.
        EXPECT_EQ(GameList::species().row(494), "");
        EXPECT_EQ(GameList::species().row(-1), "");

        int trailingBlanks = 0;
        // back() needs a non-empty string, so no species row may be empty.
        for (int i = 0; i < GameList::species().rowCount(); ++i)
            trailingBlanks += GameList::species().row(i).back() == ' ';
        EXPECT_EQ(trailingBlanks, 98);
    }

    TEST(ListsTest, ItemRowsAreTheGamesNumbers)
    {
        EXPECT_EQ(GameList::items().rowCount(), 465);
        const std::pair<int, const char*> pinned[] = { { 0, "???" }, { 4, "Poke Ball" },
            { 34, "EnergyPowder" }, { 111, "Odd Keystone" }, { 112, "???" }, { 134, "???" },
            { 135, "Adamant Orb" }, { 155, "Oran Berry" }, { 221, "King\u2019s Rock" },
            { 229, "Everstone" }, { 452, "Oak\u2019s Letter" }, { 464, "SecretPotion" } };
        for (const auto& [row, text] : pinned)
            EXPECT_EQ(GameList::items().row(row), text) << "row " << row;
        EXPECT_EQ(GameList::items().row(465), "");
    }

} // namespace
} // namespace quendle
