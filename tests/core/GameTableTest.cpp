// ours
#include "GameTable.h"
#include "DataFile.h"
#include "GameList.h"
#include "Language.h"
#include "PlaceTable.h"

// std
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace quendle {
namespace {

    // The paired games share a family name. Another name comes back unchanged, which is right for
    // Platinum, a family of its own.
    std::string familyOf(const std::string& game)
    {
        if (game == "Diamond" || game == "Pearl")
            return "Diamond/Pearl";
        if (game == "HeartGold" || game == "SoulSilver")
            return "HeartGold/SoulSilver";
        return game;
    }

    // Rebuilds the data file's cell from the compiled row: entries apart by a space, with the
    // region and an equals sign where there is one. A US version 0 and then an EU version 10 give
    // "US=0 EU=10"; a single 0 without a region gives "0".
    std::string versionsText(const GameInfo& g)
    {
        std::string out;
        for (std::size_t i = 0; i < g.versionCount; ++i) {
            if (!out.empty())
                out += ' ';
            if (!g.versions[i].region.empty())
                out += std::string(g.versions[i].region) + "=";
            // Converted to digits first, since appending a byte directly would add a character
            // with that code.
            out += std::to_string(g.versions[i].value);
        }
        return out;
    }

    // Rebuilds the dialogue cell: commas between records, plus signs between the banks of one
    // record, and a dash for a record without any. Banks 10 and 11, then none, then 12 would give
    // "10+11,-,12".
    std::string dialogueText(const GameInfo& g)
    {
        std::string out;
        for (int r = 0; r < g.tradeCount; ++r) {
            if (r > 0)
                out += ',';
            const DialogueBanks d = g.dialogueOf(r);
            if (d.count == 0)
                out += '-';
            for (int j = 0; j < d.count; ++j)
                out += (j ? "+" : "") + std::to_string(d.banks[static_cast<std::size_t>(j)]);
        }
        return out;
    }

    // Every cell of every row of games.tsv, as the compiled row gives it back.
    TEST(GameTableTest, EveryRowIsTheDataFilesRow)
    {
        const std::map<std::string, std::string> languages { { "JPN", "Japanese" },
            { "ENG", "English" }, { "FRA", "French" }, { "ITA", "Italian" }, { "GER", "German" },
            { "SPA", "Spanish" }, { "KOR", "Korean" } };
        const auto rows = DataFile::rows("core/data/games.tsv");
        // Fatal, because the compiled pointer below moves on one row for each row of the file and
        // must not run past the table.
        ASSERT_EQ(rows.size(), GameTable::count());
        const GameInfo* compiled = GameTable::begin();
        for (const auto& c : rows) {
            ASSERT_EQ(c.size(), 14u);
            const GameInfo* g = GameTable::find(c[2]);
            ASSERT_NE(g, nullptr) << c[2];
            // Comparing addresses checks the order as well: the row found by code must also be the
            // next one in the table.
            EXPECT_EQ(g, compiled++) << "rows keep the file's order: " << c[2];
            EXPECT_EQ(g->displayName, "Pokémon " + c[0]) << c[2];
            EXPECT_EQ(GameTable::familyName(g->family), familyOf(c[0])) << c[2];
            EXPECT_EQ(g->languageCode, c[1]) << c[2];
            EXPECT_EQ(Language::name(g->language), languages.at(c[1])) << c[2];
            EXPECT_EQ(g->gameCode, c[2]);
            EXPECT_EQ(versionsText(*g), c[3]) << c[2];
            EXPECT_EQ(g->headerTitle, c[4]) << c[2];
            EXPECT_EQ(g->tradeArchive, c[5]) << c[2];
            // Numbers are compared as text, so the cells must be written plainly, without leading
            // zeros.
            EXPECT_EQ(std::to_string(g->tradeCount), c[6]) << c[2];
            EXPECT_EQ(std::to_string(g->recordSize), c[7]) << c[2];
            EXPECT_EQ(g->namesArchive, c[8]) << c[2];
            EXPECT_EQ(std::to_string(g->namesBank), c[9]) << c[2];
            EXPECT_EQ(std::to_string(g->nicknameLimit), c[10]) << c[2];
            EXPECT_EQ(std::to_string(g->trainerLimit), c[11]) << c[2];
            EXPECT_EQ(dialogueText(*g), c[12]) << c[2];
            // A dash in the file stands for an empty value.
            EXPECT_EQ(g->inferred, c[13] == "-" ? "" : c[13]) << c[2];
        }
    }

    TEST(GameTableTest, TheCodeMustMatchExactlyOverFourBytes)
    {
        EXPECT_EQ(GameTable::find("ADAE")->game, Game::Diamond);
        EXPECT_EQ(GameTable::find("IPGK")->game, Game::SoulSilver);
        // The two entries with a zero byte are given their length because a plain literal would
        // end at the zero. The second would then be a valid "ADAE" and would be found.
        const std::string_view refused[] = { "adae", "AdAE", "ipke", "ADA", "ADAEX", " ADAE",
            "ADAE ", std::string_view("ADA\0", 4), std::string_view("ADAE\0", 5), "", "ADAX",
            "CPUX", "IPKX" };
        for (const auto code : refused)
            EXPECT_EQ(GameTable::find(code), nullptr) << std::string(code);
    }

    // Covers versions with a region, a version the row does not list, such as 5 for CPUE, and
    // games whose versions carry no region.
    TEST(GameTableTest, TheVersionByteNamesARegionOnlyWhereDumpsDiffer)
    {
        const struct {
            const char* code;
            int version;
            const char* region; // null for none
        } cases[] = { { "CPUE", 0, "US" }, { "CPUE", 1, "US" }, { "CPUE", 10, "EU" },
            { "CPUE", 5, nullptr }, { "ADAE", 5, "US" }, { "ADAE", 13, "EU" },
            { "ADAE", 0, nullptr }, { "IPGE", 10, "EU" }, { "ADAJ", 0, nullptr },
            { "ADAJ", 5, nullptr }, { "CPUD", 0, nullptr } };
        for (const auto& c : cases) {
            const auto region
                = GameTable::find(c.code)->region(static_cast<std::uint8_t>(c.version));
            // The two cases are kept apart because a string_view must not be made from a null
            // pointer.
            if (c.region)
                EXPECT_EQ(region, std::string_view(c.region)) << c.code << " " << c.version;
            else
                EXPECT_EQ(region, std::nullopt) << c.code << " " << c.version;
        }
    }

    TEST(GameTableTest, EveryRecordHasItsPlaceAsThePlacesFileSaysIt)
    {
        const std::map<std::string, GameFamily> families { { "DP", GameFamily::DiamondPearl },
            { "PT", GameFamily::Platinum }, { "HGSS", GameFamily::HeartGoldSoulSilver } };
        const std::map<std::string, PlaceKind> kinds { { "-", PlaceKind::Ordinary },
            { "loan", PlaceKind::Loan }, { "no species check", PlaceKind::NoSpeciesCheck },
            { "unused", PlaceKind::Unused } };
        // The record numbers in this file count from 0. A family or kind the maps do not know
        // makes at() throw, which fails the test.
        for (const auto& c : DataFile::rows("core/data/places.tsv")) {
            const Place* p = PlaceTable::find(families.at(c[0]), std::stoi(c[1]));
            ASSERT_NE(p, nullptr) << c[0] << " " << c[1];
            EXPECT_EQ(p->name, c[2]);
            EXPECT_EQ(p->spot, c[3] == "-" ? "" : c[3]);
            EXPECT_EQ(p->kind, kinds.at(c[4])) << c[0] << " " << c[1];
            EXPECT_EQ(PlaceTable::kindName(p->kind), c[4] == "-" ? "" : c[4]);
        }
        // Every game's records have a place, and nothing past them does.
        for (const GameInfo* g = GameTable::begin(); g != GameTable::end(); ++g) {
            // The loop above shows that the file's places exist; this shows that none are lacking
            // or left over. The two lookups try the numbers just outside the range: with 13
            // trades, 0 to 12 are valid and 13 must give null.
            EXPECT_EQ(PlaceTable::count(g->family), g->tradeCount) << g->gameCode;
            EXPECT_EQ(PlaceTable::find(g->family, -1), nullptr);
            EXPECT_EQ(PlaceTable::find(g->family, g->tradeCount), nullptr);
        }
    }

    TEST(GameTableTest, EachFamilyHasItsOwnItemListAndAllShareTheSpecies)
    {
        // The last item number and the record size are written out here as a second source beside
        // the compiled format.
        const struct {
            GameFamily family;
            const char* file;
            std::uint32_t lastItem;
            std::size_t recordSize;
        } cases[] = { { GameFamily::DiamondPearl, "items-dp.txt", 464, 80 },
            { GameFamily::Platinum, "items-platinum.txt", 467, 80 },
            { GameFamily::HeartGoldSoulSilver, "items-hgss.txt", 536, 84 } };
        // The Diamond/Pearl list is the one users know: it writes "Poke"
        // without the accent and shows row 0 as "???", where the game's bank
        // says "None".
        const std::map<int, std::string> keptAsKnown { { 0, "???" }, { 4, "Poke Ball" },
            { 63, "Poke Doll" }, { 431, "Poke Radar" } };
        for (const auto& c : cases) {
            const GameList& list = GameList::items(c.family);
            const auto rows = DataFile::rows(std::string("core/data/") + c.file);
            // Fatal, so that the row numbers read below stay within the list.
            ASSERT_EQ(list.rowCount(), static_cast<int>(rows.size())) << c.file;
            for (const auto& row : rows) {
                const int n = std::stoi(row[0]);
                const auto kept = keptAsKnown.find(n);
                const bool dp = c.family == GameFamily::DiamondPearl;
                // The kept spellings apply to Diamond/Pearl alone. Its row 4 must read "Poke Ball"
                // whatever the file says, while row 4 of the other two lists must be the file's
                // own text.
                EXPECT_EQ(list.row(n), dp && kept != keptAsKnown.end() ? kept->second : row[1])
                    << c.file << " row " << n;
            }
            // The format belongs to the game, not the family, so the games of the family are
            // checked one by one.
            for (const GameInfo* g = GameTable::begin(); g != GameTable::end(); ++g) {
                if (g->family != c.family)
                    continue;
                const TradeRecord::Format format = g->recordFormat();
                EXPECT_EQ(format.lastItem, c.lastItem) << g->gameCode;
                EXPECT_EQ(format.size, c.recordSize) << g->gameCode;
            }
        }
        // Addresses are compared: items() without a family must be the very same list as
        // Diamond/Pearl's, not an equal copy.
        EXPECT_EQ(&GameList::items(GameFamily::DiamondPearl), &GameList::items());
        // 493 species in every game of the generation, behind row 0.
        EXPECT_EQ(GameList::species().rowCount(), 494);
        // With row 0 in front, a row's number is the species number, so the last of the 494 rows
        // is 493.
        EXPECT_EQ(GameList::species().row(493), "Arceus");
    }

} // namespace
} // namespace quendle
