// ours
#include "GameList.h"

// std
#include <iterator>

namespace quendle {

namespace {

    // Serves the names of species, items and natures by their number in the game. Each list pairs
    // a constant table with its row count and is built once, on the first call that needs it;
    // callers get a reference to that shared object and read names through row, which checks the
    // index. Items have one list per game family, picked by a switch, while species and natures
    // have one each. The position of a row is its number, so a table may grow at its end, but a
    // row inserted or removed earlier renames everything behind it.
    constexpr int kSpeciesCount = 494;
    constexpr int kItemCount = 465;
    // Valid numbers run from 0 to 24. Unlike the other two tables this one has no placeholder, so
    // 0 is a real nature, Hardy, and can't be used to mean "none".
    constexpr int kNatureCount = 25;

    // UTF-8 text, in the order of the game's species numbers.
    const char* const kSpeciesRows[kSpeciesCount] = { "??????????", "Bulbasaur", "Ivysaur",
        "Venusaur", "Charmander", "Charmeleon", "Charizard", "Squirtle", "Wartortle", "Blastoise",
        "Caterpie", "Metapod", "Butterfree", "Weedle", "Kakuna", "Beedrill", "Pidgey", "Pidgeotto",
        "Pidgeot", "Rattata", "Raticate", "Spearow", "Fearow", "Ekans", "Arbok", "Pikachu",
        "Raichu", "Sandshrew", "Sandslash", "Nidoran-F", "Nidorina", "Nidoqueen", "Nidoran-M",
        "Nidorino", "Nidoking", "Clefairy", "Clefable", "Vulpix", "Ninetales", "Jigglypuff",
        "Wigglytuff", "Zubat", "Golbat", "Oddish", "Gloom", "Vileplume", "Paras", "Parasect",
        "Venonat", "Venomoth", "Diglett", "Dugtrio", "Meowth", "Persian", "Psyduck", "Golduck",
        "Mankey", "Primeape", "Growlithe", "Arcanine", "Poliwag", "Poliwhirl", "Poliwrath", "Abra",
        "Kadabra", "Alakazam", "Machop", "Machoke", "Machamp", "Bellsprout", "Weepinbell",
        "Victreebel", "Tentacool", "Tentacruel", "Geodude", "Graveler", "Golem", "Ponyta",
        "Rapidash", "Slowpoke", "Slowbro", "Magnemite", "Magneton", "Farfetch'd", "Doduo", "Dodrio",
        "Seel", "Dewgong", "Grimer", "Muk", "Shellder", "Cloyster", "Gastly", "Haunter", "Gengar",
        "Onix", "Drowzee", "Hypno", "Krabby", "Kingler", "Voltorb", "Electrode", "Exeggcute",
        "Exeggutor", "Cubone", "Marowak", "Hitmonlee", "Hitmonchan", "Lickitung", "Koffing",
        "Weezing", "Rhyhorn", "Rhydon", "Chansey", "Tangela", "Kangaskhan", "Horsea", "Seadra",
        "Goldeen", "Seaking", "Staryu", "Starmie", "Mr.Mime", "Scyther", "Jynx", "Electabuzz",
        "Magmar", "Pinsir", "Tauros", "Magikarp", "Gyarados", "Lapras", "Ditto", "Eevee",
        "Vaporeon", "Jolteon", "Flareon", "Porygon", "Omanyte", "Omastar", "Kabuto", "Kabutops",
        "Aerodactyl", "Snorlax", "Articuno", "Zapdos", "Moltres", "Dratini", "Dragonair",
        "Dragonite", "Mewtwo", "Mew", "Chikorita", "Bayleef", "Meganium", "Cyndaquil", "Quilava",
        "Typhlosion", "Totodile", "Croconaw", "Feraligatr", "Sentret", "Furret", "Hoothoot",
        "Noctowl", "Ledyba", "Ledian", "Spinarak", "Ariados", "Crobat", "Chinchou", "Lanturn",
        "Pichu", "Cleffa", "Igglybuff", "Togepi", "Togetic", "Natu", "Xatu", "Mareep", "Flaaffy",
        "Ampharos", "Bellossom", "Marill", "Azumarill", "Sudowoodo", "Politoed", "Hoppip",
        "Skiploom", "Jumpluff", "Aipom", "Sunkern", "Sunflora", "Yanma", "Wooper", "Quagsire",
        "Espeon", "Umbreon", "Murkrow", "Slowking", "Misdreavus", "Unown", "Wobbuffet",
        "Girafarig ", "Pineco", "Forretress", "Dunsparce", "Gligar", "Steelix", "Snubbull",
        "Granbull", "Qwilfish", "Scizor", "Shuckle", "Heracross", "Sneasel", "Teddiursa",
        "Ursaring", "Slugma", "Magcargo", "Swinub", "Piloswine", "Corsola", "Remoraid", "Octillery",
        "Delibird", "Mantine", "Skarmory", "Houndour", "Houndoom", "Kingdra", "Phanpy", "Donphan",
        "Porygon 2", "Stantler", "Smeargle", "Tyrogue", "Hitmontop", "Smoochum", "Elekid", "Magby",
        "Miltank", "Blissey", "Raikou", "Entei", "Suicune", "Larvitar", "Pupitar", "Tyranitar",
        "Lugia", "Ho-oh", "Celebi", "Treecko", "Grovyle", "Sceptile", "Torchic", "Combusken",
        "Blaziken", "Mudkip", "Marshtomp", "Swampert", "Poochyena", "Mightyena", "Zigzagoon",
        "Linoone", "Wurmple", "Silcoon", "Beautifly", "Cascoon", "Dustox", "Lotad", "Lombre",
        "Ludicolo", "Seedot", "Nuzleaf", "Shiftry", "Taillow", "Swellow", "Wingull", "Pelipper",
        "Ralts", "Kirlia", "Gardevoir", "Surskit", "Masquerain", "Shroomish", "Breloom", "Slakoth",
        "Vigoroth", "Slaking", "Nincada", "Ninjask", "Shedinja", "Whismur", "Loudred", "Exploud",
        "Makuhita", "Hariyama", "Azurill", "Nosepass", "Skitty", "Delcatty", "Sableye", "Mawile",
        "Aron", "Lairon", "Aggron", "Meditite", "Medicham", "Electrike", "Manectric ", "Plusle",
        "Minun", "Volbeat", "Illumise", "Roselia", "Gulpin", "Swalot", "Carvanha", "Sharpedo",
        "Wailmer", "Wailord", "Numel", "Camerupt", "Torkoal", "Spoink", "Grumpig", "Spinda",
        "Trapinch", "Vibrava", "Flygon", "Cacnea", "Cacturne", "Swablu ", "Altaria", "Zangoose",
        "Seviper", "Lunatone", "Solrock", "Barboach", "Whiscash", "Corphish", "Crawdaunt", "Baltoy",
        "Claydol", "Lileep", "Cradily", "Anorith", "Armaldo", "Feebas", "Milotic", "Castform",
        "Kecleon", "Shuppet", "Banette", "Duskull", "Dusclops", "Tropius", "Chimecho", "Absol",
        "Wynaut", "Snorunt", "Glalie", "Spheal", "Sealeo", "Walrein", "Clamperl", "Huntail",
        "Gorebyss", "Relicanth", "Luvdisc", "Bagon", "Shellgon", "Salamence", "Beldum", "Metang",
        "Metagross", "Regirock", "Regice", "Registeel", "Latias", "Latios", "Kyogre", "Groudon",
        "Rayquaza", "Jirachi", "Deoxys", "Turtwig ", "Grotle", "Torterra ", "Chimchar ",
        "Monferno ", "Infernape ", "Piplup", "Prinplup", "Empoleon ", "Starly ", "Staravia ",
        "Staraptor ", "Bidoof ", "Bibarel ", "Kricketot ", "Kricketune ", "Shinx ", "Luxio ",
        "Luxray", "Budew", "Roserade", "Cranidos ", "Rampardos ", "Shieldon", "Bastiodon ",
        "Burmy ", "Wormadam ", "Mothim ", "Combee ", "Vespiquen ", "Pachirisu ", "Buizel ",
        "Floatzel ", "Cherubi ", "Cherrim ", "Shellos ", "Gastrodon ", "Ambipom ", "Drifloon ",
        "Drifblim", "Buneary ", "Lopunny ", "Mismagius ", "Honchkrow ", "Glameow ", "Purugly ",
        "Chingling ", "Stunky ", "Skuntank ", "Bronzor ", "Bronzong ", "Bonsly ", "Mime Jr. ",
        "Happiny ", "Chatot ", "Spiritomb ", "Gible ", "Gabite ", "Garchomp ", "Munchlax ",
        "Riolu ", "Lucario ", "Hippopotas ", "Hippowdon ", "Skorupi", "Drapion ", "Croagunk ",
        "Toxicroak ", "Carnivine ", "Finneon ", "Lumineon ", "Mantyke ", "Snover ", "Abomasnow ",
        "Weavile ", "Magnezone ", "Lickilicky ", "Rhyperior ", "Tangrowth ", "Electivire ",
        "Magmortar", "Togekiss ", "Yanmega ", "Leafeon ", "Glaceon ", "Gliscor ", "Mamoswine ",
        "Porygon-Z ", "Gallade ", "Probopass ", "Dusknoir ", "Froslass ", "Rotom", "Uxie ",
        "Mesprit ", "Azelf ", "Dialga ", "Palkia ", "Heatran ", "Regigigas ", "Giratina ",
        "Cresselia ", "Phione ", "Manaphy ", "Darkrai ", "Shaymin ", "Arceus" };

    // UTF-8 text, in the order of the game's item numbers; the apostrophes of
    // two item names are typographic (U+2019).
    const char* const kItemRows[kItemCount] = { "???", "Master Ball", "Ultra Ball", "Great Ball",
        "Poke Ball", "Safari Ball", "Net Ball", "Dive Ball", "Nest Ball", "Repeat Ball",
        "Timer Ball", "Luxury Ball", "Premier Ball", "Dusk Ball", "Heal Ball", "Quick Ball",
        "Cherish Ball", "Potion", "Antidote", "Burn Heal", "Ice Heal", "Awakening", "Parlyz Heal",
        "Full Restore", "Max Potion", "Hyper Potion", "Super Potion", "Full Heal", "Revive",
        "Max Revive", "Fresh Water", "Soda Pop", "Lemonade", "Moomoo Milk", "EnergyPowder",
        "Energy Root", "Heal Powder", "Revival Herb", "Ether", "Max Ether", "Elixir", "Max Elixir",
        "Lava Cookie", "Berry Juice", "Sacred Ash", "HP Up", "Protein", "Iron", "Carbos", "Calcium",
        "Rare Candy", "PP Up", "Zinc", "PP Max", "Old Gateau", "Guard Spec.", "Dire Hit",
        "X Attack", "X Defend", "X Speed", "X Accuracy", "X Special", "X Sp. Def", "Poke Doll",
        "Fluffy Tail", "Blue Flute", "Yellow Flute", "Red Flute", "Black Flute", "White Flute",
        "Shoal Salt", "Shoal Shell", "Red Shard", "Blue Shard", "Yellow Shard", "Green Shard",
        "Super Repel", "Max Repel", "Escape Rope", "Repel", "Sun Stone", "Moon Stone", "Fire Stone",
        "Thunderstone", "Water Stone", "Leaf Stone", "TinyMushroom", "Big Mushroom", "Pearl",
        "Big Pearl", "Stardust", "Star Piece", "Nugget", "Heart Scale", "Honey", "Growth Mulch",
        "Damp Mulch", "Stable Mulch", "Gooey Mulch", "Root Fossil", "Claw Fossil", "Helix Fossil",
        "Dome Fossil", "Old Amber", "Armor Fossil", "Skull Fossil", "Rare Bone", "Shiny Stone",
        "Dusk Stone", "Dawn Stone", "Oval Stone", "Odd Keystone", "???", "???", "???", "???", "???",
        "???", "???", "???", "???", "???", "???", "???", "???", "???", "???", "???", "???", "???",
        "???", "???", "???", "???", "???", "Adamant Orb", "Lustrous Orb", "Grass Mail",
        "Flame Mail", "Bubble Mail", "Bloom Mail", "Tunnel Mail", "Steel Mail", "Heart Mail",
        "Snow Mail", "Space Mail", "Air Mail", "Mosaic Mail", "Brick Mail", "Cheri Berry",
        "Chesto Berry", "Pecha Berry", "Rawst Berry", "Aspear Berry", "Leppa Berry", "Oran Berry",
        "Persim Berry", "Lum Berry", "Sitrus Berry", "Figy Berry", "Wiki Berry", "Mago Berry",
        "Aguav Berry", "Iapapa Berry", "Razz Berry", "Bluk Berry", "Nanab Berry", "Wepear Berry",
        "Pinap Berry", "Pomeg Berry", "Kelpsy Berry", "Qualot Berry", "Hondew Berry", "Grepa Berry",
        "Tamato Berry", "Cornn Berry", "Magost Berry", "Rabuta Berry", "Nomel Berry",
        "Spelon Berry", "Pamtre Berry", "Watmel Berry", "Durin Berry", "Belue Berry", "Occa Berry",
        "Passho Berry", "Wacan Berry", "Rindo Berry", "Yache Berry", "Chople Berry", "Kebia Berry",
        "Shuca Berry", "Coba Berry", "Payapa Berry", "Tanga Berry", "Charti Berry", "Kasib Berry",
        "Haban Berry", "Colbur Berry", "Babiri Berry", "Chilan Berry", "Liechi Berry",
        "Ganlon Berry", "Salac Berry", "Petaya Berry", "Apicot Berry", "Lansat Berry",
        "Starf Berry", "Enigma Berry", "Micle Berry", "Custap Berry", "Jaboca Berry", "Rowap Berry",
        "BrightPowder", "White Herb", "Macho Brace", "Exp. Share", "Quick Claw", "Soothe Bell",
        "Mental Herb", "Choice Band", "King\u2019s Rock", "SilverPowder", "Amulet Coin",
        "Cleanse Tag", "Soul Dew", "DeepSeaTooth", "DeepSeaScale", "Smoke Ball", "Everstone",
        "Focus Band", "Lucky Egg", "Scope Lens", "Metal Coat", "Leftovers", "Dragon Scale",
        "Light Ball", "Soft Sand", "Hard Stone", "Miracle Seed", "BlackGlasses", "Black Belt",
        "Magnet", "Mystic Water", "Sharp Beak", "Poison Barb", "NeverMeltIce", "Spell Tag",
        "TwistedSpoon", "Charcoal", "Dragon Fang", "Silk Scarf", "Up-Grade", "Shell Bell",
        "Sea Incense", "Lax Incense", "Lucky Punch", "Metal Powder", "Thick Club", "Stick",
        "Red Scarf", "Blue Scarf", "Pink Scarf", "Green Scarf", "Yellow Scarf", "Wide Lens",
        "Muscle Band", "Wise Glasses", "Expert Belt", "Light Clay", "Life Orb", "Power Herb",
        "Toxic Orb", "Flame Orb", "Quick Powder", "Focus Sash", "Zoom Lens", "Metronome",
        "Iron Ball", "Lagging Tail", "Destiny Knot", "Black Sludge", "Icy Rock", "Smooth Rock",
        "Heat Rock", "Damp Rock", "Grip Claw", "Choice Scarf", "Sticky Barb", "Power Bracer",
        "Power Belt", "Power Lens", "Power Band", "Power Anklet", "Power Weight", "Shed Shell",
        "Big Root", "Choice Specs", "Flame Plate", "Splash Plate", "Zap Plate", "Meadow Plate",
        "Icicle Plate", "Fist Plate", "Toxic Plate", "Earth Plate", "Sky Plate", "Mind Plate",
        "Insect Plate", "Stone Plate", "Spooky Plate", "Draco Plate", "Dread Plate", "Iron Plate",
        "Odd Incense", "Rock Incense", "Full Incense", "Wave Incense", "Rose Incense",
        "Luck Incense", "Pure Incense", "Protector", "Electirizer", "Magmarizer", "Dubious Disc",
        "Reaper Cloth", "Razor Claw", "Razor Fang", "TM01", "TM02", "TM03", "TM04", "TM05", "TM06",
        "TM07", "TM08", "TM09", "TM10", "TM11", "TM12", "TM13", "TM14", "TM15", "TM16", "TM17",
        "TM18", "TM19", "TM20", "TM21", "TM22", "TM23", "TM24", "TM25", "TM26", "TM27", "TM28",
        "TM29", "TM30", "TM31", "TM32", "TM33", "TM34", "TM35", "TM36", "TM37", "TM38", "TM39",
        "TM40", "TM41", "TM42", "TM43", "TM44", "TM45", "TM46", "TM47", "TM48", "TM49", "TM50",
        "TM51", "TM52", "TM53", "TM54", "TM55", "TM56", "TM57", "TM58", "TM59", "TM60", "TM61",
        "TM62", "TM63", "TM64", "TM65", "TM66", "TM67", "TM68", "TM69", "TM70", "TM71", "TM72",
        "TM73", "TM74", "TM75", "TM76", "TM77", "TM78", "TM79", "TM80", "TM81", "TM82", "TM83",
        "TM84", "TM85", "TM86", "TM87", "TM88", "TM89", "TM90", "TM91", "TM92", "HM01", "HM02",
        "HM03", "HM04", "HM05", "HM06", "HM07", "HM08", "Explorer Kit", "Loot Sack", "Rule Book",
        "Poke Radar", "Point Card", "Journal", "Seal Case", "Fashion Case", "Seal Bag", "Pal Pad",
        "Works Key", "Old Charm", "Galactic Key", "Red Chain", "Town Map", "Vs. Seeker",
        "Coin Case", "Old Rod", "Good Rod", "Super Rod", "Sprayduck", "Poffin Case", "Bicycle",
        "Suite Key", "Oak\u2019s Letter", "Lunar Wing", "Member Card", "Azure Flute", "S.S. Ticket",
        "Contest Pass", "Magma Stone", "Parcel", "Coupon 1", "Coupon 2", "Coupon 3", "Storage Key",
        "SecretPotion" };

    // The order carries meaning in the games: the number divided by 5 picks the raised stat and
    // the remainder picks the lowered one. Modest is 15, so it has quotient 3 and remainder 0.
    // Where both are equal the nature changes nothing, as with Hardy at 0, Docile at 6, Serious at
    // 12, Bashful at 18 and Quirky at 24. Sorting the names for display must therefore happen
    // elsewhere, on a copy.
    const char* const kNatureRows[kNatureCount]
        = { "Hardy", "Lonely", "Brave", "Adamant", "Naughty", "Bold", "Docile", "Relaxed", "Impish",
              "Lax", "Timid", "Hasty", "Serious", "Jolly", "Naive", "Modest", "Mild", "Quiet",
              "Bashful", "Rash", "Calm", "Gentle", "Sassy", "Careful", "Quirky" };

    // Generated at build time from core/data/items-platinum.txt and items-hgss.txt.
#include "ItemRows.inc"

} // namespace

// Returns the same object on each call, so callers can keep the reference or compare addresses to
// see which list they hold. Number 0 is a row of question marks, not a species; the first real
// name is at 1.
const GameList& GameList::species()
{
    // A static inside the function is built when control first passes here, and C++ makes that
    // safe when several threads arrive together. It also spares code that runs during start-up
    // from depending on the order in which source files initialize their globals. The count is
    // passed along because the array decays to a pointer and loses its length.
    static const GameList list(kSpeciesRows, kSpeciesCount);
    return list;
}

// The list without a family is the one Diamond and Pearl use, as the overload below shows by
// returning it for them. For an item number from another game, call the overload with its family,
// or the name may come from the wrong table.
const GameList& GameList::items()
{
    // This object is shared by both overloads, so a change to its table shows up in the plain list
    // and in the Diamond and Pearl one alike.
    static const GameList list(kItemRows, kItemCount);
    return list;
}

// Picks a list by the game's family and hands out a reference to a static object, so nothing is
// built again on later calls and the result outlives the caller. The family decides only which
// table is used; the index is checked later, in row, against the count of that table. A number
// that is in range for one family need not be in range for another.
const GameList& GameList::items(GameFamily family)
{
    // The size is taken from the generated array itself, so a longer or shorter data file needs no
    // change here, unlike the hand-kept counts above. std::size gives an unsigned size_t, and the
    // cast brings it to the int that the index is compared with.
    static const GameList platinum(
        kPlatinumItemRows, static_cast<int>(std::size(kPlatinumItemRows)));
    // Both generated lists are set up on the first call whatever the family, even when that call
    // asks for Diamond and Pearl.
    static const GameList heartGoldSoulSilver(
        kHeartGoldSoulSilverItemRows, static_cast<int>(std::size(kHeartGoldSoulSilverItemRows)));
    // There is no default label, so that a compiler can point out a family added to the enum but
    // not handled here.
    switch (family) {
    case GameFamily::DiamondPearl:
        // Goes through the other overload instead of making a second list, so both calls give the
        // very same object.
        return items();
    case GameFamily::Platinum:
        return platinum;
    case GameFamily::HeartGoldSoulSilver:
        return heartGoldSoulSilver;
    }
    // Reached only when the value matches none of the cases, for example after a cast from a
    // stored number. A reference must be returned on this path too, and the plain list is the
    // fallback, so such a value gives names and not an error.
    return items();
}

// Natures take no family: one table serves all of the games handled here.
const GameList& GameList::natures()
{
    static const GameList list(kNatureRows, kNatureCount);
    return list;
}

std::string_view GameList::row(int index) const
{
    // The index is signed, so negative values such as -1 need a test of their own. The upper bound
    // is exclusive: with 494 species, 493 is the last row and 494 is already outside.
    if (index < 0 || index >= count_)
        return {};
    // The text comes back exactly as stored, including the trailing space that some species have,
    // as in "Turtwig ", so a comparison with typed text has to allow for it. Its length counts
    // bytes, not characters: the item "King's Rock" is written with a typographic apostrophe of
    // three bytes in UTF-8, which makes 13 bytes for 11 characters.
    return rows_[index];
}

} // namespace quendle
