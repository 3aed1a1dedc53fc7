// ours
#include "RomWords.h"

// std
#include <vector>

namespace quendle {

std::string RomWords::editedGames()
{
    // Each game once, in the table's order; the shared first word once.
    std::vector<std::string_view> names;
    for (const GameInfo* row = GameTable::begin(); row != GameTable::end(); ++row) {
        // Several rows may carry the same display name, so each is compared with the names kept so
        // far; the first occurrence fixes its place.
        bool seen = false;
        for (std::string_view name : names)
            seen = seen || name == row->displayName;
        if (!seen)
            names.push_back(row->displayName);
    }
    std::string out;
    const std::string_view first = names.empty() ? std::string_view() : names.front();
    // The prefix includes the space. With no space in the first name, find gives npos, npos + 1
    // wraps to 0 and the prefix is empty, so nothing is cut from the later names.
    const std::string_view prefix = first.substr(0, first.find(' ') + 1);
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string_view name = names[i];
        if (i > 0 && !prefix.empty() && name.substr(0, prefix.size()) == prefix)
            name.remove_prefix(prefix.size());
        // Five names come out as "A, B, C, D or E". The test for the first name comes before the
        // one for the last, so a single name gets no separator.
        out += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
        out += name;
    }
    return out;
}

std::string RomWords::notARom(std::string_view gameCode)
{
    return "not a ROM of " + editedGames() + ": "
        + (gameCode.empty()
                ? std::string("it holds no game code")
                : "its game code is \"" + std::string(gameCode) + "\", which none of them has");
}

std::string RomWords::tradeFile(const GameInfo& game, const TradeLocation& location)
{
    // An empty result does not prove that the file was found: a failed read gives it too, and is
    // left to the caller to word.
    if (location.found() || location.kind == TradeLocation::Kind::ReadFailed)
        return {};
    const std::string why = location.reason.empty() ? std::string() : " (" + location.reason + ")";
    return "the " + std::string(game.displayName) + " trade file " + std::string(game.tradeArchive)
        + (location.kind == TradeLocation::Kind::NotFound ? " was not found" : " is damaged") + why;
}

std::string RomWords::names(const GameInfo& game, const SpanLookup& archive)
{
    const std::string name(game.displayName);
    const std::string path(game.namesArchive);
    const std::string why = archive.reason.empty() ? std::string() : " (" + archive.reason + ")";
    // Unlike tradeFile, this gives a sentence for whatever kind it gets, so call it only once the
    // lookup has failed. A missing file table counts as not found; the kinds without a case of
    // their own read as damage.
    switch (archive.kind) {
    case SpanLookup::Kind::NoFileTable:
    case SpanLookup::Kind::NotFound:
        return "This " + name + " ROM has no trade names to edit: its message archive " + path
            + " was not found" + why + ".";
    default:
        return "The trade names of this " + name + " ROM cannot be edited: its message archive "
            + path + " is damaged" + why + ".";
    }
}

std::string RomWords::noLongerHolds(const GameInfo& game)
{
    return "The file no longer holds the game code of " + std::string(game.displayName) + ".";
}

// This suits the lower-case clauses of notARom and tradeFile; names and noLongerHolds already
// return whole sentences. Only ASCII a to z is raised, so an opening letter of several UTF-8 bytes
// stays as it is, and an empty clause gives just ".".
std::string RomWords::sentence(std::string clause)
{
    if (!clause.empty() && clause[0] >= 'a' && clause[0] <= 'z')
        clause[0] = static_cast<char>(clause[0] - 'a' + 'A');
    return clause + ".";
}

} // namespace quendle
