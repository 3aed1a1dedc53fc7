// ours
#include "PokemonList.h"

namespace quendle {

namespace {

    // UTF-8 text, in the order of the game's species numbers.
    const char* const kRows[SpeciesList::kRowCount] = { "??????????", "Bulbasaur", "Ivysaur",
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

} // namespace

// Checks the number against kRowCount, then wraps the stored literal in a view without copying it.
// The literals live as long as the program, so a caller may keep the view and need not free
// anything. Its length is in bytes and counts a trailing blank: row(203) gives "Girafarig " with
// length 10, not 9, so comparing it with a trimmed name fails. No stored row is empty, so an empty
// result always means that the number has no row. Row 0 is a row like the others here: row(0)
// returns the ten question marks, and a caller that treats the placeholder differently must test
// for 0 itself.
std::string_view SpeciesList::row(int index)
{
    // Both ends need the test because the index is a signed int: -1 would otherwise read before
    // the table, and kRowCount itself would read one past its end. With 494 rows the valid numbers
    // run from 0 to 493, so row(493) is "Arceus" while row(494) and row(-1) come back empty. The
    // view returned here is default-constructed, so its data() is a null pointer as well as its
    // size being 0. Code that hands data() to something expecting a C string must check for empty
    // first, though a view of a real row does end in a terminating zero.
    if (index < 0 || index >= kRowCount)
        return {};
    // The position in the table is the species number, with no lookup or offset between them:
    // row(1) is "Bulbasaur" and row(25) is "Pikachu". Inserting, removing or sorting entries would
    // therefore put a wrong name beside each number after the change. kRowCount and the table must
    // also change together. Too many entries for the count do not compile, but too few do, and
    // leave null pointers at the end; building a view from one of those is undefined, because the
    // constructor reads through the pointer to find the length. The bounds test above cannot catch
    // that, since it knows only the count.
    return kRows[index];
}

} // namespace quendle
