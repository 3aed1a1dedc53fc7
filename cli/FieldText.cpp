// ours
#include "FieldText.h"
#include "GameList.h"
#include "Language.h"
#include "ListMatch.h"

namespace quendle {

// Turns a stored field number into words for a person. name() looks the number up in a list or a
// fixed pair of words and gives nothing when it finds none; shown() and full() both build on it
// and differ in whether the number replaces the name or stands beside it. option() works from the
// field's name alone.
std::optional<std::string> FieldText::name(
    const GameInfo& game, RecordField field, std::uint32_t value)
{
    const GameList* list = nullptr;
    switch (field) {
    case RecordField::OfferedSpecies:
    case RecordField::RequestedSpecies:
        list = &GameList::species();
        break;
    case RecordField::HeldItem:
        list = &GameList::items(game.family);
        break;
    case RecordField::Language:
        if (Language::isValid(value))
            return std::string(Language::name(value));
        return std::nullopt;
    case RecordField::TrainerGender:
        if (value <= 1)
            return std::string(value == 0 ? "male" : "female");
        return std::nullopt;
    default:
        return std::nullopt;
    }
    // Only the three list fields get this far, so the pointer is set. The check must come before
    // the cast to int below.
    if (!list->hasRow(value))
        return std::nullopt;
    return ListMatch::shown(*list, static_cast<int>(value));
}

std::string FieldText::shown(const GameInfo& game, RecordField field, std::uint32_t value)
{
    if (auto text = name(game, field, value))
        return *text;
    const auto& info = TradeRecord::info(field);
    // Reached only when name() found nothing. A field that normally has words gets the mark, while
    // a plain one such as IvHp shows the bare number.
    const bool named = field == RecordField::OfferedSpecies
        || field == RecordField::RequestedSpecies || field == RecordField::HeldItem
        || info.values == TradeRecord::Values::Language
        || info.values == TradeRecord::Values::Gender;
    return std::to_string(value) + (named ? " (no row)" : "");
}

std::string FieldText::full(const GameInfo& game, RecordField field, std::uint32_t value)
{
    if (auto text = name(game, field, value))
        return std::to_string(value) + " (" + *text + ")";
    return std::to_string(value);
}

std::string FieldText::option(RecordField field)
{
    std::string text(TradeRecord::info(field).name);
    for (char& c : text) {
        if (c == '_')
            c = '-';
    }
    return text;
}

} // namespace quendle
