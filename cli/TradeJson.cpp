// ours
#include "TradeJson.h"
#include "DocumentPlan.h"
#include "FieldText.h"
#include "GameList.h"
#include "Language.h"
#include "ListMatch.h"
#include "Personality.h"
#include "TradeTable.h"

// std
#include <algorithm>
#include <set>

namespace quendle {

namespace {

    using json = nlohmann::ordered_json;

    json named(std::uint32_t value, const std::optional<std::string>& name)
    {
        // A value without a name keeps its number and gets null, so both keys are there either
        // way.
        return json { { "value", value }, { "name", name ? json(*name) : json(nullptr) } };
    }

} // namespace

bool TradeJson::hasNames(RecordField field)
{
    return field == RecordField::OfferedSpecies || field == RecordField::RequestedSpecies
        || field == RecordField::HeldItem || field == RecordField::Language;
}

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
        // Taking the reference adds the key at once, so a field that could not be read stays in
        // the document as null, in the order of the record's fields.
        json& item = out[std::string(info.name)];
        if (!loaded.known(info.field))
            item = nullptr;
        else if (hasNames(info.field))
            item = named(value, FieldText::name(game, info.field, value));
        else
            item = value;
    }
    // Read before it is certain that the record reaches this far; the results are used only under
    // the known() checks below.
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
    // Shininess needs the secret ID as well as the personality, so a record that ends between them
    // can have a nature while `shiny` is null.
    if (loaded.known(RecordField::Personality) && loaded.known(RecordField::SecretId))
        out["shiny"] = Personality::isShiny(personality, id, secret);
    else
        out["shiny"] = nullptr;
    const auto& names = rom.names();
    // Names are read for the ROM as a whole: either both are looked up by their index for this
    // trade, or both are null.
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
    // The reason is given once for the document, and the key is left out when names were read.
    // Each trade then shows null for its two names.
    if (!names.names)
        doc["names_unavailable"] = names.problem;
    json trades = json::array();
    // Trades count from 1, and the array keeps their order: trade 1 is its element 0.
    for (int number = 1; number <= rom.tradeCount(); ++number)
        trades.push_back(trade(rom, number));
    doc["trades"] = trades;
    return doc;
}

ChangeSet TradeJson::plan(const json& document, RomHandle& rom, const std::string& source)
{
    // The plan lives for this one call, so the document is taken in anew for each ROM given here.
    return DocumentPlan(document, source).changes(rom);
}

} // namespace quendle
