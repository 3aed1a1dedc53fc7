// ours
#include "DocumentPlan.h"
#include "CommandFailure.h"
#include "FieldText.h"
#include "GameList.h"
#include "ListMatch.h"
#include "Personality.h"
#include "RomWords.h"
#include "TradeJson.h"

// std
#include <algorithm>
#include <utility>

namespace quendle {

namespace {

    using json = nlohmann::ordered_json;

    // The value a JSON item asks for; `error` set when it cannot be taken.
    FieldInput::Result fieldValue(const GameInfo& game, RecordField field, const json& item)
    {
        // An unsigned number is also an integer to the JSON library, so it is tested first. One
        // above the long long range is cut to the largest long long, since a plain conversion
        // would turn it negative.
        FieldInput::Result failed;
        if (item.is_number_unsigned())
            return FieldInput::fromNumber(game, field,
                item.get<std::uint64_t>() > 0x7FFFFFFFFFFFFFFFull ? 0x7FFFFFFFFFFFFFFFll
                                                                  : item.get<long long>());
        if (item.is_number_integer())
            return FieldInput::fromNumber(game, field, item.get<long long>());
        if (item.is_number_float())
            return FieldInput::fromFraction(game, field, item.get<double>());
        if (item.is_string())
            return FieldInput::fromText(game, field, item.get<std::string>());
        // Only fields with names take an object; for the others an object falls through to the
        // error at the end.
        if (item.is_object() && TradeJson::hasNames(field)) {
            for (const auto& [key, _] : item.items()) {
                if (key != "value" && key != "name") {
                    failed.error = "unknown key \"" + key + "\" (an object takes value and name)";
                    return failed;
                }
            }
            // A missing key and one given as null both come back as null, so they are treated
            // alike from here on.
            const json value = item.value("value", json());
            const json name = item.value("name", json());
            if (value.is_null() && name.is_null()) {
                failed.error = "an object needs a value or a name";
                return failed;
            }
            if (!name.is_null() && !name.is_string()) {
                failed.error = "the name must be text";
                return failed;
            }
            // Each half goes through this same function, so a name alone is matched as a bare
            // string would be.
            if (value.is_null())
                return fieldValue(game, field, name);
            auto result = fieldValue(game, field, value);
            if (!result.value || name.is_null())
                return result;
            // With both given, the number decides and the name must agree. If row 66 is Machop,
            // {"value": 66, "name": "Abra"} is refused, so an edit to only one of the two is not
            // silently lost.
            const auto given = FieldText::name(game, field, *result.value);
            if (!given || !ListMatch::sameName(*given, name.get<std::string>())) {
                failed.error = "the value " + std::to_string(*result.value) + " is "
                    + (given ? *given : std::string("no row")) + " but the name says \""
                    + name.get<std::string>() + "\"; change both or give only one";
                return failed;
            }
            return result;
        }
        failed.error = TradeJson::hasNames(field)
            ? "takes a number, a name or {\"value\", \"name\"}"
            : "takes a number";
        return failed;
    }

    // The number at which the item says what the ROM holds: that number
    // alone, or with a name that is its own (or none).
    std::optional<std::uint32_t> asHeld(const GameInfo& game, RecordField field, const json& item)
    {
        // A bare number or an object's value counts; text never does, so a name alone gives
        // nothing here and is left to fieldValue.
        const json raw = item.is_object() ? item.value("value", json()) : item;
        if (!raw.is_number_integer())
            return std::nullopt;
        // An unsigned number too large for a long long turns negative and drops out with the range
        // test, before the cast to 32 bits could cut it to some other number.
        const long long number = raw.get<long long>();
        if (number < 0 || number > 0xFFFFFFFFll)
            return std::nullopt;
        const auto held = static_cast<std::uint32_t>(number);
        if (!item.is_object())
            return held;
        // The value is known to be there, so one key, or two with a name, is all the object may
        // have. {"value": 66, "note": 1} has two keys and no name: it gives nothing, so the stray
        // key cannot pass as unchanged.
        if (item.size() != (item.contains("name") ? 2u : 1u))
            return std::nullopt;
        const json name = item.value("name", json());
        if (name.is_null())
            return held;
        const auto own = FieldText::name(game, field, held);
        if (name.is_string() && own && ListMatch::sameName(*own, name.get<std::string>()))
            return held;
        return std::nullopt;
    }

} // namespace

// Problems are gathered here, not thrown: changes() reports them together with those of the
// trades. A document that is no object leaves hasTrades_ false, so nothing later looks inside it.
DocumentPlan::DocumentPlan(const json& document, std::string source)
    : document_(document)
    , source_(std::move(source))
{
    if (!document.is_object()) {
        errors_.push_back("the document must be an object with \"trades\"");
        return;
    }
    for (const auto& [key, item] : document.items()) {
        // These two keys are accepted whatever they hold, and nothing is checked against them.
        if (key == "game" || key == "names_unavailable")
            continue;
        if (key == "format") {
            // Tested only when the key is there: a document without "format" is read as well.
            if (item != json(TradeJson::kFormat))
                errors_.push_back("\"format\" is " + item.dump()
                    + ", and this program reads format " + std::to_string(TradeJson::kFormat));
            continue;
        }
        if (key != "trades")
            errors_.push_back("unknown key \"" + key + "\"");
    }
    // The order matters: indexing a const JSON object by a key it lacks is undefined.
    hasTrades_ = document.contains("trades") && document["trades"].is_array();
    if (!hasTrades_)
        errors_.push_back("\"trades\" must be a list of trades");
}

ChangeSet DocumentPlan::changes(RomHandle& rom)
{
    ChangeSet changes;
    // A copy, so that the document's own errors are told for each ROM while one ROM's errors do
    // not carry over to the next.
    std::vector<std::string> errors = errors_;
    // The location is tested before planFor, so no plan is made from a ROM whose trades were not
    // found.
    if (hasTrades_ && !rom.location().found())
        errors.push_back(RomWords::tradeFile(rom.game(), rom.location()));
    else if (hasTrades_) {
        for (const Entry& entry : planFor(rom).entries)
            applyEntry(entry, rom, changes, errors);
    }
    // All or nothing: one error anywhere drops the changes gathered so far, those of other trades
    // included.
    if (!errors.empty()) {
        std::string message = source_ + " was not applied; nothing was written:";
        for (const std::string& error : errors)
            message += "\n  " + error;
        throw CommandFailure(kRefused, message);
    }
    return changes;
}

// The reference points into games_ and holds only until another game's plan is added.
const DocumentPlan::GamePlan& DocumentPlan::planFor(RomHandle& rom)
{
    // The games of a batch are few: their plans are looked for in turn.
    for (const GamePlan& plan : games_) {
        // Games are told apart by the address of their GameInfo, not by its contents.
        if (plan.game == &rom.game())
            return plan;
    }
    GamePlan plan;
    plan.game = &rom.game();
    // Trade numbers met so far, shared by all entries of this plan so that planEntry can refuse a
    // repeat.
    std::vector<int> seen;
    for (const json& entry : document_["trades"])
        plan.entries.push_back(planEntry(entry, rom, seen));
    games_.push_back(std::move(plan));
    return games_.back();
}

// The result is reused for later ROMs of the same game, so only what is the same in all of them
// may be taken from `rom`; its values and names belong in applyEntry. A bad shape, number or
// repeat refuses the whole entry.
DocumentPlan::Entry DocumentPlan::planEntry(
    const json& entry, RomHandle& rom, std::vector<int>& seen)
{
    Entry out;
    if (!entry.is_object() || !entry.contains("trade") || !entry["trade"].is_number_integer()) {
        out.refusal = "every entry of \"trades\" must be an object with \"trade\": 1 to "
            + std::to_string(rom.tradeCount());
        return out;
    }
    const long long given = entry["trade"].get<long long>();
    out.prefix = "trade " + std::to_string(given) + ": ";
    // Compared as a long long, before the cast to int below could change the number.
    if (given < 1 || given > rom.tradeCount()) {
        out.refusal = out.prefix + rom.gameName() + " has trades 1 to "
            + std::to_string(rom.tradeCount()) + " only";
        return out;
    }
    out.trade = static_cast<int>(given);
    if (std::find(seen.begin(), seen.end(), out.trade) != seen.end()) {
        out.refusal = out.prefix + "appears more than once";
        return out;
    }
    seen.push_back(out.trade);
    const GameInfo& game = rom.game();
    // A refusal is kept as a step in its place, so the other keys are still checked and the errors
    // come out in the document's order.
    const auto refuse = [&](const std::string& key, std::string why) {
        Step step;
        step.key = key;
        step.refusal = std::move(why);
        out.steps.push_back(std::move(step));
    };
    for (const auto& [key, item] : entry.items()) {
        // Nature and shiny follow from other fields, which may come later in the entry, so they
        // are set aside until all steps are applied.
        if (key == "trade" || key == "nature" || key == "shiny")
            continue;
        if (key == "place") {
            if (item != json(rom.placeName(out.trade)))
                refuse(key,
                    "trade " + std::to_string(out.trade) + " is at " + rom.placeName(out.trade)
                        + "; the place cannot be changed");
            continue;
        }
        if (key == "nickname" || key == "trainer_name") {
            if (item.is_null())
                continue;
            if (!item.is_string()) {
                refuse(key, "must be text or null");
                continue;
            }
            // The text is not checked yet: a name the ROM already holds passes without the rules,
            // and only applyEntry can see that.
            Step step;
            step.kind = Step::Kind::Name;
            step.key = key;
            step.name = item.get<std::string>();
            out.steps.push_back(std::move(step));
            continue;
        }
        const auto field = TradeRecord::fieldNamed(key, game.recordFormat());
        if (!field) {
            // The further lookups only choose the message: a field that another record format has,
            // or a key that is no field at all.
            refuse(key,
                TradeRecord::fieldNamed(key, { TradeRecord::kLargeSize, 0 })
                        || TradeRecord::fieldNamed(key)
                    ? "the records of " + rom.gameName() + " have no such field"
                    : std::string("no such field"));
            continue;
        }
        if (!item.is_null())
            out.steps.push_back(planField(key, item, *field, game));
    }
    if (entry.contains("nature") && !entry["nature"].is_null()) {
        // Set apart from `nature`, so that a nature that cannot be read is refused in applyEntry
        // and not passed over.
        out.checksNature = true;
        const json& item = entry["nature"];
        // In an object the value is taken before the name.
        const json asked
            = item.is_object() ? item.value("value", item.value("name", json())) : item;
        if (asked.is_number_integer()) {
            // Rows run from 0 to 24; 25 leaves `nature` empty, which applyEntry refuses.
            if (asked.get<long long>() >= 0 && asked.get<long long>() < 25)
                out.nature = static_cast<std::uint32_t>(asked.get<long long>());
        } else if (asked.is_string()) {
            out.nature = FieldInput::nature(asked.get<std::string>()).value;
        }
    }
    // Points into the document itself, which is why the document must outlive the plan.
    if (entry.contains("shiny") && !entry["shiny"].is_null())
        out.shiny = &entry["shiny"];
    return out;
}

DocumentPlan::Step DocumentPlan::planField(
    const std::string& key, const json& item, RecordField field, const GameInfo& game)
{
    Step step;
    step.kind = Step::Kind::Field;
    step.key = key;
    step.field = field;
    // Both readings are kept, because which one counts depends on the ROM: where it holds the
    // asHeld number, an error in `value` is never reported.
    step.asHeld = asHeld(game, field, item);
    step.editable = TradeRecord::info(field, game.recordFormat()).editable();
    if (step.editable)
        step.value = fieldValue(game, field, item);
    return step;
}

// Adds to `changes` and `errors` without throwing, so one call of changes() can list the problems
// of every entry.
void DocumentPlan::applyEntry(
    const Entry& entry, RomHandle& rom, ChangeSet& changes, std::vector<std::string>& errors)
{
    if (!entry.refusal.empty()) {
        errors.push_back(entry.refusal);
        return;
    }
    const int number = entry.trade;
    const auto& loaded = rom.trade(number);
    // A working copy that takes on the new values, so the derived checks at the end see the record
    // as it will be. A step that fails leaves the ROM's value in it.
    TradeRecord values = loaded.record;
    const auto fail = [&](const std::string& key, const std::string& why) {
        errors.push_back(entry.prefix + key + ": " + why);
    };
    for (const Step& step : entry.steps) {
        if (step.kind == Step::Kind::Refused) {
            fail(step.key, step.refusal);
            continue;
        }
        if (step.kind == Step::Kind::Name) {
            const auto& names = rom.names();
            if (!names.names) {
                fail(step.key, names.problem);
                continue;
            }
            const std::size_t index = step.key == "nickname" ? rom.nameRules().nicknameIndex(number)
                                                             : rom.nameRules().trainerIndex(number);
            // Before the rules are checked, so a name the ROM already holds is no error even if
            // they would refuse it.
            if (step.name == (*names.names)[index])
                continue;
            if (const std::string why = rom.nameRules().check(index, step.name); !why.empty())
                fail(step.key, why);
            else
                changes.setName(index, step.name);
            continue;
        }
        const bool known = loaded.known(step.field);
        const std::uint32_t current = loaded.record.value(step.field);
        // What the ROM holds already is not this document's change.
        if (known && step.asHeld == current)
            continue;
        if (!step.editable) {
            fail(step.key,
                "is read-only: the ROM holds "
                    + (known ? std::to_string(current) : std::string("?"))
                    + "; leave it as exported or remove it");
            continue;
        }
        if (!step.value.value) {
            fail(step.key, step.value.error);
            continue;
        }
        // A name alone has no asHeld, so "Machop" on a ROM that holds 66 comes this far and is
        // found equal only here. A field that is not known is recorded even when the numbers
        // match.
        values.setValue(step.field, *step.value.value);
        if (*step.value.value != current || !known)
            changes.setField(number, step.field, *step.value.value);
    }
    // Derived values must agree with the record as it will be.
    const std::uint32_t personality = values.value(RecordField::Personality);
    if (entry.checksNature) {
        const int follows = Personality::nature(personality);
        // An empty nature fails too, with the same message.
        if (!entry.nature || static_cast<int>(*entry.nature) != follows)
            fail("nature",
                "is derived from the personality value, which gives "
                    + ListMatch::shown(GameList::natures(), follows)
                    + "; change \"personality\" instead (quendle-trades set --nature picks one)");
    }
    if (entry.shiny) {
        const bool shiny = Personality::isShiny(personality,
            static_cast<std::uint16_t>(values.value(RecordField::Id)),
            static_cast<std::uint16_t>(values.value(RecordField::SecretId)));
        // Compared as JSON, so only a true or false can match; 1 or "true" is refused.
        if (*entry.shiny != json(shiny))
            fail("shiny",
                std::string("is derived from the personality value and the IDs, which give ")
                    + (shiny ? "true" : "false")
                    + "; change \"personality\" instead (quendle-trades set --shiny picks one)");
    }
}

} // namespace quendle
