// ours
#include "TradeJson.h"
#include "CommandFailure.h"
#include "FieldInput.h"
#include "FieldText.h"
#include "GameList.h"
#include "ListMatch.h"
#include "Personality.h"
#include "TradeTable.h"

// std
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
    FieldInput::Result fieldValue(RecordField field, const json& item)
    {
        FieldInput::Result failed;
        if (item.is_number_unsigned())
            return FieldInput::fromNumber(field,
                item.get<std::uint64_t>() > 0x7FFFFFFFFFFFFFFFull ? 0x7FFFFFFFFFFFFFFFll
                                                                  : item.get<long long>());
        if (item.is_number_integer())
            return FieldInput::fromNumber(field, item.get<long long>());
        if (item.is_number_float())
            return FieldInput::fromFraction(field, item.get<double>());
        if (item.is_string())
            return FieldInput::fromText(field, item.get<std::string>());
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
                return fieldValue(field, name);
            auto result = fieldValue(field, value);
            if (!result.value || name.is_null())
                return result;
            const auto given = FieldText::name(field, *result.value);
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
    bool sameAsRom(RecordField field, const json& item, std::uint32_t current)
    {
        const json raw = item.is_object() ? item.value("value", json()) : item;
        if (!raw.is_number_integer() || raw.get<long long>() != static_cast<long long>(current))
            return false;
        if (!item.is_object())
            return true;
        if (item.size() != (item.contains("name") ? 2u : 1u))
            return false;
        const json name = item.value("name", json());
        const auto own = FieldText::name(field, current);
        if (name.is_null())
            return true;
        return name.is_string() && own
            && ListMatch::folded(*own) == ListMatch::folded(name.get<std::string>());
    }

} // namespace

json TradeJson::trade(const TradeSnapshot& snapshot, int number)
{
    const auto& loaded = snapshot.trade(number);
    const TradeRecord& record = loaded.record;
    json out;
    out["trade"] = number;
    out["place"] = TradeTable::placeName(number);
    for (const auto& info : TradeRecord::fields()) {
        const std::uint32_t value = record.value(info.field);
        json& item = out[std::string(info.name)];
        if (!loaded.known(info.field))
            item = nullptr;
        else if (hasNames(info.field))
            item = named(value, FieldText::name(info.field, value));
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
    if (snapshot.hasNames()) {
        out["nickname"] = snapshot.names()[TradeNames::nicknameIndex(number)];
        out["trainer_name"] = snapshot.names()[TradeNames::trainerIndex(number)];
    } else {
        out["nickname"] = nullptr;
        out["trainer_name"] = nullptr;
    }
    return out;
}

json TradeJson::document(const TradeSnapshot& snapshot)
{
    json doc;
    doc["game"]
        = { { "code", snapshot.opened().gameCode }, { "name", snapshot.opened().gameName } };
    if (!snapshot.hasNames())
        doc["names_unavailable"] = snapshot.namesProblem();
    json trades = json::array();
    for (int number = 1; number <= TradeTable::kTradeCount; ++number)
        trades.push_back(trade(snapshot, number));
    doc["trades"] = trades;
    return doc;
}

void TradeJson::planTrade(const json& entry, const TradeSnapshot& snapshot,
    std::vector<TradeChange>& changes, std::vector<std::string>& errors)
{
    if (!entry.is_object() || !entry.contains("trade") || !entry["trade"].is_number_integer()) {
        errors.push_back("every entry of \"trades\" must be an object with \"trade\": 1 to 4");
        return;
    }
    const long long number = entry["trade"].get<long long>();
    const std::string prefix = "trade " + std::to_string(number) + ": ";
    if (number < 1 || number > TradeTable::kTradeCount) {
        errors.push_back(prefix + "there are trades 1 to 4 only");
        return;
    }
    for (const TradeChange& earlier : changes) {
        if (earlier.trade() == number) {
            errors.push_back(prefix + "appears more than once");
            return;
        }
    }
    TradeChange change(snapshot, static_cast<int>(number));
    const auto fail = [&](const std::string& key, const std::string& why) {
        errors.push_back(prefix + key + ": " + why);
    };
    for (const auto& [key, item] : entry.items()) {
        if (key == "trade" || key == "nature" || key == "shiny")
            continue;
        if (key == "place") {
            if (item != json(TradeTable::placeName(static_cast<int>(number))))
                fail(key,
                    "trade " + std::to_string(number) + " is at "
                        + TradeTable::placeName(static_cast<int>(number))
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
            const std::string why = key == "nickname"
                ? change.setNickname(item.get<std::string>())
                : change.setTrainerName(item.get<std::string>());
            if (!why.empty())
                fail(key, why);
            continue;
        }
        const auto field = TradeRecord::fieldNamed(key);
        if (!field) {
            fail(key, "no such field");
            continue;
        }
        if (item.is_null())
            continue;
        const bool known = change.known(*field);
        // What the ROM holds already is never written, so it needs no check.
        if (known && sameAsRom(*field, item, change.current(*field)))
            continue;
        if (!TradeRecord::info(*field).editable()) {
            fail(key,
                "is read-only: the ROM holds "
                    + (known ? std::to_string(change.current(*field)) : std::string("?"))
                    + "; leave it as exported or remove it");
            continue;
        }
        const auto value = fieldValue(*field, item);
        if (!value.value) {
            fail(key, value.error);
            continue;
        }
        change.set(*field, *value.value);
    }
    // Derived values must agree with the record as it will be.
    const TradeRecord& values = change.values();
    const std::uint32_t personality = values.value(RecordField::Personality);
    if (entry.contains("nature") && !entry["nature"].is_null()) {
        const json& item = entry["nature"];
        const json given
            = item.is_object() ? item.value("value", item.value("name", json())) : item;
        FieldInput::Result nature;
        if (given.is_number_integer())
            nature.value = given.get<long long>() >= 0 && given.get<long long>() < 25
                ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(given.get<long long>()))
                : std::nullopt;
        else if (given.is_string())
            nature = FieldInput::nature(given.get<std::string>());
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
    changes.push_back(std::move(change));
}

std::vector<TradeChange> TradeJson::plan(
    const json& document, const TradeSnapshot& snapshot, const std::string& source)
{
    std::vector<TradeChange> changes;
    std::vector<std::string> errors;
    if (!document.is_object()) {
        errors.push_back("the document must be an object with \"trades\"");
    } else {
        for (const auto& [key, item] : document.items()) {
            if (key == "game" || key == "names_unavailable")
                continue;
            if (key != "trades")
                errors.push_back("unknown key \"" + key + "\"");
        }
        if (!document.contains("trades") || !document["trades"].is_array())
            errors.push_back("\"trades\" must be a list of trades");
        else {
            for (const json& entry : document["trades"])
                planTrade(entry, snapshot, changes, errors);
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
