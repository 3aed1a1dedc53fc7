// ours
#include "TradeJson.h"
#include "CommandFailure.h"
#include "FieldInput.h"
#include "FieldText.h"
#include "GameList.h"
#include "Language.h"
#include "ListMatch.h"
#include "Personality.h"
#include "RomWords.h"
#include "TradeTable.h"

// std
#include <algorithm>
#include <set>

namespace quendle {

namespace {

    using json = nlohmann::ordered_json;

    bool hasNames(RecordField field)
    {
        return field == RecordField::OfferedSpecies || field == RecordField::RequestedSpecies
            || field == RecordField::HeldItem || field == RecordField::Language;
    }

    json named(std::uint32_t value, const std::optional<std::string>& name)
    {
        return json { { "value", value }, { "name", name ? json(*name) : json(nullptr) } };
    }

    // The value a JSON item asks for; `error` set when it cannot be taken.
    FieldInput::Result fieldValue(const GameInfo& game, RecordField field, const json& item)
    {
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
        if (item.is_object() && hasNames(field)) {
            for (const auto& [key, _] : item.items()) {
                if (key != "value" && key != "name") {
                    failed.error = "unknown key \"" + key + "\" (an object takes value and name)";
                    return failed;
                }
            }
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
            if (value.is_null())
                return fieldValue(game, field, name);
            auto result = fieldValue(game, field, value);
            if (!result.value || name.is_null())
                return result;
            const auto given = FieldText::name(game, field, *result.value);
            if (!given || ListMatch::folded(*given) != ListMatch::folded(name.get<std::string>())) {
                failed.error = "the value " + std::to_string(*result.value) + " is "
                    + (given ? *given : std::string("no row")) + " but the name says \""
                    + name.get<std::string>() + "\"; change both or give only one";
                return failed;
            }
            return result;
        }
        failed.error = hasNames(field) ? "takes a number, a name or {\"value\", \"name\"}"
                                       : "takes a number";
        return failed;
    }

    // The number the ROM holds, with a name that is its own (or none).
    bool sameAsRom(const GameInfo& game, RecordField field, const json& item, std::uint32_t current)
    {
        const json raw = item.is_object() ? item.value("value", json()) : item;
        if (!raw.is_number_integer() || raw.get<long long>() != static_cast<long long>(current))
            return false;
        if (!item.is_object())
            return true;
        if (item.size() != (item.contains("name") ? 2u : 1u))
            return false;
        const json name = item.value("name", json());
        const auto own = FieldText::name(game, field, current);
        if (name.is_null())
            return true;
        return name.is_string() && own
            && ListMatch::folded(*own) == ListMatch::folded(name.get<std::string>());
    }

} // namespace

json TradeJson::trade(RomHandle& rom, int number)
{
    const GameInfo& game = rom.game();
    const auto& loaded = rom.trade(number);
    const TradeRecord& record = loaded.record;
    json out;
    out["trade"] = number;
    out["place"] = rom.placeName(number);
    for (const auto& info : TradeRecord::fields(game.recordFormat())) {
        const std::uint32_t value = record.value(info.field);
        json& item = out[std::string(info.name)];
        if (!loaded.known(info.field))
            item = nullptr;
        else if (hasNames(info.field))
            item = named(value, FieldText::name(game, info.field, value));
        else
            item = value;
    }
    const std::uint32_t personality = record.value(RecordField::Personality);
    const auto id = static_cast<std::uint16_t>(record.value(RecordField::Id));
    const auto secret = static_cast<std::uint16_t>(record.value(RecordField::SecretId));
    const int nature = Personality::nature(personality);
    if (loaded.known(RecordField::Personality)) {
        out["nature"] = named(
            static_cast<std::uint32_t>(nature), ListMatch::shown(GameList::natures(), nature));
    } else {
        out["nature"] = nullptr;
    }
    if (loaded.known(RecordField::Personality) && loaded.known(RecordField::SecretId))
        out["shiny"] = Personality::isShiny(personality, id, secret);
    else
        out["shiny"] = nullptr;
    const auto& names = rom.names();
    if (names.names) {
        out["nickname"] = (*names.names)[rom.nameRules().nicknameIndex(number)];
        out["trainer_name"] = (*names.names)[rom.nameRules().trainerIndex(number)];
    } else {
        out["nickname"] = nullptr;
        out["trainer_name"] = nullptr;
    }
    return out;
}

json TradeJson::document(RomHandle& rom)
{
    json doc;
    doc["format"] = kFormat;
    doc["game"] = { { "code", rom.gameCode() }, { "name", rom.gameName() },
        { "language", std::string(Language::name(rom.game().language)) },
        { "region", rom.region().empty() ? json(nullptr) : json(rom.region()) } };
    const auto& names = rom.names();
    if (!names.names)
        doc["names_unavailable"] = names.problem;
    json trades = json::array();
    for (int number = 1; number <= rom.tradeCount(); ++number)
        trades.push_back(trade(rom, number));
    doc["trades"] = trades;
    return doc;
}

void TradeJson::planTrade(const json& entry, RomHandle& rom, std::vector<int>& seen,
    ChangeSet& changes, std::vector<std::string>& errors)
{
    if (!entry.is_object() || !entry.contains("trade") || !entry["trade"].is_number_integer()) {
        errors.push_back("every entry of \"trades\" must be an object with \"trade\": 1 to "
            + std::to_string(rom.tradeCount()));
        return;
    }
    const long long given = entry["trade"].get<long long>();
    const std::string prefix = "trade " + std::to_string(given) + ": ";
    if (given < 1 || given > rom.tradeCount()) {
        errors.push_back(prefix + rom.gameName() + " has trades 1 to "
            + std::to_string(rom.tradeCount()) + " only");
        return;
    }
    const int number = static_cast<int>(given);
    if (std::find(seen.begin(), seen.end(), number) != seen.end()) {
        errors.push_back(prefix + "appears more than once");
        return;
    }
    seen.push_back(number);
    const GameInfo& game = rom.game();
    const auto& loaded = rom.trade(number);
    TradeRecord values = loaded.record;
    const auto fail = [&](const std::string& key, const std::string& why) {
        errors.push_back(prefix + key + ": " + why);
    };
    for (const auto& [key, item] : entry.items()) {
        if (key == "trade" || key == "nature" || key == "shiny")
            continue;
        if (key == "place") {
            if (item != json(rom.placeName(number)))
                fail(key,
                    "trade " + std::to_string(number) + " is at " + rom.placeName(number)
                        + "; the place cannot be changed");
            continue;
        }
        if (key == "nickname" || key == "trainer_name") {
            if (item.is_null())
                continue;
            if (!item.is_string()) {
                fail(key, "must be text or null");
                continue;
            }
            const auto& names = rom.names();
            if (!names.names) {
                fail(key, names.problem);
                continue;
            }
            const std::size_t index = key == "nickname" ? rom.nameRules().nicknameIndex(number)
                                                        : rom.nameRules().trainerIndex(number);
            const std::string text = item.get<std::string>();
            if (text == (*names.names)[index])
                continue;
            if (const std::string why = rom.nameRules().check(index, text); !why.empty())
                fail(key, why);
            else
                changes.setName(index, text);
            continue;
        }
        const auto field = TradeRecord::fieldNamed(key, game.recordFormat());
        if (!field) {
            fail(key,
                TradeRecord::fieldNamed(key, { TradeRecord::kLargeSize, 0 })
                        || TradeRecord::fieldNamed(key)
                    ? "the records of " + rom.gameName() + " have no such field"
                    : std::string("no such field"));
            continue;
        }
        if (item.is_null())
            continue;
        const bool known = loaded.known(*field);
        const std::uint32_t current = loaded.record.value(*field);
        // What the ROM holds already is not this document's change.
        if (known && sameAsRom(game, *field, item, current))
            continue;
        if (!TradeRecord::info(*field, game.recordFormat()).editable()) {
            fail(key,
                "is read-only: the ROM holds "
                    + (known ? std::to_string(current) : std::string("?"))
                    + "; leave it as exported or remove it");
            continue;
        }
        const auto value = fieldValue(game, *field, item);
        if (!value.value) {
            fail(key, value.error);
            continue;
        }
        values.setValue(*field, *value.value);
        if (*value.value != current || !known)
            changes.setField(number, *field, *value.value);
    }
    // Derived values must agree with the record as it will be.
    const std::uint32_t personality = values.value(RecordField::Personality);
    if (entry.contains("nature") && !entry["nature"].is_null()) {
        const json& item = entry["nature"];
        const json asked
            = item.is_object() ? item.value("value", item.value("name", json())) : item;
        FieldInput::Result nature;
        if (asked.is_number_integer())
            nature.value = asked.get<long long>() >= 0 && asked.get<long long>() < 25
                ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(asked.get<long long>()))
                : std::nullopt;
        else if (asked.is_string())
            nature = FieldInput::nature(asked.get<std::string>());
        const int follows = Personality::nature(personality);
        if (!nature.value || static_cast<int>(*nature.value) != follows)
            fail("nature",
                "is derived from the personality value, which gives "
                    + ListMatch::shown(GameList::natures(), follows)
                    + "; change \"personality\" instead (quendle-trades set --nature picks one)");
    }
    if (entry.contains("shiny") && !entry["shiny"].is_null()) {
        const bool shiny = Personality::isShiny(personality,
            static_cast<std::uint16_t>(values.value(RecordField::Id)),
            static_cast<std::uint16_t>(values.value(RecordField::SecretId)));
        if (entry["shiny"] != json(shiny))
            fail("shiny",
                std::string("is derived from the personality value and the IDs, which give ")
                    + (shiny ? "true" : "false")
                    + "; change \"personality\" instead (quendle-trades set --shiny picks one)");
    }
}

ChangeSet TradeJson::plan(const json& document, RomHandle& rom, const std::string& source)
{
    ChangeSet changes;
    std::vector<int> seen;
    std::vector<std::string> errors;
    if (!document.is_object()) {
        errors.push_back("the document must be an object with \"trades\"");
    } else {
        for (const auto& [key, item] : document.items()) {
            if (key == "game" || key == "names_unavailable")
                continue;
            if (key == "format") {
                if (item != json(kFormat))
                    errors.push_back("\"format\" is " + item.dump()
                        + ", and this program reads format " + std::to_string(kFormat));
                continue;
            }
            if (key != "trades")
                errors.push_back("unknown key \"" + key + "\"");
        }
        if (!document.contains("trades") || !document["trades"].is_array())
            errors.push_back("\"trades\" must be a list of trades");
        else if (!rom.location().found())
            errors.push_back(RomWords::tradeFile(rom.game(), rom.location()));
        else {
            for (const json& entry : document["trades"])
                planTrade(entry, rom, seen, changes, errors);
        }
    }
    if (!errors.empty()) {
        std::string message = source + " was not applied; nothing was written:";
        for (const std::string& error : errors)
            message += "\n  " + error;
        throw CommandFailure(kRefused, message);
    }
    return changes;
}

} // namespace quendle
