// ours
#include "WindowWords.h"
#include "RomWords.h"

namespace quendle {

namespace {

    // An empty detail gives the outcome alone, with no leading space: "" and "Nothing was saved."
    // stay "Nothing was saved.", while "Disk full." gives "Disk full. Nothing was saved."
    std::string joined(const std::string& detail, const std::string& outcome)
    {
        return detail.empty() ? outcome : detail + " " + outcome;
    }

} // namespace

std::string WindowWords::openRomFirst()
{
    return "Open a ROM of " + RomWords::editedGames() + " first.";
}

std::string WindowWords::tradeFile(const GameInfo& game, const TradeLocation& location)
{
    return RomWords::sentence(RomWords::tradeFile(game, location))
        + " Nothing was read or changed.";
}

std::string WindowWords::noLongerAccepted(const GameInfo& game)
{
    return RomWords::noLongerHolds(game) + " Nothing was saved.";
}

// Differs from noLongerAccepted() only in its ending, so the caller must pick by command: this one
// for a read, the other for a Save.
std::string WindowWords::noLongerARom(const GameInfo& game)
{
    return RomWords::noLongerHolds(game) + " Nothing was read.";
}

// The first three cases return fixed words and drop result.message; the others put it in front of
// the outcome.
std::string WindowWords::refusal(const CommitResult& result, const GameInfo& game)
{
    switch (result.reason) {
    case CommitResult::Reason::NotAccepted:
        return noLongerAccepted(game);
    case CommitResult::Reason::TradesMoved:
        return kTradeFileMoved;
    case CommitResult::Reason::NamesMoved:
        return kNamesMoved;
    case CommitResult::Reason::Dialogue:
        return joined(result.message,
            "Nothing was saved. To save the trade and leave what its trader says as it is, turn "
            "off Trade > Also change what the trader says.");
    // Any reason without a case, including one added to the enum later, is told by its message
    // plus the plain outcome.
    default:
        break;
    }
    return joined(result.message, "Nothing was saved.");
}

std::string WindowWords::patchSaved(const std::string& patch, const std::string& rom)
{
    return "The changes of the trade shown were saved as a patch in " + patch + ". " + rom
        + " is as it was, and the changes are still to be saved in it.";
}

} // namespace quendle
