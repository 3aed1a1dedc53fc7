// ours
#include "DiffCommand.h"
#include "CommandFailure.h"
#include "FieldText.h"
#include "RomDiff.h"
#include "RomHandle.h"
#include "RomOpener.h"
#include "TradeJson.h"

// std
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

namespace quendle {

namespace {

    using json = nlohmann::ordered_json;
    using Kind = RomDiff::Difference::Kind;

    std::unique_ptr<RomHandle> opened(FileSystem& files, const std::string& path, std::ostream& err)
    {
        return RomOpener::open(
            files, path, RomHandle::Access::Read, {}, err, "Nothing was compared.");
    }

    // JSON's escaping keeps a name on one line: quotes, backslashes and line breaks inside it come
    // out as escapes.
    std::string quoted(const std::string& text) { return json(text).dump(); }

    // Gives the text for one difference, without the final line break. Fields and names take a
    // single line, a dialogue text three, since both versions may be long.
    std::string line(const GameInfo& game, const RomDiff::Difference& d)
    {
        const std::string trade = "trade " + std::to_string(d.trade) + ": ";
        switch (d.kind) {
        case Kind::Field: {
            // "held item", as a sentence runs on; "HP", "Sp. Atk" stay.
            std::string subject(TradeRecord::info(d.field).subject);
            const std::string first = subject.substr(0, subject.find(' '));
            // Only a capital followed by nothing but small letters counts as a word. "Held"
            // passes, while "HP" fails on its second letter and "Sp." on the full stop. The length
            // test is needed because all_of is true for an empty rest, which would lower a single
            // letter.
            const bool word = first.size() > 1 && first[0] >= 'A' && first[0] <= 'Z'
                && std::all_of(
                    first.begin() + 1, first.end(), [](char c) { return c >= 'a' && c <= 'z'; });
            if (word)
                subject[0] = static_cast<char>(subject[0] - 'A' + 'a');
            return trade + subject + " " + FieldText::shown(game, d.field, d.from) + " -> "
                + FieldText::shown(game, d.field, d.to);
        }
        case Kind::Nickname:
            return trade + "nickname " + quoted(d.fromText) + " -> " + quoted(d.toText);
        case Kind::TrainerName:
            return trade + "trainer name " + quoted(d.fromText) + " -> " + quoted(d.toText);
        case Kind::Text:
            break;
        }
        // Reached only through Kind::Text. A new kind that is not given its own case above would
        // be printed as a dialogue text.
        return trade + "dialogue text " + std::to_string(d.bank) + ":" + std::to_string(d.entry)
            + "\n  before: " + d.fromText + "\n  after:  " + d.toText;
    }

    // A field whose values have names becomes an object, so a script gets both the number and the
    // name; the name is null when none is found for the value. Other fields stay plain numbers.
    json value(const GameInfo& game, const RomDiff::Difference& d, std::uint32_t v)
    {
        if (!TradeJson::hasNames(d.field))
            return v;
        const auto name = FieldText::name(game, d.field, v);
        return json { { "value", v }, { "name", name ? json(*name) : json(nullptr) } };
    }

    // ordered_json keeps keys in the order they are set, so that order is the printed one: trade,
    // field, bank and entry for a dialogue, then from and to.
    json entry(const GameInfo& game, const RomDiff::Difference& d)
    {
        json out;
        out["trade"] = d.trade;
        switch (d.kind) {
        case Kind::Field:
            out["field"] = std::string(TradeRecord::info(d.field).name);
            out["from"] = value(game, d, d.from);
            out["to"] = value(game, d, d.to);
            // Returns early because a field's from and to are numbers, already set here; the lines
            // after the switch would overwrite them with the texts.
            return out;
        case Kind::Nickname:
        case Kind::TrainerName:
            out["field"] = d.kind == Kind::Nickname ? "nickname" : "trainer_name";
            break;
        case Kind::Text:
            out["field"] = "dialogue";
            out["bank"] = d.bank;
            out["entry"] = d.entry;
            break;
        }
        out["from"] = d.fromText;
        out["to"] = d.toText;
        return out;
    }

} // namespace

std::string DiffCommand::summary() const
{
    return "List every field, name and dialogue text that differs between two ROMs of one game";
}

void DiffCommand::declare(Declarations& command)
{
    // The order of these two calls decides which argument is A and which is B. offer() also
    // records that each is a ROM file, which the completion scripts use to suggest .nds files.
    // --json takes no value and so needs no offer.
    offer(command.value("A", first_, "One ROM (.nds)").required(), Values::RomFile);
    offer(command.value("B", second_, "The other ROM (.nds)").required(), Values::RomFile);
    command.flag("--json", json_, "Print JSON for scripts instead of lines");
}

// The exit code tells the outcome apart: kSame, kDiffer, or kTrouble when the comparison failed or
// was incomplete.
int DiffCommand::runAlone(
    FileSystem& files, std::istream&, std::ostream& out, std::ostream& err, bool quiet)
{
    try {
        auto a = opened(files, first_, err);
        auto b = opened(files, second_, err);
        // Checked before comparing, and also what allows the game of the first ROM to supply the
        // names for both sides further down.
        if (a->gameCode() != b->gameCode())
            throw CommandFailure(kUsage,
                first_ + " is " + a->gameName() + " (" + a->gameCode() + ") and " + second_ + " is "
                    + b->gameName() + " (" + b->gameCode()
                    + "): only ROMs of one game are compared");
        const RomDiff::Result result = RomDiff::between(files, *a, *b);
        if (result.error)
            throw CommandFailure(kIoFailure, result.error->description);
        const GameInfo& game = a->game();
        if (json_) {
            json doc;
            doc["format"] = 1;
            doc["game"] = { { "code", a->gameCode() }, { "name", a->gameName() } };
            // Made an array explicitly so that two equal ROMs print "differences": [] rather than
            // null.
            json list = json::array();
            for (const auto& d : result.differences)
                list.push_back(entry(game, d));
            doc["differences"] = list;
            if (!result.unreadable.empty())
                doc["unreadable"] = result.unreadable;
            // `quiet` does not apply to JSON, which is printed whenever it was asked for; it
            // silences only the lines of the other branch.
            out << doc.dump(2) << '\n';
        } else if (!quiet) {
            for (const auto& d : result.differences)
                out << line(game, d) << '\n';
        }
        // Goes to the error stream in every mode, so standard output holds nothing but the result.
        for (const std::string& part : result.unreadable)
            err << "quendle-trades: not compared, as it cannot be read: " << part << '\n';
        // A stream that fails stays failed, so one test after all the writing covers each write
        // before it.
        if (!out)
            throw CommandFailure(kIoFailure, "cannot write to standard output");
        // Comes before the comparison result, because with a part left unread neither "same" nor a
        // full list of differences can be claimed.
        if (!result.unreadable.empty())
            return kTrouble;
        return result.differences.empty() ? kSame : kDiffer;
    } catch (const CommandFailure& failure) {
        // The code carried by the failure is not used: whether it was kUsage or kIoFailure, the
        // run ends with kTrouble, so a failure is not reported as a difference.
        err << "quendle-trades: " << failure.what() << '\n';
        return kTrouble;
    }
}

} // namespace quendle
